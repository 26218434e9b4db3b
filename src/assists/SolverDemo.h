#pragma once
// SolverDemo (示范): the solver drives the level the player is on, with the chosen vehicle, in
// a bar of replay controls (1x/2x/4x, the views, exit), its way drawn on the ground with a mark
// at each change of direction. Started from the pause or failed panel, or for a career level
// chosen on the level page; the level is loaded inside a scratch session of the save, so the
// demonstration pays, unlocks and writes nothing (the player's settings apart), and the menu
// ends the session. Retry or next from its panel starts the player's own run of that level.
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
  // The same for career level `level` (0..29) with the chosen vehicle, from the menu.
  static bool startLevel(int level);
  // Ends the scratch session of a demonstration (harmless when none is open). The menu forgets
  // the demonstration's choice of level; a player's run that follows it (`keepChoice`) plays that
  // level, so the choice is written as a level button writes it.
  static void end(bool keepChoice = false);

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
