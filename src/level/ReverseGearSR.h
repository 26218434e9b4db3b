#pragma once
// ReverseGearSR: the reverse-gear button. It toggles the shared reverse flag that the vehicle's
// on-screen pedals and the automation input follow, and swaps the button's picture. Its face
// shows the gear the vehicle is in, as a letter and a caption ("D" 前进, "R" 倒车): reverse while
// the flag is set or while the vehicle backs away on the keys' brake-then-reverse.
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
class Text;
}

class ReverseGearSR : public engine::Behaviour {
  SPOTON_COMPONENT(ReverseGearSR, engine::Behaviour)
 public:
  static inline bool& isReverseGear = engine::VehicleController::reverseGear;
  std::vector<std::string> gearSP;  // sprite names: 0 forward, 1 reverse (none: the picture stays)
  engine::Handle<engine::Text> gearLetter, gearCaption;  // the face: "D" / "R", 前进 / 倒车
  bool showsReverse = false;                            // what the face shows now
  engine::Handle<engine::GameObject> playerObj;  // the vehicle, found on the first frame

  void showReverse();
  void showReverseButton();

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void paintFace(bool reverse);
  engine::Handle<engine::Rigidbody> playerBody_;
};
