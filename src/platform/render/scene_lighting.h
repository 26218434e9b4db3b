#pragma once
// The look of a scene's surroundings: sky, ambient light and fog. A scene carries at most one
// (the renderer takes the first enabled one); without one the defaults below apply, a clear
// day. Night and weather variants of a level are this component with other colours.
#include "platform/core/reflect.h"

namespace engine {

class SceneLighting : public Behaviour {
  SPOTON_COMPONENT(SceneLighting, Behaviour)
 public:
  // The sky is drawn as a gradient from the horizon up to the zenith.
  Color skyTop{0.33f, 0.55f, 0.86f, 1};
  Color skyHorizon{0.78f, 0.86f, 0.94f, 1};
  // Hemisphere ambient: surfaces facing up take `ambientSky`, facing down `ambientGround`.
  Color ambientSky{0.46f, 0.52f, 0.62f, 1};
  Color ambientGround{0.30f, 0.28f, 0.25f, 1};
  // Linear fog between these distances from the camera, in metres; the far end fades fully
  // into `fogColor`.
  bool fog = true;
  Color fogColor{0.78f, 0.86f, 0.94f, 1};
  float fogStartMetres = 60;
  float fogEndMetres = 320;
  // Brightness of the whole lit scene before tone mapping (the sky too): below 1 darker,
  // above 1 brighter. Lighting is computed in linear light and mapped to the screen with a
  // filmic curve, so bright surfaces roll off instead of clipping to white.
  float exposure = 1;
};

}  // namespace engine
