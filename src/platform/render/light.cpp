/*
 * Lists the sun's colour, strength and shadow switch as named fields.
 */
#include "platform/render/light.h"

namespace engine {

void Light::reflect(Reflector<Light>& r) {
  r.field("color", &Light::color_).field("intensity", &Light::intensity_).field("shadows", &Light::shadows_);
}

}  // namespace engine
