/*
 * Binds the sky, ambient, fog and exposure settings to string names through member pointers, so
 * reflection can reach them.
 */
#include "platform/render/scene_lighting.h"

namespace engine {

void SceneLighting::reflect(Reflector<SceneLighting>& r) {
  // No ranges are enforced here: SceneEnvironment::from later clamps a finite exposure to 0..16
  // and turns fog off unless its end lies beyond its start.
  r.field("skyTop", &SceneLighting::skyTop)
      .field("skyHorizon", &SceneLighting::skyHorizon)
      .field("ambientSky", &SceneLighting::ambientSky)
      .field("ambientGround", &SceneLighting::ambientGround)
      .field("fog", &SceneLighting::fog)
      .field("fogColor", &SceneLighting::fogColor)
      .field("fogStartMetres", &SceneLighting::fogStartMetres)
      .field("fogEndMetres", &SceneLighting::fogEndMetres)
      .field("exposure", &SceneLighting::exposure);
}

}  // namespace engine
