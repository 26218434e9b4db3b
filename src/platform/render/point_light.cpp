/*
 * Registers the lamp's five instance fields with the reflector under their member names; the
 * static kMaxPointLights is not registered.
 */
#include "platform/render/point_light.h"

namespace engine {

void PointLight::reflect(Reflector<PointLight>& r) {
  r.field("color", &PointLight::color)
      .field("intensity", &PointLight::intensity)
      .field("rangeMetres", &PointLight::rangeMetres)
      .field("spotAngleDegrees", &PointLight::spotAngleDegrees)
      .field("spotSoftness", &PointLight::spotSoftness);
}

}  // namespace engine
