#pragma once
// ReverseGearSR: the reverse-gear button. It toggles the shared reverse flag that the vehicle's
// on-screen pedals and the automation input follow, and swaps the button's picture.
//
// isReverseGear is the vehicle controller's own flag under the game's name (one bool, two
// names), so setting either one is seen by both. While the button exists, the automation's
// "reverse" request presses it.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
class Rigidbody;
}

class ReverseGearSR : public engine::Behaviour {
  SPOTON_COMPONENT(ReverseGearSR, engine::Behaviour)
 public:
  static inline bool& isReverseGear = engine::VehicleController::reverseGear;
  std::vector<std::string> gearSP;  // sprite names: 0 forward, 1 reverse
  engine::Handle<engine::GameObject> playerObj;  // the vehicle, found on the first frame

  void showReverse();
  void showReverseButton();

  void onStart() override;
  void onDestroy() override;

 private:
  engine::Handle<engine::Rigidbody> playerBody_;
};
