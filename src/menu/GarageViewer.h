#pragma once
// GarageViewer: the garage's 3D view of the chosen vehicle. ShowVehicle3D puts the garage's
// card and the pages under it away, hands the menu camera to its orbit camera (drag to swing
// round the vehicle, the wheel or a pinch to come nearer) and shows the view's own controls;
// TurnLeft and TurnRight swing the camera an eighth of a turn; HideVehicle3D (or the garage
// closing) brings everything back as it was and the showroom camera glides home.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class OrbitCamera;
class Text;
}  // namespace engine
class GarageCamera;

class GarageViewer : public engine::Behaviour {
  SPOTON_COMPONENT(GarageViewer, engine::Behaviour)

 public:
  std::vector<engine::Handle<engine::GameObject>> hiddenWhileViewing;  // the garage card, the pages under it
  engine::Handle<engine::GameObject> viewControls;
  engine::Handle<engine::OrbitCamera> orbit;
  engine::Handle<GarageCamera> showroomCamera;
  engine::Handle<engine::Text> vehicleName;
  std::vector<std::string> vehicleNames;  // by vehicle id
  float turnStepDeg = 45;
  float turnDegPerSecond = 150;

  bool viewing() const { return viewing_; }

  void ShowVehicle3D();
  void HideVehicle3D();
  void TurnLeft() { pendingTurnDeg_ -= turnStepDeg; }
  void TurnRight() { pendingTurnDeg_ += turnStepDeg; }

  void onUpdate() override;
  void onDisable() override;

 private:
  bool viewing_ = false;
  float pendingTurnDeg_ = 0;
  std::vector<engine::Handle<engine::GameObject>> restore_;
};
