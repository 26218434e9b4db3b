#pragma once
// The dynamic resolution scale of the 3D scene: fed each drawn frame's cost, it lowers the
// scale while frames take longer than the goal and raises it again when there is room, in
// small steps so the picture does not pump. Pixel work goes with the square of the scale.
// No GL here: the renderer owns one and tests drive it with made-up costs.
#include <algorithm>
#include <cmath>

namespace engine {

class SceneScaleController {
 public:
  static constexpr float kMinFloor = 0.25f;

  void setGoalMs(float ms) { goalMs_ = std::isfinite(ms) ? std::clamp(ms, 1.0f, 1000.0f) : 1000.0f / 60; }
  float goalMs() const { return goalMs_; }
  void setFloor(float f) {
    floor_ = std::isfinite(f) ? std::clamp(f, kMinFloor, 1.0f) : 1.0f;
    scale_ = std::max(scale_, floor_);
  }
  float floor() const { return floor_; }
  float scale() const { return scale_; }
  // Back to full resolution (the controller was off for a while, or the window changed).
  void reset() {
    scale_ = 1;
    average_ = 0;
    count_ = 0;
  }

  // One drawn frame took `ms` (at the current scale).
  void addFrame(float ms) {
    if (!std::isfinite(ms) || ms < 0) return;
    average_ = average_ <= 0 ? ms : average_ * 0.8f + ms * 0.2f;
    if (++count_ < kFramesPerStep) return;
    count_ = 0;
    float next = scale_;
    if (average_ > goalMs_ * 0.97f) {
      // Aim a little under the goal; cost is about proportional to the pixel count.
      next = scale_ * std::clamp(std::sqrt(goalMs_ * 0.9f / average_), 0.8f, 0.96f);
    } else if (average_ < goalMs_ * 0.7f) {
      next = scale_ * 1.05f;
    }
    next = std::clamp(std::round(next * 64) / 64, floor_, 1.0f);
    if (next != scale_) {
      scale_ = next;
      average_ = 0;  // judge the new scale on its own frames
    }
  }

 private:
  static constexpr int kFramesPerStep = 6;
  float goalMs_ = 1000.0f / 60;
  float floor_ = 0.5f;
  float scale_ = 1;
  float average_ = 0;
  int count_ = 0;
};

}  // namespace engine
