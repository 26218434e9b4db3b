#pragma once
// The replay of the last attempt.
//
// ReplayRecorder (in every level run) writes down what each physics step of the vehicle drove
// with (the merged drive input, the reverse lever and the can-control flag: the layer that the
// keyboard, the on-screen controls, the automation `drive` command and the level solver all
// end in), as changes keyed by the step number, together with the random state at the start
// and the level, mode and vehicle. When the complete or the failed panel opens, the run ends:
// the number of steps and where the vehicle stands are noted, and the recording becomes "the
// last attempt". It lives in memory only.
//
// ReplayPlayer (in a level scene loaded for a replay) feeds the recording to the vehicle step
// by step from the start of the scene, so the same physics drive the same way again, and stops
// once the recorded number of steps has run: the physics is held on that exact step however
// long the frames are, since a run often ends moving (a time-out, a crash) and a step more
// would roll on. The host's pause stops it as it stops play. The back key leaves it for the
// menu. A replay pays nothing, unlocks nothing and writes
// nothing: the scene's parking goal, crash zones and obstacle counters are taken out before
// they can act, and no exit of the level controller is used.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/app/random.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
class Text;
}

struct ReplayRecording {
  struct Change {
    uint32_t step = 0;  // the first step this input applies to (0 = the scene's first step)
    engine::VehicleController::StepInput input;
  };
  std::vector<Change> changes;
  uint32_t stepCount = 0;  // steps the run took until it ended
  engine::Random::State randomState{};
  int buildIndex = -1;
  int mode = 0, levelId = 0, levelIdTime = 0, carId = 0;
  engine::Vec3 endPosition{0, 0, 0};
  engine::Vec3 endEuler{0, 0, 0};
  bool failed = false;
  int precision = -1;  // the precision score of a completed run (-1: not rated)
  // Where the vehicle stood every kTrackSteps steps from the first (what a ghost of the run
  // follows; the inputs alone are what a replay drives).
  struct Pose {
    float x = 0, y = 0, z = 0, yawDeg = 0;
  };
  static constexpr uint32_t kTrackSteps = 5;
  std::vector<Pose> track;
  // The first step the driver had control (the engine on and the belt fastened); the
  // recording's length when never.
  uint32_t controlStep() const;

  // Recorded pedal and wheel values are whole multiples of 1 / kInputSteps.
  static constexpr float kInputSteps = 1024;
  static engine::DriveInput quantised(engine::DriveInput d);

  // The input of a step (the last change at or before it; all at rest before the first).
  engine::VehicleController::StepInput at(uint32_t step) const;
  void add(uint32_t step, const engine::VehicleController::StepInput& input);
};

class ReplayRecorder : public engine::Behaviour {
  SPOTON_COMPONENT(ReplayRecorder, engine::Behaviour)
 public:
  // Set by the scene: the two panels that end a run.
  engine::Handle<engine::GameObject> completePanel, failedPanel;

  // The last attempt that ended on a panel, if any.
  static const std::optional<ReplayRecording>& last();
  static void clearLast();

  uint32_t stepsRecorded() const { return steps_; }
  bool finished() const { return finished_; }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  void hook(engine::VehicleController& v);
  void finish(bool failed);
  ReplayRecording rec_;
  engine::Handle<engine::VehicleController> vehicle_;
  uint32_t steps_ = 0;
  bool finished_ = false;
  bool switchOn_ = true;
};

class ReplayPlayer : public engine::Behaviour {
  SPOTON_COMPONENT(ReplayPlayer, engine::Behaviour)
 public:
  // The recording the next level scene replays; set by the replay button, taken by the scene.
  static std::optional<ReplayRecording>& pending();
  // Starts a replay of the last attempt: loads its scene (refused when there is none, or when
  // the saved mode, level or vehicle no longer match it, since loading another would need a
  // write to the store). Returns whether it started.
  static bool startLastReplay();

  ReplayRecording recording;
  int speed = 1;  // 1, 2 or 4
  // Set by the scene: the replay bar's texts.
  engine::Handle<engine::Text> statusLabel;

  uint32_t stepsPlayed() const { return steps_; }
  bool done() const { return done_; }
  // Where the vehicle ended against the recorded end, metres (valid once done).
  float endErrorMetres = 0;

  void SetSpeed1() { setSpeed(1); }
  void SetSpeed2() { setSpeed(2); }
  void SetSpeed4() { setSpeed(4); }
  void setSpeed(int s);
  void ReplayAgain();
  void ExitReplay();

  // Takes the pending recording; the scene builder adds the player last, once the vehicles
  // exist.
  void onCreate() override;
  void onUpdate() override;
  void onDestroy() override;

 private:
  engine::Handle<engine::VehicleController> vehicle_;
  uint32_t steps_ = 0;
  bool done_ = false;
};
