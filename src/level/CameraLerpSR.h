#pragma once
// CameraLerpSR: the intro flight of the main camera at level start. Phase one swoops toward a
// high view over the level's parking spot while zooming in (field of view down to 20); phase
// two turns toward the driver's camera point and flies there while zooming back out toward 50.
// When the camera has pitched up to the driver's view it hands over to the vehicle camera,
// disables itself and turns the steering wheel on (LevelManager::ControllAnimMenu).
//
// Runs on scaled time, so it stands still while the game is paused. Enabling the vehicle
// camera some other way (the camera button) during phase two ends the flight for good,
// without the hand-over call.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class ChaseCamera;
}

class CameraLerpSR : public engine::Behaviour {
  SPOTON_COMPONENT(CameraLerpSR, engine::Behaviour)
 public:
  using ObjectRef = engine::Handle<engine::GameObject>;

  ObjectRef target;      // moved to the driver's camera point of the level
  ObjectRef targetView;  // moved to the high view over the parking spot
  engine::Handle<engine::ChaseCamera> cameraSR;  // the vehicle camera, off until the flight ends
  engine::Handle<CameraLerpSR> lerpSR;           // this component, disabled when the flight ends
  static bool islerpCompleted;
  std::vector<ObjectRef> playerCamPos;  // driver's camera point per level index
  std::vector<ObjectRef> ParkCamPos;    // parking view point per level index
  int counter = 0;                      // 0 in phase one, 1 once phase two has begun

  static constexpr float kHighViewHeight = 30;   // metres, of the view over the parking spot
  static constexpr float kZoomedInFov = 20;      // degrees: phase one ends below it
  static constexpr float kZoomDegreesPerSecond = 20;
  static constexpr float kDriverFov = 50;
  static constexpr float kLevelPitch = 12.88f;   // degrees: flatter than this ends the flight

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
};
