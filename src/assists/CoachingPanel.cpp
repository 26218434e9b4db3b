/*
 * Collects the obstacles a vehicle strikes during a run and, once an end panel is showing, turns
 * the finished recording into one line of advice. The collision handler only appends to its
 * vehicle's list. The per-frame update waits for the recording, rebuilds the drive and the level's
 * task from it, plans the same level and passes both to the coaching code.
 */
#include "assists/CoachingPanel.h"

#include <cctype>

#include "assists/ReplayRecorder.h"
#include "autodrive/daily_level.h"
#include "autodrive/difficulty.h"
#include "autodrive/level_solver.h"
#include "level/CollisionItem.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/physics/collision.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "scenes/level_content.h"
#include "state/PrefKeys.h"

using namespace engine;

void CoachingHits::reflect(Reflector<CoachingHits>& r) {
  r.field("hits", [](const CoachingHits& h) { return static_cast<int64_t>(h.hits.size()); });
}

void CoachingHits::onCollisionEnter(const Collision& collision) {
  GameObject& other = collision.gameObject();
  if (!other.getComponent<CollisionItem>()) return;  // the ground, a trigger: not a hit
  std::string kind = other.name();
  // The coaching sentences look kinds up in lower case ("cone"); other spellings fall back to the
  // general word for an obstacle.
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const Vec3 local = transform().inverseTransformPoint(collision.contactPoint);
  float centreZ = 0;
  if (auto* v = gameObject().getComponent<VehicleController>()) centreZ = v->vehicleSpec().bodyCentreM.z;
  // Front and rear divide at the body's centre, not the vehicle's origin: with the centre at z
  // 1.3, a contact at z 0.5 is rear.
  hits.push_back({kind, local.x < 0, local.z < centreZ});
}

void CoachingPanel::reflect(Reflector<CoachingPanel>& r) {
  r.field("advised", &CoachingPanel::advised)
      .field("mistake", [](const CoachingPanel& p) { return static_cast<int64_t>(p.advice.mistake); })
      .field("figure", [](const CoachingPanel& p) { return p.advice.figure; })
      .field("text", [](const CoachingPanel& p) { return p.advice.text; });
}

void CoachingPanel::onUpdate() {
  auto shown = [](const Handle<GameObject>& h) { return h && h->activeInHierarchy(); };
  const bool complete = shown(completePanel), failed = shown(failedPanel);
  if (!complete && !failed) {
    // Hiding both panels rearms the advice for the next run.
    advised = false;
    return;
  }
  ReplayRecorder* rec = recorder.get();
  if (advised || !rec || !rec->finished() || !ReplayRecorder::last()) return;
  // Set only once the recording is ready, so earlier frames try again, but before the mode check,
  // so other modes are dismissed once.
  advised = true;
  const ReplayRecording& run = *ReplayRecorder::last();
  const int mode = run.mode;
  if (mode != 1 && mode != 2) return;
  const int level = mode == 1 ? run.levelId : run.levelIdTime;
  const LevelLayout& layout = LevelLibrary::content().levels[static_cast<size_t>(std::clamp(level, 0, LevelContent::kLevelCount - 1))];

  coaching::Drive drive;
  drive.track = run.track;
  drive.controlStep = run.controlStep();
  // The comparison keeps a run that ended before control from giving a negative or wrapped count.
  // 1550 steps with control from step 50 give 30 s.
  drive.seconds = run.stepCount > drive.controlStep ? (run.stepCount - drive.controlStep) * 0.02 : 0;
  for (VehicleController* v : world::findObjectsOfType<VehicleController>())
    if (auto* h = v->gameObject().getComponent<CoachingHits>()) drive.hits.insert(drive.hits.end(), h->hits.begin(), h->hits.end());
  coaching::Task task;
  task.problem = autodrive::problemForLayout(layout, run.carId);
  task.backIn = layout.backIn;
  // Without a plan, planSeconds stays 0: the advice then rests on hits and the final position,
  // with no time comparison.
  if (task.problem.ok()) {
    autodrive::HybridAStar planner(task.problem);
    task.plan = autodrive::planWithAttempts(planner, task.problem.start);
    if (task.plan.found) task.planSeconds = autodrive::carefulSeconds(task.plan, task.problem.holdSeconds);
  }
  advice = coaching::adviseOn(drive, task);
  Log::info("coaching: " + advice.text);
  if (Text* t = (complete ? completeLine : failedLine).get()) {
    t->setText(advice.text);
    t->gameObject().setActive(true);
  }
}
