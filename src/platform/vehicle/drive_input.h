#pragma once
// What the driver asks of the vehicle, and how the readings of several devices are merged:
// the last device used wins. A device counts as used in the frame its reading moves away
// from what it read before and is not at rest; from then on its reading is the one that
// drives, until another device is used. Releasing every control of the winning device leaves
// the vehicle without input (it does not fall back to a device that is still held).
#include <array>

namespace engine {

enum class DriveDevice { None, Keyboard, Gamepad, OnScreen, Automation };
inline constexpr int kDriveDeviceCount = 5;

const char* driveDeviceName(DriveDevice device);

struct DriveInput {
  float throttle = 0;  // 0..1
  float brake = 0;     // 0..1
  float steer = 0;     // -1 full left .. +1 full right
  bool handbrake = false;
  // Keyboard and gamepad habit: the brake pedal drives backwards once the vehicle has stopped.
  // The on-screen pedals and the automation `drive` command follow the reverse flag instead.
  bool brakeReverses = false;

  // Clamps every value into its range.
  DriveInput clamped() const;
  bool atRest() const;
  bool operator==(const DriveInput&) const = default;
};

class DriveInputMixer {
 public:
  // This frame's reading of one device. `usedNow` forces the device to take over even when its
  // reading did not change (the automation `drive` command, which is an act of use by itself).
  void offer(DriveDevice device, const DriveInput& reading, bool usedNow = false);
  DriveDevice active() const { return active_; }
  // The winning device's last reading (all at rest when no device has been used yet).
  DriveInput current() const;
  void reset();

 private:
  // Steering read off an accelerometer wanders by itself; it has to move this far before the
  // tilt counts as a use of the device.
  static constexpr float kSteerUseThreshold = 0.2f;
  std::array<DriveInput, kDriveDeviceCount> last_{};
  std::array<float, kDriveDeviceCount> steerAtLastUse_{};
  DriveDevice active_ = DriveDevice::None;
};

}  // namespace engine
