#pragma once
// CameraLerpSR: the level's intro, before the engine starts. The main camera first looks
// straight down on the level's bay from above (the view over the parking spot, turned so that
// the way in from the start runs up the screen), holds there for kShowBaySeconds so the player
// sees where to go, then travels to the driver's camera point behind the vehicle, easing in
// and out, over kTravelSeconds. There it hands over to the vehicle camera, disables itself and
// turns the steering wheel on (LevelManager::ControllAnimMenu).
//
// Starting the engine or a tap anywhere on the screen skips the rest of the intro: the hand-over
// happens at once. Enabling the vehicle camera some other way (the camera button) ends the
// intro for good, without the hand-over call.
//
// Runs on scaled time, so it stands still while the game is paused.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class ChaseCamera;
}

class CameraLerpSR : public engine::Behaviour {
  SPOTON_COMPONENT(CameraLerpSR, engine::Behaviour)
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;

  ObjectRef target;      // moved to the driver's camera point of the level
  ObjectRef targetView;  // moved to the view from above the parking spot
  engine::Handle<engine::ChaseCamera> cameraSR;  // the vehicle camera, off until the intro ends
  engine::Handle<CameraLerpSR> lerpSR;           // this component, disabled when the intro ends
  static bool islerpCompleted;
  std::vector<ObjectRef> playerCamPos;  // driver's camera point per level index
  std::vector<ObjectRef> ParkCamPos;    // parking view point per level index (at the bay's centre)
  int counter = 0;                      // 0 while the bay is shown, 1 while travelling
  float elapsedSeconds = 0;             // of the intro so far

  static constexpr float kHighViewHeight = 30;   // metres, of the view over the parking spot
  static constexpr float kShowBaySeconds = 1.0f;
  static constexpr float kTravelSeconds = 1.8f;
  static constexpr float kBayViewFov = 50;
  static constexpr float kDriverFov = 50;

  // Ends the intro now with the hand-over (engine started, a tap).
  void skip();

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

 private:
  void handOver();
};
