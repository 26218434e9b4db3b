#include "autodrive/level_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "level/HillStart.h"
#include "level/LevelManager.h"
#include "level/ParkingBay.h"
#include "level/ParkingDestination.h"
#include "level/TrafficCar.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tween.h"
#include "platform/core/reflect_json.h"
#include "platform/vehicle/vehicle_automation.h"
#include "platform/vehicle/vehicle_controller.h"

namespace autodrive {

namespace {

// Game seconds per step, so 50 steps make one second. The follower is given the same value as its
// dt, so its integrals and timers agree with the physics.
constexpr double kDt = 0.02;
// Plans tried in turn until one is found: the widest margin and the most steering kept in
// hand first, then tighter, on a finer search.
// The wide attempts give up early, so that a tight level soon gets to the attempt that fits.
struct Attempt {
  double marginM, turnRadiusFactor, cellM;
  int maxExpansions;
};
constexpr Attempt kAttempts[] = {{0.2, 1.12, 0.35, 15000}, {0.13, 1.08, 0.3, 20000}, {0.08, 1.05, 0.25, 40000},
                                 {0.05, 1.04, 0.25, 80000}, {0.02, 1.04, 0.25, 20000}};
constexpr int kMaxPlans = 40;  // plans (the first and every replan) before giving up

// An empty handle counts as not shown, so a level without that panel is simply never seen to end
// by it.
bool shown(const engine::Handle<engine::GameObject>& o) { return o && o->activeInHierarchy(); }

// Projects onto the ground: world x and z become the plane's x and y. Heading is measured from +x
// toward +z, so a forward of (0, 0, 1) gives pi/2.
Pose2 poseOf(const engine::Transform& t) {
  const engine::Vec3 p = t.position();
  const engine::Vec3 f = t.forward();
  return {p.x, p.z, std::atan2(static_cast<double>(f.z), static_cast<double>(f.x))};
}

// Returns the first enabled goal, or null when there is none, which the caller must check.
ParkingDestination* activeGoal() {
  for (ParkingDestination* g : engine::world::findObjectsOfType<ParkingDestination>())
    if (g->isActiveAndEnabled()) return g;
  return nullptr;
}

ParkingBay* activeBay() {
  ParkingDestination* goal = activeGoal();
  return goal ? goal->gameObject().getComponent<ParkingBay>() : nullptr;
}

// The vehicle stands still in a parked pose (the bay's own judgement; a goal without a bay
// has no hold).
bool standingParked() {
  ParkingBay* bay = activeBay();
  return bay && bay->vehicleStandsParked();
}

// How long to wait for the hold, with room for a frame or two of settling.
double holdWaitSeconds() {
  ParkingBay* bay = activeBay();
  return (bay ? bay->holdSeconds : 0) + 1.0;
}

}  // namespace

LevelSolver::LevelSolver(engine::Engine& engine) : engine_(engine) {}
LevelSolver::~LevelSolver() = default;

bool LevelSolver::trafficInTheWay(const Pose2& origin) const {
  constexpr double kAheadM = 5.0, kKeepClearM = 1.5;
  std::vector<TrafficCar*> moving;
  for (TrafficCar* c : engine::world::findObjectsOfType<TrafficCar>())
    if (c->isActiveAndEnabled() && !c->waiting) moving.push_back(c);
  if (moving.empty()) return false;
  std::vector<Pose2> sweep = follower_->posesAhead(kAheadM);
  sweep.insert(sweep.begin(), planner_->rearOf(origin));
  const VehicleShape& v = problem_.vehicle;
  for (TrafficCar* c : moving) {
    // The car where it is and where it will be in the next seconds, grown by a safe gap.
    for (double aheadS = 0; aheadS <= 3.0; aheadS += 0.5) {
      const double d = c->distanceM + c->speedKmh / 3.6 * aheadS;
      const engine::Vec2 p = TrafficCar::PointAt(c->route, static_cast<float>(d));
      const double theta = thetaFromYawDeg(TrafficCar::YawAt(c->route, static_cast<float>(d), c->lengthM));
      const auto car = orientedRectangle({p.x, p.y}, theta, c->widthM / 2 + kKeepClearM, c->lengthM / 2 + kKeepClearM);
      for (const Pose2& rear : sweep) {
        const auto body = orientedRectangle(planner_->bodyCentre(rear), rear.theta, v.widthM / 2, v.lengthM / 2);
        if (overlaps(body.data(), 4, car.data(), 4)) return true;
      }
    }
  }
  return false;
}

// Returns whether the level reports itself ready, not whether the taps worked: a refused tap falls
// back to the handler and only leaves a remark in the note.
bool LevelSolver::pressButtons(std::string& note) {
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (!lm) return false;
  // The buttons as a player taps them; if something covers one, its handler is what the tap
  // would have run.
  auto press = [&](const engine::Handle<engine::UiTween>& anim, void (LevelManager::*handler)(), const char* what) {
    // Without an animation handle there is no button to tap, so the handler runs directly and
    // nothing is noted.
    engine::GameObject* button = anim ? &anim->gameObject() : nullptr;
    if (button) {
      engine::ClickResult r = engine_.system<engine::UiSystem>().click(*button);
      if (r.ok) return;
      note += std::string(what) + " could not be tapped (" + r.error + "); ";
    }
    (lm->*handler)();
  };
  press(lm->startEngineAnim, &LevelManager::startEngineButton, "the start-engine button");
  // One step after each press, so that the engine handles it before the next press or the
  // readiness check.
  engine_.step(kDt);
  press(lm->SeatBeltAnim, &LevelManager::SeatBeltButton, "the seat-belt button");
  engine_.step(kDt);
  return lm->isReadytoGo;
}

void LevelSolver::drive(const DriveCommand& cmd) {
  // Through the automation `drive` command itself: the input it holds, and the reverse
  // button pressed the way that command presses it.
  engine::Json request{{"throttle", cmd.throttle}, {"brake", cmd.brake}, {"steer", cmd.steer}, {"handbrake", cmd.handbrake},
                       {"reverse", cmd.reverse}};
  try {
    engine::automationDrive(engine_, request);
  } catch (const std::exception& e) {
    // Only a value out of its range gets here (the follower clamps each): stand still.
    engine::Log::warning(std::string("level solver: drive refused: ") + e.what());
    engine::automationDrive(engine_, engine::Json{{"brake", 1}});
  }
}

PlannedPath planWithAttempts(HybridAStar& planner, const Pose2& from, std::vector<std::string>* events) {
  // Two rounds: the widest attempt gets its full search at once, the others first a short one
  // (a tight level is then soon found by a tight attempt instead of waiting for each wider one
  // to give up), then their full one.
  // An attempt that already proved there is no way at its margin is not run again.
  constexpr int kFirstRoundExpansions = 6000;
  constexpr int kAttemptCount = static_cast<int>(sizeof kAttempts / sizeof kAttempts[0]);
  PlannedPath path;
  double total = 0;
  bool settled[kAttemptCount] = {};
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < kAttemptCount; ++i) {
      const Attempt& a = kAttempts[i];
      if (settled[i] || (round == 1 && i == 0)) continue;
      // In the first round the widest attempt gets 15000 expansions and the other four 6000 each.
      // The second round runs up to 20000, 40000, 80000 and 20000, so a hopeless start costs at
      // most 199000.
      planner.configure(a.marginM, a.turnRadiusFactor, a.cellM, round == 0 && i > 0 ? std::min(kFirstRoundExpansions, a.maxExpansions) : a.maxExpansions);
      path = planner.plan(from);
      total += path.planSeconds;
      if (events) {
        char line[240];
        // Cut to the buffer's size, so a long failure text shortens the line instead of
        // overrunning it.
        std::snprintf(line, sizeof line, "plan from (%.2f, %.2f, %.0f deg) margin %.2f radius x%.2f: %s, %.1f m, %d reversals, %d expansions, %.3f s",
                      from.x, from.y, yawDegFromTheta(from.theta), a.marginM, a.turnRadiusFactor, path.found ? "found" : path.failure.c_str(),
                      path.lengthM, path.reversals, path.expansions, path.planSeconds);
        events->push_back(line);
      }
      if (path.found) {
        path.planSeconds = total;
        return path;
      }
      settled[i] = path.exhausted;
    }
  // Nothing was found: the result is that of the last attempt run, with its failure text, but with
  // the time of them all.
  path.planSeconds = total;
  return path;
}

