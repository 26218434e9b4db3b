/*
 * Plays a level by itself: a path is planned, then followed by writing the vehicle's input on each
 * physics step. The two start calls open a scratch session, raise a flag and load the scene; the
 * component created there lowers the flag. Its update plans once the level controller has a
 * vehicle and hooks itself into that vehicle, and the hook does the driving from then on. The
 * session is not tied to the component's life and stays open until end() is called.
 */
#include "assists/SolverDemo.h"

#include <cmath>

#include "assists/PathAssist.h"
#include "autodrive/hybrid_astar.h"
#include "autodrive/level_solver.h"
#include "level/LevelManager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/prefs/player_prefs.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

using namespace engine;

namespace {
// Records that openScratch() began the session, so that end() closes only one begun here.
bool& scratchOpen() {
  static bool open = false;
  return open;
}
// Flattens the transform onto the ground: world z becomes the second coordinate, and the heading
// runs from +x toward +z, so a vehicle facing +x has heading 0 and one facing +z has pi/2.
autodrive::Pose2 poseOf(const Transform& t) {
  const Vec3 p = t.position(), f = t.forward();
  return {p.x, p.z, std::atan2(static_cast<double>(f.z), static_cast<double>(f.x))};
}
}  // namespace

bool& SolverDemo::pending() {
  static bool p = false;
  return p;
}

namespace {
void openScratch() {
  if (PlayerPrefs::InScratch()) return;
  PlayerPrefs::BeginScratch(PrefKeys::IsSetting);
  scratchOpen() = true;
}
}  // namespace

bool SolverDemo::start() {
  openScratch();
  pending() = true;
  Time::setTimeScale(1);
  return world::scenes().loadScene(world::scenes().activeBuildIndex());
}

bool SolverDemo::startLevel(int level) {
  if (level < 0 || level >= GameState::kLevelCount) return false;
  openScratch();
  // The choice of level is the demonstration's own: written inside the session, it goes with it.
  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, level);
  pending() = true;
  Time::setTimeScale(1);
  return world::scenes().loadScene(LevelManager::SceneForLevel(level));
}

void SolverDemo::end(bool keepChoice) {
  pending() = false;
  if (!scratchOpen()) return;
  scratchOpen() = false;
  // Both values have to be read before EndScratch(), which drops what the session wrote; with
  // keepChoice they are then written again into the real save.
  const int mode = PlayerPrefs::GetInt(PrefKeys::Mode), level = PlayerPrefs::GetInt(PrefKeys::LevelID);
  PlayerPrefs::EndScratch();
  if (!keepChoice) return;
  PlayerPrefs::SetInt(PrefKeys::Mode, mode);
  PlayerPrefs::SetInt(PrefKeys::LevelID, level);
}

void SolverDemo::reflect(Reflector<SolverDemo>& r) {
  r.field("speed", &SolverDemo::speed)
      .field("planned", &SolverDemo::planned)
      .field("found", &SolverDemo::found)
      .field("replans", &SolverDemo::replans)
      .field("pieces", &SolverDemo::pieces)
      .field("planSeconds", &SolverDemo::planSeconds)
      .handler("SetSpeed1", &SolverDemo::SetSpeed1)
      .handler("SetSpeed2", &SolverDemo::SetSpeed2)
      .handler("SetSpeed4", &SolverDemo::SetSpeed4)
      .handler("ExitDemo", &SolverDemo::ExitDemo)
      .handler("ShowMe", &SolverDemo::ShowMe);
}

void SolverDemo::onCreate() { pending() = false; }

void SolverDemo::setSpeed(int s) { speed = s == 2 || s == 4 ? s : 1; }

void SolverDemo::ExitDemo() {
  Time::setTimeScale(1);
  world::scenes().loadScene(0);
}

void SolverDemo::onUpdate() {
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (!planned && lm && lm->PlayerSrObj) {
    // Set before the attempt, so a level with no usable problem or no path is tried once and not
    // on every frame.
    planned = true;
    lm->startEngineButton();
    lm->SeatBeltButton();
    problem_ = autodrive::extractParkingProblem();
    if (!problem_.ok()) return;
    autodrive::HybridAStar planner(problem_);
    const autodrive::PlannedPath path = autodrive::planWithAttempts(planner, problem_.start);
    planSeconds = path.planSeconds;
    found = path.found;
    if (!found) {
      Log::warning("the demonstration found no way in: " + path.failure);
      return;
    }
    std::tie(pieces, turnMarks) = PathAssist::draw(gameObject().engine(), path, PathAssist::kFullAlpha, "DemoPath");
    follower_ = std::make_unique<autodrive::PathFollower>(problem_.vehicle);
    follower_->setPath(path);
    car_ = lm->PlayerSrObj;
    // The hook holds a handle instead of a bare this, so a call after the component is gone leaves
    // the input as it was.
    Handle<SolverDemo> self(this);
    car_->stepInputHook = [self](VehicleController::StepInput& in) {
      if (SolverDemo* d = self.get()) d->step(in);
    };
  }
  // The chosen speed, while the level runs (its panels stop time as ever).
  if (lm && Time::timeScale() > 0 && !(lm->levcomptObj && lm->levcomptObj->activeInHierarchy()))
    Time::setTimeScale(static_cast<float>(speed));
}

void SolverDemo::step(VehicleController::StepInput& in) {
  VehicleController* car = car_.get();
  if (!car || !follower_) return;
  autodrive::VehicleReading r;
  r.origin = poseOf(car->transform());
  r.forwardSpeedMps = car->forwardSpeedKmh() / 3.6;
  r.steerDeg = car->steerAngleDeg();
  // Planning again waits until the vehicle all but stands (under 0.05 m/s, which is 0.18 km/h),
  // since the new path starts from the pose just read. Each try counts toward the limit of 20,
  // found or not, and a failed one leaves the old path in place.
  if ((follower_->wantsReplan() || follower_->finished()) && std::abs(r.forwardSpeedMps) < 0.05 && replans < 20) {
    ++replans;
    autodrive::HybridAStar planner(problem_);
    const autodrive::PlannedPath again = autodrive::planWithAttempts(planner, r.origin);
    if (again.found) follower_->setPath(again);
  }
  const autodrive::DriveCommand c = follower_->update(r);
  in.drive.throttle = c.throttle, in.drive.brake = c.brake, in.drive.steer = c.steer, in.drive.handbrake = c.handbrake;
  in.drive.brakeReverses = false;
  in.reverseLever = c.reverse;
  in.canControl = true;
  car->canControl = true;
}

void SolverDemo::onDestroy() {
  if (VehicleController* car = car_.get()) car->stepInputHook = nullptr;
}
