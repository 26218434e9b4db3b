#pragma once
// SliderMetorPart: a bar whose fill image shows the tank's fill fraction.
#include "economy/BaseMetorPart.h"

namespace engine {
class Image;
}

class SliderMetorPart : public BaseMetorPart {
  SPOTON_COMPONENT(SliderMetorPart, BaseMetorPart)

 public:
  engine::Handle<engine::Image> metorImg;

  void OnFuelUpdate(float currentFuel, float nextConsume, float maxFuel) override;
};
