#pragma once
// DrivingKeys: the keys of the level beyond the pedals and steering (KeyBindings): reverse
// gear, horn, indicators, hazard lights and the next view. Each does what its HUD button does.
// Keys are ignored while the game is paused (time scale 0) and before the engine runs, except
// the view key.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class Image;
class VehicleController;
}
class ViewCycler;
class ReverseGearSR;

class DrivingKeys : public engine::Behaviour {
  SPOTON_COMPONENT(DrivingKeys, engine::Behaviour)
 public:
  engine::Handle<ViewCycler> views;
  engine::Handle<ReverseGearSR> reverseButton;
  // The HUD's indicator and hazard buttons, tinted while their lamps are lit (optional).
  engine::Handle<engine::Image> leftButton, rightButton, hazardButton;

  void onUpdate() override;

 private:
  engine::Handle<engine::VehicleController> vehicle_;
};
