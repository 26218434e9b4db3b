#include "assists/ReplayRecorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/ADManager.h"
#include "assists/AssistSettings.h"
#include "assists/BayLocator.h"
#include "assists/BestRun.h"
#include "assists/PrecisionScore.h"
#include "level/CollisionItem.h"
#include "level/CustomLevelRun.h"
#include "level/EnergyBarSR.h"
#include "level/LevelCrashed.h"
#include "level/ParkingDestination.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/text.h"
#include "state/PrefKeys.h"

using namespace engine;
using StepInput = VehicleController::StepInput;

namespace {

// Exact equality on purpose: even the smallest change of input becomes a new entry, so a replayed
// step gets the very values that were recorded.
bool sameInput(const StepInput& a, const StepInput& b) {
  return a.drive == b.drive && a.reverseLever == b.reverseLever && a.canControl == b.canControl;
}

// A function-local static, so the recording outlives the scene and the component that made it.
std::optional<ReplayRecording>& lastSlot() {
  static std::optional<ReplayRecording> slot;
  return slot;
}

// An unset or dead handle counts as not active, so a scene lacking one of the panels never ends
// the run through it.
bool active(const Handle<GameObject>& h) {
  const GameObject* o = h.get();
  return o && o->activeInHierarchy();
}

}  // namespace

// Binary search, which relies on `changes` being in ascending step order. With changes at steps 10
// and 25, step 9 gives the default input, steps 10 to 24 the first entry, and 25 onward the
// second.
StepInput ReplayRecording::at(uint32_t step) const {
  auto it = std::upper_bound(changes.begin(), changes.end(), step, [](uint32_t s, const Change& c) { return s < c.step; });
  if (it == changes.begin()) return StepInput{};
  return std::prev(it)->input;
}

uint32_t ReplayRecording::controlStep() const {
  for (const Change& c : changes)
    if (c.input.canControl) return c.step;
  return stepCount;
}

engine::DriveInput ReplayRecording::quantised(engine::DriveInput d) {
  auto q = [](float v) { return std::round(v * kInputSteps) / kInputSteps; };
  d.throttle = q(d.throttle), d.brake = q(d.brake), d.steer = q(d.steer);
  return d;
}

// Stores an input only when it differs from the one in force. Leading default input is skipped
// too, since at() returns the default before the first entry: ten idle steps and then a drive
// leave one entry, at step 10.
void ReplayRecording::add(uint32_t step, const StepInput& input) {
  if (!changes.empty() && sameInput(changes.back().input, input)) return;
  if (changes.empty() && sameInput(StepInput{}, input)) return;
  changes.push_back({step, input});
}

// ---- recorder -----------------------------------------------------------------------------------

void ReplayRecorder::reflect(Reflector<ReplayRecorder>& r) {
  r.field("stepsRecorded", [](const ReplayRecorder& c) { return static_cast<int64_t>(c.steps_); })
      .field("changes", [](const ReplayRecorder& c) { return static_cast<int64_t>(c.rec_.changes.size()); })
      .field("finished", &ReplayRecorder::finished_)
      .field("hasLast", [](const ReplayRecorder&) { return last().has_value(); });
}

const std::optional<ReplayRecording>& ReplayRecorder::last() { return lastSlot(); }
void ReplayRecorder::clearLast() { lastSlot().reset(); }

void ReplayRecorder::onCreate() {
  // Read once per scene. With the switch off nothing is hooked and onUpdate() never finishes a
  // run, so an earlier last attempt stays in its slot.
  switchOn_ = AssistSettings::on(AssistSettings::Switch::Replay);
  rec_.randomState = Random::state();
  rec_.buildIndex = world::scenes().activeBuildIndex();
  rec_.mode = PlayerPrefs::GetInt(PrefKeys::Mode);
  rec_.levelId = PlayerPrefs::GetInt(PrefKeys::LevelID);
  rec_.levelIdTime = PlayerPrefs::GetInt(PrefKeys::LevelIDTIME);
  rec_.carId = PlayerPrefs::GetInt(PrefKeys::CarID);
  if (!switchOn_) return;
  // Every vehicle of the scene: only the chosen one is active, and it may be activated after
  // this component is made.
  for (VehicleController* v : world::findObjectsOfType<VehicleController>(true)) hook(*v);
}