ForwardOnlyResult planForwardOnly(const ParkingProblem& problem, int maxExpansions) {
  const Attempt& tightest = kAttempts[sizeof kAttempts / sizeof kAttempts[0] - 1];
  ForwardOnlyResult out;
  // Forwards from the start first: a start hemmed in ahead settles it at once.
  {
    HybridAStar planner(problem);
    planner.configure(tightest.marginM, 1.0, tightest.cellM, maxExpansions / 4);
    planner.setOnlyDirection(1);
    const PlannedPath path = planner.plan(problem.start);
    out.expansions += path.expansions;
    out.found = path.found;
    out.exhausted = path.exhausted;
    if (path.found || path.exhausted) return out;
  }
  out.exhausted = true;
  const VehicleShape& v = problem.vehicle;
  for (const Pose2& parked : problem.goals) {
    ParkingProblem back = problem;
    back.start = parked;
    back.goals = {problem.start};
    back.oneWay = true;
    back.goalBox = {problem.start.x + std::cos(problem.start.theta) * v.bodyCentreZM,
                    problem.start.y + std::sin(problem.start.theta) * v.bodyCentreZM, problem.start.theta};
    back.goalHalfWidthM = v.widthM / 2 + 0.3;
    back.goalHalfLengthM = v.lengthM / 2 + 0.3;
    HybridAStar planner(back);
    planner.configure(tightest.marginM, 1.0, tightest.cellM, maxExpansions);
    planner.setOnlyDirection(-1);
    const PlannedPath path = planner.plan(back.start);
    out.expansions += path.expansions;
    if (path.found) {
      out.found = true;
      out.exhausted = false;
      return out;
    }
    out.exhausted = out.exhausted && path.exhausted;
  }
  return out;
}

