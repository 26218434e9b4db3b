#pragma once
// A lamp: light from the object's position that fades to nothing at `rangeMetres`. With a
// spot angle above 0 it shines in a cone along the object's forward axis (+z) instead of all
// round: headlights, a street lamp's downward cone. Casts no shadow.
//
// The renderer lights each frame with the few lamps that matter most to the camera (the
// nearest whose range reaches into the view, at most kMaxPointLights); more may exist in a
// scene, the far ones simply do not light it. Night scenes use these for street lamps and
// vehicle headlights; give the lamp's own mesh an emission so the bulb itself glows.
#include "platform/core/reflect.h"

namespace engine {

class PointLight : public Behaviour {
  SPOTON_COMPONENT(PointLight, Behaviour)
 public:
  static constexpr int kMaxPointLights = 8;

  Color color{1.0f, 0.86f, 0.62f, 1};
  float intensity = 1.5f;     // brightness at the lamp's own position, before the fall-off
  float rangeMetres = 10;     // no light beyond this distance
  float spotAngleDegrees = 0; // full opening angle of the cone; 0 = all directions
  float spotSoftness = 0.3f;  // fraction of the cone's half-angle over which its edge fades
};

}  // namespace engine
