#pragma once
// What a fuel gauge's exchangeable display part answers: the fuel event's three values.
class IMetorViewMetorPart {
 public:
  virtual ~IMetorViewMetorPart() = default;
  virtual void OnFuelUpdate(float currentFuel, float nextConsume, float maxFuel) = 0;
};
