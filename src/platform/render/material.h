#pragma once
// How a mesh's surface looks. Plain values: recolouring a vehicle is assigning a new colour to
// the materials of its body parts (MeshRenderer::setColor or setMaterial).
#include "platform/core/math.h"

namespace engine {

struct Material {
  Color color{0.8f, 0.8f, 0.8f, 1};
  // Parts of a mesh marked as trim take this colour instead (the rims and hubs of wheels).
  Color accentColor{0.78f, 0.79f, 0.82f, 1};
  // 0 matte .. 1 glossy: the strength and tightness of the sun's highlight.
  float smoothness = 0.25f;
  // Light the surface gives off itself (lamps, glowing bay markers); rgb added after lighting.
  Color emission{0, 0, 0, 1};
  // 0 a flat colour .. 1: the colour varies across the surface in broad patches and a fine
  // speckle, as grass, snow, sand and asphalt do (worked out from the position: no texture).
  float grain = 0;
  // Surfaces with colour alpha below 1 are drawn after the opaque ones, blended, and cast no
  // shadow.
  bool transparent() const { return color.a < 0.999f; }

  bool operator==(const Material&) const = default;

  static Material ofColor(Color c, float smoothness = 0.25f) {
    Material m;
    m.color = c;
    m.smoothness = smoothness;
    return m;
  }
};

}  // namespace engine
