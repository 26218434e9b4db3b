/*
 * Cleans each device's reading and decides which device drives. offer() stores the reading and
 * compares it with the previous one to detect use, and current() returns what the winner last
 * reported.
 */
#include "platform/vehicle/drive_input.h"

#include <algorithm>
#include <cmath>

namespace engine {

const char* driveDeviceName(DriveDevice device) {
  switch (device) {
    case DriveDevice::None: return "none";
    case DriveDevice::Keyboard: return "keyboard";
    case DriveDevice::Gamepad: return "gamepad";
    case DriveDevice::OnScreen: return "on-screen";
    case DriveDevice::Automation: return "automation";
  }
  return "none";
}

DriveInput DriveInput::clamped() const {
  DriveInput d = *this;
  // The finite check comes first because std::clamp would let a NaN through; infinities also
  // become 0 rather than full input.
  auto fix = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; };
  d.throttle = fix(throttle, 0, 1);
  d.brake = fix(brake, 0, 1);
  d.steer = fix(steer, -1, 1);
  return d;
}

bool DriveInput::atRest() const { return throttle == 0 && brake == 0 && steer == 0 && !handbrake; }

void DriveInputMixer::offer(DriveDevice device, const DriveInput& reading, bool usedNow) {
  const auto i = static_cast<size_t>(device);
  if (device == DriveDevice::None || i >= last_.size()) return;
  const DriveInput r = reading.clamped();
  const DriveInput& before = last_[i];
  // Pedals and buttons count as soon as they change; steering only once it has moved by a
  // clear amount, so that sensor noise does not steal the vehicle from another device.
  bool pedalsMoved = r.throttle != before.throttle || r.brake != before.brake || r.handbrake != before.handbrake;
  // Measured from the steering at the device's last use, not from the previous frame, so slow
  // turning adds up: steps of 0.06 from 0 count on the fourth, at 0.24. Reaching exact centre or
  // full lock counts at once.
  bool steered = std::abs(r.steer - steerAtLastUse_[i]) >= kSteerUseThreshold ||
                 (r.steer != before.steer && (r.steer == 0 || std::abs(r.steer) == 1));
  bool used = usedNow || (!r.atRest() && (pedalsMoved || steered));
  // Stored even when it isn't a use, so that letting go of the winning device's controls still
  // reaches current().
  last_[i] = r;
  if (used) {
    active_ = device;
    steerAtLastUse_[i] = r.steer;
  }
}

DriveInput DriveInputMixer::current() const {
  if (active_ == DriveDevice::None) return {};
  return last_[static_cast<size_t>(active_)];
}

void DriveInputMixer::reset() {
  last_ = {};
  steerAtLastUse_ = {};
  active_ = DriveDevice::None;
}

}  // namespace engine
