/*
 * Gives gauge parts a common fill ratio: 30 of 120 is 0.25.
 */
#include "economy/BaseMetorPart.h"

#include <algorithm>
#include <cmath>

void BaseMetorPart::reflect(engine::Reflector<BaseMetorPart>&) {}

float BaseMetorPart::FillRatio(float currentFuel, float maxFuel) {
  float r = currentFuel / maxFuel;
  // Clamping alone would turn x/0 into a full gauge and let the NaN of 0/0 through.
  if (!std::isfinite(r)) return 0;
  return std::clamp(r, 0.0f, 1.0f);
}
