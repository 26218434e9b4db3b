#pragma once
// SolverDemo (示范): the solver drives the level the player is on, with the chosen vehicle, in
// a bar of replay controls (1x/2x/4x, the views, exit), its way drawn on the ground with a mark
// at each change of direction. Started from the pause or failed panel; the level is loaded
// again inside a scratch session of the save, so the demonstration pays, unlocks and writes
// nothing, and the menu ends the session.
//
// The solver's planner plans on the scene's first frame; then the path follower sets the
// vehicle's input on each physics step through the vehicle's step hook (the layer every
// driver ends in), planning again where it strays, as the level solver does.
#include <memory>

#include "autodrive/parking_problem.h"
#include "autodrive/path_follower.h"
#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_controller.h"

class SolverDemo : public engine::Behaviour {
  SPOTON_COMPONENT(SolverDemo, engine::Behaviour)
 public:
  // The next level scene plays the demonstration.
  static bool& pending();
  // Opens the scratch session and loads the current level scene for the demonstration.
  static bool start();
  // Ends the scratch session of a demonstration (the menu calls it; harmless otherwise).
  static void end();

  int speed = 1;
  bool planned = false, found = false;
  int replans = 0, pieces = 0, turnMarks = 0;
  double planSeconds = 0;

  void SetSpeed1() { setSpeed(1); }
  void SetSpeed2() { setSpeed(2); }
  void SetSpeed4() { setSpeed(4); }
  void setSpeed(int s);
  void ExitDemo();
  void ShowMe() { start(); }

  void onCreate() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void step(engine::VehicleController::StepInput& in);
  autodrive::ParkingProblem problem_;
  std::unique_ptr<autodrive::PathFollower> follower_;
  engine::Handle<engine::VehicleController> car_;
};
