#pragma once
// BaseMetorPart: the display part of a fuel gauge (a dial or a bar), driven by the gauge
// FuelSysMetorView with the fuel event's values.
#include "economy/IMetorViewMetorPart.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class BaseMetorPart : public engine::Behaviour, public IMetorViewMetorPart {
  SPOTON_COMPONENT(BaseMetorPart, engine::Behaviour)

 public:
  void OnFuelUpdate(float currentFuel, float nextConsume, float maxFuel) override = 0;

 protected:
  // currentFuel / maxFuel within 0..1 (0 for an empty or broken tank size).
  static float FillRatio(float currentFuel, float maxFuel);
};