namespace {

HillStart* activeHill() {
  for (HillStart* h : engine::world::findObjectsOfType<HillStart>())
    if (h->isActiveAndEnabled()) return h;
  return nullptr;
}

// The problem of driving to the stop line: the stop pose is the only goal, its box the body
// there with a little room.
ParkingProblem stopLineProblem(const ParkingProblem& p) {
  ParkingProblem s = p;
  s.goals = {p.stopPose};
  s.oneWay = true;
  const double c = p.vehicle.bodyCentreZM;
  s.goalBox = {p.stopPose.x + std::cos(p.stopPose.theta) * c, p.stopPose.y + std::sin(p.stopPose.theta) * c, p.stopPose.theta};
  s.goalHalfWidthM = p.vehicle.widthM / 2 + 0.15;
  s.goalHalfLengthM = p.vehicle.lengthM / 2 + 0.15;
  return s;
}

// Two plans driven one after the other, as one path (a stop between them, no change of direction).
PlannedPath joined(const PlannedPath& a, const PlannedPath& b) {
  PlannedPath out = a;
  out.points.insert(out.points.end(), b.points.begin(), b.points.end());
  out.lengthM += b.lengthM;
  out.reversals += b.reversals;
  out.goalIndex = b.goalIndex;
  return out;
}

}  // namespace

