#pragma once
// The game clock. Wall-clock input comes from Engine::step, so tests and the automation
// interface step time exactly. "Scaled" values stand still at time scale 0; "unscaled" ones
// always run.
#include <cstdint>

namespace engine {

struct TimeState {
  double timeSeconds = 0;          // scaled time since start
  double unscaledTimeSeconds = 0;  // real time since start
  float deltaSeconds = 0;          // scaled delta of the current frame
  float unscaledDeltaSeconds = 0;
  float timeScale = 1;
  uint64_t frameCount = 0;
  // Fixed steps still allowed before the physics holds, whatever time passes; negative: no
  // limit. Lets a playback end on an exact step when a long frame would run past it.
  int64_t fixedStepsAllowed = -1;
  static constexpr float kFixedStepSeconds = 0.02f;  // 50 Hz physics
};

class Time {
 public:
  static double time();
  static double unscaledTime();
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  // Negative values (and NaN) are treated as 0.
  static void setTimeScale(float scale);
  static uint64_t frameCount();
  // At most `steps` more fixed steps run (they hold once it is used up, the scaled clock going
  // on); a negative value lifts the limit.
  static void limitFixedSteps(int64_t steps);
  static float fixedDeltaTime() { return TimeState::kFixedStepSeconds; }
};

}  // namespace engine
