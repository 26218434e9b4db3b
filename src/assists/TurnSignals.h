#pragma once
// TurnSignals: the vehicle's indicator and hazard state. It sits on the vehicle's own object
// so that anything drawing the vehicle's lamps reads it there:
//
//   if (auto* s = vehicle.getComponent<TurnSignals>()) { s->leftLampLit(); s->rightLampLit(); }
//
// `left` / `right` are the indicator stalk, `hazard` the hazard switch (both sides flash and it
// wins over the stalk). The lamps flash at kFlashHz on unscaled time, so they keep flashing in
// the pause menu as a parked car's would. A soft relay tick sounds on each flash while the
// vehicle sound is on and the game runs.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class AudioSource;
}

class TurnSignals : public engine::Behaviour {
  SPOTON_COMPONENT(TurnSignals, engine::Behaviour)
 public:
  static constexpr float kFlashHz = 1.5f;

  bool left = false;
  bool right = false;
  bool hazard = false;

  // Whether each side's lamp is lit at this moment.
  bool leftLampLit() const { return (hazard || left) && phaseLit_; }
  bool rightLampLit() const { return (hazard || right) && phaseLit_; }
  bool anyFlashing() const { return hazard || left || right; }

  // Button and key handlers. A stalk press turns the other side off.
  void ToggleLeft();
  void ToggleRight();
  void ToggleHazard();

  void onCreate() override;
  void onUpdate() override;

 private:
  engine::Handle<engine::AudioSource> tick_;
  double sinceStartSeconds_ = 0;
  bool phaseLit_ = false;
};