void ReplayRecorder::onStart() {
  // The scene being built is not yet the active one while components are made.
  rec_.buildIndex = world::scenes().activeBuildIndex();
}

void ReplayRecorder::hook(VehicleController& v) {
  Handle<ReplayRecorder> self(this);
  Handle<VehicleController> car(&v);
  v.stepInputHook = [self, car](StepInput& in) {
    ReplayRecorder* r = self.get();
    if (!r || r->finished_) return;
    r->vehicle_ = car;
    // The pedals and the wheel in steps of 1/1024 (far finer than a hand or a screen can
    // set them), so that the recording holds exactly what the physics got in a few bytes.
    in.drive = ReplayRecording::quantised(in.drive);
    r->rec_.add(r->steps_, in);
    if (r->steps_ % ReplayRecording::kTrackSteps == 0)
      if (VehicleController* c = car.get()) {
        const Vec3 p = c->transform().position();
        r->rec_.track.push_back({p.x, p.y, p.z, c->transform().eulerAngles().y});
      }
    ++r->steps_;
  };
}

void ReplayRecorder::onUpdate() {
  if (finished_ || !switchOn_) return;
  // The complete panel is tested first, so a frame with both panels open counts as completed.
  if (active(completePanel)) finish(false);
  else if (active(failedPanel)) finish(true);
}

void ReplayRecorder::finish(bool failed) {
  finished_ = true;
  rec_.stepCount = steps_;
  rec_.failed = failed;
  if (VehicleController* v = vehicle_.get()) {
    rec_.endPosition = v->transform().position();
    rec_.endEuler = v->transform().eulerAngles();
    const BayPlace bay = findActiveBay();
    if (!failed && bay.found) {
      const Vec3 gap = bay.centreWorld - rec_.endPosition;
      rec_.precision = PrecisionScore::score(std::sqrt(gap.x * gap.x + gap.z * gap.z) * 100,
                                             PrecisionScore::headingError(rec_.endEuler.y, bay.headingDeg));
    }
  }
  lastSlot() = rec_;
  if (!failed && CustomLevelRun::active()) CustomLevelRun::noteCompleted(std::max(rec_.precision, 0), rec_.stepCount * 0.02);
  if (!failed && BestRun::offer(rec_))
    Log::info("a new best run of this level and vehicle (precision " + std::to_string(rec_.precision) + ", " +
              std::to_string(rec_.stepCount * 0.02) + " s) is kept");
}

void ReplayRecorder::onDestroy() {
  // Clears inactive vehicles as well, since onCreate() hooked those too.
  for (VehicleController* v : world::findObjectsOfType<VehicleController>(true)) v->stepInputHook = nullptr;
}

// ---- player -------------------------------------------------------------------------------------

std::optional<ReplayRecording>& ReplayPlayer::pending() {
  static std::optional<ReplayRecording> slot;
  return slot;
}

bool ReplayPlayer::startLastReplay() {
  const auto& rec = ReplayRecorder::last();
  // A negative build index is the default of a recording that never learned its scene, so there is
  // nothing to load.
  if (!rec || rec->buildIndex < 0) {
    Log::warning("no finished attempt to replay");
    return false;
  }
  if (PlayerPrefs::GetInt(PrefKeys::Mode) != rec->mode || PlayerPrefs::GetInt(PrefKeys::LevelID) != rec->levelId ||
      PlayerPrefs::GetInt(PrefKeys::LevelIDTIME) != rec->levelIdTime || PlayerPrefs::GetInt(PrefKeys::CarID) != rec->carId) {
    Log::warning("the last attempt was made on another level or vehicle; it cannot be replayed from here");
    return false;
  }
  // Must be set before the load, because the new scene's player takes it in onCreate().
  pending() = *rec;
  Time::setTimeScale(1);
  return world::scenes().loadScene(rec->buildIndex);
}

void ReplayPlayer::reflect(Reflector<ReplayPlayer>& r) {
  r.field("speed", &ReplayPlayer::speed)
      .field("stepsPlayed", [](const ReplayPlayer& p) { return static_cast<int64_t>(p.steps_); })
      .field("stepCount", [](const ReplayPlayer& p) { return static_cast<int64_t>(p.recording.stepCount); })
      .field("done", &ReplayPlayer::done_)
      .field("endErrorMetres", &ReplayPlayer::endErrorMetres)
      .handler("SetSpeed1", &ReplayPlayer::SetSpeed1)
      .handler("SetSpeed2", &ReplayPlayer::SetSpeed2)
      .handler("SetSpeed4", &ReplayPlayer::SetSpeed4)
      .handler("ReplayAgain", &ReplayPlayer::ReplayAgain)
      .handler("ExitReplay", &ReplayPlayer::ExitReplay);
}

