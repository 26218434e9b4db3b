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
  static float fixedDeltaTime() { return TimeState::kFixedStepSeconds; }
};

}  // namespace engine
