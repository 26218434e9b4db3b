/*
 * Passes each fuel update on to a bar image as a fill fraction, skipping it without an image.
 */
#include "economy/SliderMetorPart.h"

#include "platform/ui/image.h"

void SliderMetorPart::reflect(engine::Reflector<SliderMetorPart>& r) { r.field("metorImg", &SliderMetorPart::metorImg); }

void SliderMetorPart::OnFuelUpdate(float currentFuel, float, float maxFuel) {
  if (engine::Image* img = metorImg.get()) img->setFillAmount(FillRatio(currentFuel, maxFuel));
}
