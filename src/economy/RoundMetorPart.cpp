/*
 * Drives a dial from fuel updates: the base class's FillRatio gives one fraction, which sets both
 * the needle's angle and the fill image.
 */
#include "economy/RoundMetorPart.h"

#include <cmath>

#include "platform/ui/image.h"

void RoundMetorPart::reflect(engine::Reflector<RoundMetorPart>& r) {
  r.field("maxAngle", &RoundMetorPart::maxAngle)
      .field("minAngle", &RoundMetorPart::minAngle)
      .field("pin", &RoundMetorPart::pin)
      .field("metorImg", &RoundMetorPart::metorImg);
}

// Wraps the sweep into (-180, 180]: 350 to 10 gives -340, then 20, so a full tank returns 370.
float RoundMetorPart::NeedleAngle(float r) const {
  float d = std::fmod(maxAngle - minAngle, 360.0f);
  if (d < 0) d += 360.0f;
  if (d > 180.0f) d -= 360.0f;
  return minAngle + r * d;
}

void RoundMetorPart::OnFuelUpdate(float currentFuel, float, float maxFuel) {
  float r = FillRatio(currentFuel, maxFuel);
  if (engine::GameObject* needle = pin.get()) needle->transform().setLocalEulerAngles({0, 0, NeedleAngle(r)});
  if (engine::Image* img = metorImg.get()) img->setFillAmount(r);
}