bool LevelSolver::replan(const Pose2& from, SolveReport& report) {
  HybridAStar& planner = toStopLine_ ? *stopPlanner_ : *planner_;
  PlannedPath path = planWithAttempts(planner, from, &report.events);
  ++report.plans;
  report.slowestPlanSeconds = std::max(report.slowestPlanSeconds, path.planSeconds);
  if (report.plans == 1) report.firstPlanSeconds = path.planSeconds;
  if (!path.found) {
    report.note = path.failure;
    return false;
  }
  if (report.plannedLengthM == 0) {
    PlannedPath whole = path;
    double careful = carefulSeconds(path, problem_.holdSeconds);
    if (toStopLine_) {
      // The figures are the whole task's: to the line, and from the line (as planned from the
      // pose the vehicle aims for there) to the bay. The stop is one more start, after the hold.
      const PlannedPath onward = planWithAttempts(*planner_, problem_.stopPose);
      if (onward.found) whole = joined(path, onward);
      const CarefulDriver driver;
      careful = carefulSeconds(path, problem_.hillHoldSeconds) + driver.changeSeconds +
                (onward.found ? carefulSeconds(onward, problem_.holdSeconds) - driver.startSeconds : 0);
    }
    report.plannedLengthM = whole.lengthM;
    report.plannedReversals = whole.reversals;
    report.difficulty = difficultyOf(whole, *planner_, problem_);
    report.holdSeconds = problem_.holdSeconds;
    report.carefulSeconds = careful + problem_.trafficGiveWaySeconds;
  }
  follower_->setPath(path);
  return true;
}

