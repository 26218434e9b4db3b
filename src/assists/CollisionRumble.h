#pragma once
// CollisionRumble: on the vehicle's object; a hit on something solid asks the gamepad to
// rumble, harder for a harder hit. Does nothing while its switch is off; a pad without motors
// (or none at all) simply feels nothing.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

class CollisionRumble : public engine::Behaviour {
  SPOTON_COMPONENT(CollisionRumble, engine::Behaviour)
 public:
  static constexpr float kFullAtMps = 6;  // closing speed of the strongest rumble
  static constexpr int kDurationMs = 220;

  void onStart() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  bool switchOn_ = true;
};
