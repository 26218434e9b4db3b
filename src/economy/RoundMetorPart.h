#pragma once
// RoundMetorPart: a dial. The needle turns from minAngle (empty) to maxAngle (full) the shorter
// way round, and the dial's fill image shows the same fraction. The next consumption is not shown.
#include "economy/BaseMetorPart.h"

namespace engine {
class Image;
}

class RoundMetorPart : public BaseMetorPart {
  SPOTON_COMPONENT(RoundMetorPart, BaseMetorPart)

 public:
  float maxAngle = -90;  // degrees about z at a full tank
  float minAngle = 0;    // degrees at an empty tank
  engine::Handle<engine::GameObject> pin;   // the needle
  engine::Handle<engine::Image> metorImg;   // fill image

  void OnFuelUpdate(float currentFuel, float nextConsume, float maxFuel) override;
  // The needle angle for a fill fraction r (not normalised: a half tank of a 0 -> 270 dial is -45).
  float NeedleAngle(float r) const;
};
