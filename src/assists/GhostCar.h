#pragma once
// GhostCar: the saved best run of the level and vehicle (BestRun) driving along as a
// see-through vehicle while the player plays, behind its own switch (off by default).
//
// It follows the run's recorded track (a pose every few physics steps, in between
// interpolated), not the physics: it touches nothing and nothing touches it. Its clock starts
// when the player has control, matched to the moment the recorded driver had it, so both set
// off together; it stands at the run's end once that is reached.
#include <vector>

#include "assists/ReplayRecorder.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_controller.h"

class GhostCar : public engine::Behaviour {
  SPOTON_COMPONENT(GhostCar, engine::Behaviour)
 public:
  // Set by the scene: the run, and the vehicles of the scene (the chosen one is followed).
  ReplayRecording run;
  std::vector<engine::Handle<engine::GameObject>> vehicles;

  // The pose the ghost has `stepsSinceControl` physics steps after control was given.
  ReplayRecording::Pose poseAt(double stepsSinceControl) const;
  bool started() const { return startTime_ >= 0; }

  void onStart() override;
  void onUpdate() override;

 private:
  engine::Handle<engine::GameObject> body_;
  engine::Handle<engine::VehicleController> live_;
  double startTime_ = -1;
};