void ReplayPlayer::onCreate() {
  if (pending()) {
    recording = *pending();
    pending().reset();
  }
  Random::setState(recording.randomState);
  Time::limitFixedSteps(recording.stepCount);
  // The run's own rules stay out of a replay: nothing may complete, fail, pay or count.
  for (auto* g : world::findObjectsOfType<ParkingDestination>(true)) destroy(*g);
  for (auto* c : world::findObjectsOfType<LevelCrashed>(true)) destroy(*c);
  for (auto* c : world::findObjectsOfType<CollisionItem>(true)) destroy(*c);
  for (auto* c : world::findObjectsOfType<EnergyBarSR>(true)) destroy(*c);
  // Fed from the scene's first physics step on, as the recorder listened from its first.
  Handle<ReplayPlayer> self(this);
  for (VehicleController* v : world::findObjectsOfType<VehicleController>(true)) {
    Handle<VehicleController> car(v);
    v->stepInputHook = [self, car](StepInput& in) {
      ReplayPlayer* p = self.get();
      if (!p) return;
      p->vehicle_ = car;
      if (p->steps_ >= p->recording.stepCount) {
        // Past the end (a frame that ran more steps than were left): stand still.
        in = StepInput{};
        return;
      }
      in = p->recording.at(p->steps_);
      ++p->steps_;
      // The controller's own flag too, so that what reads it (sensors, guide lines, the
      // engine's sound) sees the vehicle driven.
      if (VehicleController* c = car.get()) c->canControl = in.canControl;
    };
  }
}

void ReplayPlayer::setSpeed(int s) {
  speed = s == 2 || s == 4 ? s : 1;
  // Under the host's pause the speed takes effect when the host resumes the game.
  if (ADManager::pausedByHost) ADManager::timeScaleWhenLeave = static_cast<float>(speed);
  else if (!done_) Time::setTimeScale(static_cast<float>(speed));
}

void ReplayPlayer::ReplayAgain() {
  pending() = recording;
  Time::limitFixedSteps(-1);
  Time::setTimeScale(1);
  world::scenes().loadScene(recording.buildIndex);
}

void ReplayPlayer::ExitReplay() {
  Time::limitFixedSteps(-1);
  Time::setTimeScale(1);
  world::scenes().loadScene(0);
}

void ReplayPlayer::onUpdate() {
  // The back key leaves the replay (the level's pause menu would offer a retry that counts
  // the run).
  if (Input::getKeyUp(Input::kBackKey)) {
    ExitReplay();
    return;
  }
  if (done_) return;
  const uint32_t left = recording.stepCount > steps_ ? recording.stepCount - steps_ : 0;
  // The physics runs no step past the recorded end, however long a frame is: the run ended
  // on that step, moving or not, and one step more would let the vehicle roll on.
  Time::limitFixedSteps(left);
  if (left == 0) {
    done_ = true;
    if (!ADManager::pausedByHost) Time::setTimeScale(0);
    if (VehicleController* v = vehicle_.get()) endErrorMetres = glm::length(v->transform().position() - recording.endPosition);
    Log::info("replay ended " + std::to_string(endErrorMetres * 100) + " cm from where the run ended");
    if (Text* t = statusLabel.get()) t->setText("回放结束");
    return;
  }
  // The chosen speed holds against what the level's own code sets, but not against the host's
  // pause (an advert or the app in the background), which stops a replay as it stops play.
  if (!ADManager::pausedByHost) Time::setTimeScale(static_cast<float>(speed));
  if (Text* t = statusLabel.get()) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "回放 %d×  %.1f / %.1f 秒", speed, steps_ * 0.02f, recording.stepCount * 0.02f);
    t->setText(buf);
  }
}

void ReplayPlayer::onDestroy() {
  Time::limitFixedSteps(-1);
  for (VehicleController* v : world::findObjectsOfType<VehicleController>(true)) v->stepInputHook = nullptr;
}
