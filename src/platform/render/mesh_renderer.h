#pragma once
// Draws one procedural mesh (see mesh_shape.h) at its object's transform with one material.
// Headless runs keep these as plain data; the desktop renderer draws every enabled renderer of
// an active object, batching those with the same shape into one instanced draw.
#include <cstdint>

#include "platform/core/reflect.h"
#include "platform/render/material.h"
#include "platform/render/mesh_shape.h"

namespace engine {

class MeshRenderer : public Behaviour {
  SPOTON_COMPONENT(MeshRenderer, Behaviour)
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(MeshShape shape, Material material = {}) : shape_(shape), material_(material) {}

  const MeshShape& shape() const { return shape_; }
  void setShape(const MeshShape& s) { shape_ = s; }
  const Material& material() const { return material_; }
  void setMaterial(const Material& m) { material_ = m; }
  Color color() const { return material_.color; }
  void setColor(const Color& c) { material_.color = c; }

  // Where the mesh's centre sits in the object's own space (metres, before scale): lets a
  // builder rest a box on the object's origin, or offset a wheel from its pivot.
  Vec3 offset() const { return offset_; }
  void setOffset(Vec3 v) { offset_ = v; }

  bool castShadows() const { return castShadows_; }
  void setCastShadows(bool on) { castShadows_ = on; }

  // The layers this renderer is on, as bits: a camera draws it (and its shadow) only when its
  // culling mask shares a bit with them. Bit 0 is the everyday world; what the others mean is
  // the game's to say (a vehicle's cabin seen from inside or from outside, say).
  uint32_t layers() const { return layers_; }
  void setLayers(uint32_t bits) { layers_ = bits; }

 private:
  MeshShape shape_;
  Material material_;
  Vec3 offset_{0, 0, 0};
  bool castShadows_ = true;
  uint32_t layers_ = 1;
};

}  // namespace engine
