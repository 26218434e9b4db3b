#pragma once
// The level solver: plays the level loaded in an engine as a player would. It presses the
// level's start-engine and seat-belt buttons, reads the parking task from the scene, plans a
// path, and drives it with real physics through the driving inputs alone (sent as automation
// `drive` commands: throttle, brake, steer, handbrake and reverse, which presses the HUD's
// reverse button), planning again when the vehicle strays. It never moves the vehicle by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autodrive/difficulty.h"
#include "autodrive/hybrid_astar.h"
#include "autodrive/parking_problem.h"
#include "autodrive/path_follower.h"

namespace engine {
class Engine;
}

namespace autodrive {

struct SolveReport {
  bool completed = false;          // the level-complete panel opened
  bool failed = false;             // the level-failed panel opened
  double levelSeconds = 0;         // the level's clock when it ended
  double drivenSeconds = 0;        // game time from the engine start
  int reversals = 0;               // changes of direction driven
  double smallestClearanceM = 0;   // closest the body box came to an obstacle
  int collisions = 0;              // collisions the level counted
  int plans = 0;                   // plans made (the first and every replan)
  double firstPlanSeconds = 0, slowestPlanSeconds = 0;
  double plannedLengthM = 0;       // of the first plan
  int plannedReversals = 0;        // of the first plan
  Difficulty difficulty;           // of the first plan
  double carefulSeconds = 0;       // a careful person driving the first plan, the hold and giving way included
  double holdSeconds = 0;          // the bay's hold
  bool hillStart = false;          // the level has a hill start on the way
  double rolledBackM = 0;          // the most the vehicle rolled back moving off the stop line
  double trafficWaitSeconds = 0;   // stood letting moving traffic pass
  std::string note;                // what went wrong, when something did
  std::vector<std::string> events; // plans, replans and their reasons, in order
};

struct SolverProgress {
  double seconds = 0;              // since the engine start
  double speedKmh = 0;
  int gear = 0;
  double drivenM = 0;
  double toGoalM = 0;
  double clearanceM = 0;
  bool reverse = false;
  int run = 0;
};

// Plans from `from` the way the solver does: the widest margin and most steering kept in hand
// first, tighter attempts after. Each attempt is written to `events` when given.
PlannedPath planWithAttempts(HybridAStar& planner, const Pose2& from, std::vector<std::string>* events = nullptr);

// Whether a driver who never reverses can park. A forward search from the start settles it
// when the start is hemmed in; otherwise the search runs the other way round: from each
// parked pose, backing only, toward the start (a forward drive into the bay, driven
// backwards). A bay that cannot be driven into forwards traps that search near the bay, where
// it runs out of poses to try: `exhausted` then proves there is no forward way in at the
// tightest margin the solver uses. `found` means a forward plan exists.
struct ForwardOnlyResult {
  bool found = false;
  bool exhausted = false;  // every pose backing out of the bay was tried
  int expansions = 0;
};
ForwardOnlyResult planForwardOnly(const ParkingProblem& problem, int maxExpansions = 200000);

class LevelSolver {
 public:
  explicit LevelSolver(engine::Engine& engine);
  ~LevelSolver();

  // Called about once a second of game time while driving (the headless demo prints it).
  std::function<void(const SolverProgress&)> onProgress;
  // Called after every engine step of the drive (the determinism test hashes the state there).
  std::function<void()> onStep;

  // Plays the loaded level until it is complete or failed, or `maxSeconds` of game time pass.
  SolveReport solve(double maxSeconds);

  const ParkingProblem& problem() const { return problem_; }

 private:
  bool pressButtons(std::string& note);
  bool replan(const Pose2& from, SolveReport& report);
  void drive(const DriveCommand& cmd);
  // A moving traffic car is near the vehicle or the next metres of its path, or soon will be.
  bool trafficInTheWay(const Pose2& origin) const;

  engine::Engine& engine_;
  ParkingProblem problem_;
  std::unique_ptr<HybridAStar> planner_;
  // To the hill start's stop line, while it is still ahead (then planner_ takes over, to the bay).
  std::unique_ptr<HybridAStar> stopPlanner_;
  bool toStopLine_ = false;
  std::unique_ptr<PathFollower> follower_;
};

}  // namespace autodrive
