#pragma once
// ChangeCamView: the camera button. It switches between the vehicle (chase) camera and the
// orbit camera; the camera it enables takes over the position and rotation of the one it
// replaces. Ignored while the level controller's blocking flags are set.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class ChaseCamera;
class OrbitCamera;
class VehicleController;
}  // namespace engine

class ChangeCamView : public engine::Behaviour {
  SPOTON_COMPONENT(ChangeCamView, engine::Behaviour)
 public:
  engine::Handle<engine::OrbitCamera> PlayerOrbitCam;         // found and disabled on the first frame
  engine::Handle<engine::ChaseCamera> playerCameraObj;        // found on the first frame
  engine::Handle<engine::VehicleController> playerObj;        // found on the first frame

  void CameraViewChange();

  void onStart() override;
};
