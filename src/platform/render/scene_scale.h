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
    count_ = 0;
    fullCostMs_ = 0;
    hold_ = 0;
    noGain_ = 0;
    leftCostMs_ = 0;
  }

  // One drawn frame took `ms` (at the current scale). Every kFramesPerStep frames the median
  // of them decides (one hitch, a load or a slow first frame, does not move the scale).
  void addFrame(float ms) {
    if (!std::isfinite(ms) || ms < 0) return;
    window_[count_++] = ms;
    if (count_ < kFramesPerStep) return;
    count_ = 0;
    std::sort(window_, window_ + kFramesPerStep);
    const float typical = (window_[kFramesPerStep / 2 - 1] + window_[kFramesPerStep / 2]) * 0.5f;
    if (scale_ >= 1.0f) fullCostMs_ = typical;
    if (hold_ > 0) {
      // Full resolution proving clearly dearer than the smaller scene it replaced: the verdict
      // that sent it back was noise (the full cost it compared with was taken in a quieter
      // moment), so the smaller scale returns at once.
      if (leftCostMs_ > 0 && scale_ >= 1.0f && typical > leftCostMs_ * 1.1f) {
        scale_ = leftScale_;
        hold_ = 0;
        leftCostMs_ = 0;
        return;
      }
      --hold_;
      return;
    }
    // A smaller scene that costs no less than the full one (the frame's time goes elsewhere:
    // the UI, the game, the stretch onto the window) is only worse to look at: back to full
    // resolution, and no new try for a while.
    // Two such steps in a row, so one noisy step does not decide.
    if (scale_ < 1.0f && fullCostMs_ > 0 && typical >= fullCostMs_) {
      if (++noGain_ >= 2) {
        leftScale_ = scale_;
        leftCostMs_ = typical;
        scale_ = 1;
        hold_ = kHoldSteps;
        noGain_ = 0;
        return;
      }
    } else {
      noGain_ = 0;
    }
    float next = scale_;
    if (typical > goalMs_ * 0.97f) {
      // Aim a little under the goal; cost is about proportional to the pixel count.
      next = scale_ * std::clamp(std::sqrt(goalMs_ * 0.9f / typical), 0.8f, 0.96f);
    } else if (typical < goalMs_ * 0.7f) {
      next = scale_ * 1.05f;
    }
    scale_ = std::clamp(std::round(next * 64) / 64, floor_, 1.0f);
  }

 private:
  static constexpr int kFramesPerStep = 6;
  static constexpr int kHoldSteps = 20;  // about two seconds at 60 frames a second
  float goalMs_ = 1000.0f / 60;
  float floor_ = 0.5f;
  float scale_ = 1;
  float window_[kFramesPerStep] = {};
  int count_ = 0;
  float fullCostMs_ = 0;  // the typical frame at full resolution, last seen
  int hold_ = 0;          // steps to stay at full resolution after scaling did not help
  int noGain_ = 0;        // steps in a row at a smaller scale that were no cheaper
  float leftScale_ = 1;   // the smaller scale last given up for full resolution,
  float leftCostMs_ = 0;  // and its typical frame then (0: none)
};

}  // namespace engine
