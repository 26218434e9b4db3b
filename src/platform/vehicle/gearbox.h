#pragma once
// The automatic gearbox and engine revs of a vehicle: picks the forward gear from the revs,
// turns throttle into a drive force at the wheels, and gives the revs to the engine sound.
//
// Gears as the readout shows them: 1..N forward, kReverseGear while driving backwards.
// Plain maths on a VehicleSpec; no physics, so it is tested on its own.
#include "platform/vehicle/vehicle_spec.h"

namespace engine {

inline constexpr int kReverseGear = -1;

class Gearbox {
 public:
  explicit Gearbox(const VehicleSpec& spec) : spec_(&spec) {}

  // Back to first gear at idle (a fresh run).
  void reset();

  // One step. `wheelSpeedMps` is the road speed of the driven wheels (signed, forward
  // positive); `throttle` 0..1; `reverse` selects the reverse gear. Returns the drive force
  // at the road for all driven wheels together, in newtons, signed (negative drives backwards).
  // No force above the top speed of the direction driven (forward or reverse), and none in the
  // moment of a shift.
  float update(float wheelSpeedMps, float throttle, bool reverse, float dtSeconds);

  // 1..N forward, kReverseGear in reverse.
  int gear() const { return reverse_ ? kReverseGear : gear_; }
  int forwardGear() const { return gear_; }
  float engineRpm() const { return rpm_; }
  // Revs as a share of the range idle..redline, 0..1 (what the engine sound follows).
  float revs() const;

  // Revs the engine would turn at this road speed in this forward gear (or reverse), before
  // the idle floor; used by update and by tests.
  float wheelRpm(float wheelSpeedMps, int gear) const;

 private:
  float ratio(int gear) const;
  const VehicleSpec* spec_;
  int gear_ = 1;
  bool reverse_ = false;
  float rpm_ = 0;
  float sinceShiftSeconds_ = 10;
};

}  // namespace engine