SolveReport LevelSolver::solve(double maxSeconds) {
  SolveReport report;
  for (int i = 0; i < 50 && !(LevelManager::StaticInstance && LevelManager::StaticInstance->PlayerSrObj); ++i) engine_.step(kDt);
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (!lm || !lm->PlayerSrObj) {
    report.note = "no level is playing";
    return report;
  }
  std::string buttonNote;
  if (!pressButtons(buttonNote)) {
    report.note = "the engine did not start: " + buttonNote;
    return report;
  }
  if (!buttonNote.empty()) report.events.push_back(buttonNote);
  problem_ = extractParkingProblem();
  if (!problem_.ok()) {
    report.note = problem_.error;
    return report;
  }
  planner_ = std::make_unique<HybridAStar>(problem_);
  follower_ = std::make_unique<PathFollower>(problem_.vehicle);
  report.hillStart = toStopLine_ = problem_.hillStart;
  if (toStopLine_) stopPlanner_ = std::make_unique<HybridAStar>(stopLineProblem(problem_));

  engine::VehicleController* car = lm->PlayerSrObj.get();
  const double hw = problem_.vehicle.widthM / 2, hl = problem_.vehicle.lengthM / 2;
  auto bodyClearance = [&] {
    const Pose2 o = poseOf(car->transform());
    const P2 c = o.p() + o.dir() * problem_.vehicle.bodyCentreZM;
    return planner_->map().clearance(c, o.theta, hw, hl, 5);
  };
  report.smallestClearanceM = bodyClearance();

  if (!replan(poseOf(car->transform()), report)) {
    report.note = "could not plan from the start: " + report.note;
    return report;
  }

  double t = 0, nextReport = 0;
  const bool trace = std::getenv("SPOTON_SOLVER_TRACE") != nullptr;
  bool waitingToReplan = false;
  int holdFrames = 0;
  double lastClearance = report.smallestClearanceM;
  // One step standing on the brakes, in the gear the vehicle is in (waiting out a stand or traffic).
  auto standOnTheBrakes = [&] {
    DriveCommand wait;
    wait.brake = 1;
    wait.reverse = engine::VehicleController::reverseGear;
    drive(wait);
    engine_.step(kDt);
    t += kDt;
    if (onStep) onStep();
  };
  while (t < maxSeconds && !engine_.quitRequested()) {
    lm = LevelManager::StaticInstance.get();
    if (!lm || !lm->PlayerSrObj) break;
    car = lm->PlayerSrObj.get();
    if (shown(lm->levcomptObj)) {
      report.completed = true;
      break;
    }
    if (shown(lm->levFailedObj)) {
      report.failed = true;
      report.note = "the level failed";
      break;
    }
    VehicleReading reading;
    reading.origin = poseOf(car->transform());
    reading.forwardSpeedMps = car->forwardSpeedKmh() / 3.6;
    reading.steerDeg = car->steerAngleDeg();
    reading.clearanceM = lastClearance;
    reading.climbSine = car->transform().forward().y;
    reading.dt = kDt;

    // The hill start: at the end of the way to the line, stand on the brakes through the
    // hold, then plan on to the bay from where the vehicle stands.
    if (toStopLine_) {
      HillStart* hill = activeHill();
      const bool stood = hill && (hill->state == HillStart::State::MovingOff || hill->passed());
      if (!hill || stood) {
        toStopLine_ = false;
        if (hill) report.events.push_back("stood at the stop line for " + std::to_string(hill->heldSeconds) + " s");
        if (!replan(reading.origin, report)) {
          report.note = "could not plan on from the stop line: " + report.note;
          break;
        }
      } else if (follower_->finished() && std::abs(hill->bumperM) <= hill->lineToleranceM) {
        standOnTheBrakes();
        continue;
      }
    }
    if (HillStart* hill = activeHill(); hill && hill->state == HillStart::State::MovingOff)
      report.rolledBackM = std::max(report.rolledBackM, static_cast<double>(hill->rolledBackM));

    // At the end of the path in the bay the vehicle stands on the brakes and waits out the
    // bay's hold; only a path that ended outside the lines is planned again.
    if (follower_->finished() && standingParked()) {
      if (++holdFrames * kDt > holdWaitSeconds()) {
        report.note = "stood parked but the level did not complete";
        break;
      }
    } else if ((follower_->wantsReplan() || follower_->finished()) && std::abs(reading.forwardSpeedMps) < 0.05) {
      holdFrames = 0;
      if (waitingToReplan || follower_->finished() || follower_->wantsReplan()) {
        report.events.push_back(follower_->finished() ? "the path ended outside the goal" : "replan: " + follower_->lostReason());
        if (report.plans >= kMaxPlans) {
          report.note = "gave up after " + std::to_string(report.plans) + " plans";
          break;
        }
        if (!replan(reading.origin, report)) {
          report.note = "could not plan again: " + report.note;
          break;
        }
        waitingToReplan = false;
      }
    }
    // Moving traffic near the way ahead: stand and let it pass (a car waiting for this vehicle
    // stands still, so it is passed).
    if (trafficInTheWay(reading.origin)) {
      standOnTheBrakes();
      report.trafficWaitSeconds += kDt;
      continue;
    }
    const DriveCommand cmd = follower_->update(reading);
    drive(cmd);
    engine_.step(kDt);
    t += kDt;
    if (onStep) onStep();
    const double clearance = bodyClearance();
    lastClearance = clearance;
    report.smallestClearanceM = std::min(report.smallestClearanceM, clearance);
    if (trace && std::fmod(t + 1e-6, 0.2) < kDt)
      std::fprintf(stderr, "t=%5.2f pos (%6.2f, %6.2f) yaw %5.1f v %5.2f steer %5.1f cmd t%.2f b%.2f s%+.2f r%d xte %.2f k %.3f clear %.2f\n", t,
                   reading.origin.x, reading.origin.y, yawDegFromTheta(reading.origin.theta), reading.forwardSpeedMps, reading.steerDeg,
                   cmd.throttle, cmd.brake, cmd.steer, cmd.reverse, follower_->crossTrackErrorM(), follower_->pathCurvature(), clearance);
    if (onProgress && t >= nextReport) {
      SolverProgress p;
      p.seconds = t;
      p.speedKmh = car->speedKmh();
      p.gear = car->currentGear();
      p.drivenM = car->distanceTravelled();
      p.toGoalM = (reading.origin.p() - problem_.goals[0].p()).norm();
      p.clearanceM = bodyClearance();
      p.reverse = cmd.reverse;
      onProgress(p);
      nextReport += 1.0;
    }
  }
  report.drivenSeconds = t;
  report.reversals = follower_ ? follower_->reversalsDriven() : 0;
  if (ParkingDestination* goal = activeGoal()) {
    report.levelSeconds = goal->minutes * 60 + goal->seconds;
    report.collisions = ParkingDestination::CollisionAllowance(car->vehicleIndex) - goal->CollisionCount;
  }
  if (!report.completed && !report.failed && report.note.empty()) report.note = "not parked in time";
  // Leave the vehicle standing.
  DriveCommand stop;
  stop.brake = 1;
  stop.reverse = engine::VehicleController::reverseGear;
  drive(stop);
  return report;
}

}  // namespace autodrive
