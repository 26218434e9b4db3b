#include "platform/vehicle/gearbox.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
constexpr float kTwoPi = 6.2831853f;
// Below this road speed the gearbox is back in first, whatever the shift timer says, so a
// vehicle braked to a stop from third pulls away in first.
constexpr float kStandstillMps = 1.0f;
// Share of the shift time during which the clutch is open and no force reaches the road.
constexpr float kTorqueCutShare = 0.3f;
// Top speed is approached softly: the force fades out over this last stretch below it.
constexpr float kTopSpeedFadeMps = 1.0f;
}  // namespace

void Gearbox::reset() {
  gear_ = 1;
  reverse_ = false;
  rpm_ = spec_->engine.idleRpm;
  sinceShiftSeconds_ = 10;
}

float Gearbox::ratio(int gear) const {
  const auto& g = spec_->gearbox;
  if (gear == kReverseGear) return g.reverseRatio;
  int i = std::clamp(gear, 1, static_cast<int>(g.forwardRatios.size())) - 1;
  return g.forwardRatios[static_cast<size_t>(i)];
}

float Gearbox::wheelRpm(float wheelSpeedMps, int gear) const {
  float wheelRevsPerMinute = std::abs(wheelSpeedMps) / (kTwoPi * spec_->tyres.radiusM) * 60.0f;
  return wheelRevsPerMinute * ratio(gear) * spec_->gearbox.finalDrive;
}

float Gearbox::revs() const {
  const auto& e = spec_->engine;
  return std::clamp((rpm_ - e.idleRpm) / (e.redlineRpm - e.idleRpm), 0.0f, 1.0f);
}

float Gearbox::update(float wheelSpeedMps, float throttle, bool reverse, float dtSeconds) {
  const auto& g = spec_->gearbox;
  const auto& e = spec_->engine;
  throttle = std::clamp(throttle, 0.0f, 1.0f);
  reverse_ = reverse;
  sinceShiftSeconds_ += dtSeconds;
  const float speed = std::abs(wheelSpeedMps);
  const int top = static_cast<int>(g.forwardRatios.size());

  if (reverse_ || speed < kStandstillMps) {
    gear_ = 1;
  } else if (sinceShiftSeconds_ >= g.shiftSeconds) {
    float now = wheelRpm(speed, gear_);
    if (now > g.upshiftRpm && gear_ < top) {
      ++gear_;
      sinceShiftSeconds_ = 0;
    } else if (now < g.downshiftRpm && gear_ > 1) {
      --gear_;
      sinceShiftSeconds_ = 0;
    }
  }

  const int current = gear();
  // The clutch slips while the wheels turn slower than the engine wants to: at a standstill
  // the revs rise with the throttle toward a launch point instead of stalling.
  float launchRpm = e.idleRpm + (g.upshiftRpm - e.idleRpm) * 0.35f * throttle;
  rpm_ = std::clamp(std::max(wheelRpm(speed, current), launchRpm), e.idleRpm, e.redlineRpm);

  if (throttle <= 0) return 0;
  if (sinceShiftSeconds_ < g.shiftSeconds * kTorqueCutShare) return 0;
  // Rev limiter: at the redline in top gear (or reverse) there is nothing more to give.
  if (wheelRpm(speed, current) >= e.redlineRpm) return 0;

  float torque = spec_->torqueAt(rpm_) * throttle;
  float force = torque * ratio(current) * g.finalDrive * g.efficiency / spec_->tyres.radiusM;

  // Top speed in the direction being driven; rolling the other way gets the full force.
  bool withDirection = reverse_ ? wheelSpeedMps <= 0 : wheelSpeedMps >= 0;
  if (withDirection) {
    float limit = (reverse_ ? spec_->reverseTopSpeedKmh : spec_->topSpeedKmh) / 3.6f;
    force *= std::clamp((limit - speed) / kTopSpeedFadeMps, 0.0f, 1.0f);
  }
  return reverse_ ? -force : force;
}

}  // namespace engine
