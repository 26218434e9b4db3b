// The pure parts of the vehicle: the automatic gearbox, the merging of input devices and the
// steering-method mapping.
#include <gtest/gtest.h>

#include <vector>

#include "platform/vehicle/drive_input.h"
#include "platform/vehicle/gearbox.h"
#include "platform/vehicle/steering_method.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_spec.h"

using namespace engine;

namespace {

// The fallback car: 5 gears 3.5 .. 0.87, final drive 3.9, wheels of 0.32 m, up at 4000 rpm,
// down at 1800 rpm, 0.3 s between shifts, top speed 120 km/h.
const VehicleSpec& car() {
  static const VehicleSpec s = fallbackVehicleSpec();
  return s;
}

// Runs the gearbox along a speed ramp and returns the distinct gears it passed through.
std::vector<int> gearsAlong(Gearbox& g, float fromKmh, float toKmh, float seconds, float throttle) {
  std::vector<int> seen;
  const float dt = 0.02f;
  for (float t = 0; t <= seconds; t += dt) {
    float kmh = fromKmh + (toKmh - fromKmh) * (t / seconds);
    g.update(kmh / 3.6f, throttle, false, dt);
    if (seen.empty() || seen.back() != g.gear()) seen.push_back(g.gear());
  }
  return seen;
}

TEST(Gearbox, ShiftsUpOneGearAtATimeAndBackDownWhenSlowing) {
  Gearbox g(car());
  g.reset();
  EXPECT_EQ(gearsAlong(g, 0, 120, 20, 1), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(gearsAlong(g, 120, 0, 20, 0), (std::vector<int>{5, 4, 3, 2, 1}));
}

TEST(Gearbox, HoldsItsGearAtASteadySpeedBetweenTheShiftPoints) {
  Gearbox g(car());
  g.reset();
  gearsAlong(g, 0, 50, 5, 1);
  const int gear = g.gear();
  // Cruising at 50 km/h for half a minute: no hunting between gears.
  EXPECT_EQ(gearsAlong(g, 50, 50, 30, 0.3f), std::vector<int>{gear});
}

TEST(Gearbox, StoppingPutsItBackInFirstAtOnce) {
  Gearbox g(car());
  g.reset();
  gearsAlong(g, 0, 90, 10, 1);
  ASSERT_GE(g.gear(), 3);
  g.update(0, 0, false, 0.02f);
  EXPECT_EQ(g.gear(), 1);
}

TEST(Gearbox, ReverseReadsAsReverseGearAndDrivesBackwards) {
  Gearbox g(car());
  g.reset();
  float force = 0;
  for (int i = 0; i < 50; ++i) force = g.update(-1.0f, 1, true, 0.02f);
  EXPECT_EQ(g.gear(), kReverseGear);
  EXPECT_LT(force, 0);
  // At the reverse top speed the force is gone; rolling forward it still pushes backwards.
  EXPECT_EQ(g.update(-car().reverseTopSpeedKmh / 3.6f, 1, true, 0.02f), 0);
  EXPECT_LT(g.update(2.0f, 1, true, 0.02f), 0);
}

TEST(Gearbox, NoForceWithoutThrottleOrAboveTopSpeed) {
  Gearbox g(car());
  g.reset();
  EXPECT_EQ(g.update(10, 0, false, 0.02f), 0);
  gearsAlong(g, 0, 119, 15, 1);
  EXPECT_GT(g.update(119 / 3.6f, 1, false, 0.5f), 0);
  EXPECT_EQ(g.update(121 / 3.6f, 1, false, 0.5f), 0);
  EXPECT_GT(g.revs(), 0.0f);
  EXPECT_LE(g.revs(), 1.0f);
}

// ---- input devices ---------------------------------------------------------------------------

DriveInput throttle(float t) {
  DriveInput d;
  d.throttle = t;
  return d;
}

TEST(DriveInputMixer, LastDeviceUsedWins) {
  DriveInputMixer m;
  EXPECT_EQ(m.active(), DriveDevice::None);
  EXPECT_EQ(m.current(), DriveInput{});

  m.offer(DriveDevice::Keyboard, throttle(1));
  m.offer(DriveDevice::OnScreen, {});
  EXPECT_EQ(m.active(), DriveDevice::Keyboard);
  EXPECT_EQ(m.current().throttle, 1);

  // The keyboard stays held; the touch brake is a new use and takes over.
  DriveInput brake;
  brake.brake = 1;
  m.offer(DriveDevice::Keyboard, throttle(1));
  m.offer(DriveDevice::OnScreen, brake);
  EXPECT_EQ(m.active(), DriveDevice::OnScreen);
  EXPECT_EQ(m.current().throttle, 0);
  EXPECT_EQ(m.current().brake, 1);

  // Letting go leaves no input; a device still held does not take back over by itself.
  m.offer(DriveDevice::Keyboard, throttle(1));
  m.offer(DriveDevice::OnScreen, {});
  EXPECT_EQ(m.active(), DriveDevice::OnScreen);
  EXPECT_TRUE(m.current().atRest());
}

TEST(DriveInputMixer, SensorNoiseOnSteeringDoesNotStealTheVehicle) {
  DriveInputMixer m;
  m.offer(DriveDevice::Keyboard, throttle(1));
  DriveInput tilt;
  for (float s : {0.02f, -0.03f, 0.05f, 0.1f}) {
    tilt.steer = s;
    m.offer(DriveDevice::OnScreen, tilt);
    EXPECT_EQ(m.active(), DriveDevice::Keyboard) << s;
  }
  tilt.steer = 0.5f;
  m.offer(DriveDevice::OnScreen, tilt);
  EXPECT_EQ(m.active(), DriveDevice::OnScreen);
}

TEST(DriveInputMixer, AnAutomationDriveTakesOverEvenWhenUnchanged) {
  DriveInputMixer m;
  m.offer(DriveDevice::Automation, throttle(0.5f), true);
  m.offer(DriveDevice::Keyboard, throttle(1));
  EXPECT_EQ(m.active(), DriveDevice::Keyboard);
  m.offer(DriveDevice::Automation, throttle(0.5f), true);
  EXPECT_EQ(m.active(), DriveDevice::Automation);
  EXPECT_EQ(m.current().throttle, 0.5f);
}

TEST(DriveInput, OutOfRangeValuesAreClamped) {
  DriveInput d;
  d.throttle = 3;
  d.brake = -1;
  d.steer = -7;
  DriveInput c = d.clamped();
  EXPECT_EQ(c.throttle, 1);
  EXPECT_EQ(c.brake, 0);
  EXPECT_EQ(c.steer, -1);
}

TEST(SteeringMethod, ControllSetsTheTwoSteeringFlags) {
  struct Case {
    int controll;
    bool applied, wheel, tilt;
  };
  const Case cases[] = {
      {1, true, true, false}, {2, true, false, false}, {3, true, false, true}, {0, false, true, true}, {7, false, true, true},
  };
  for (const Case& c : cases) {
    VehicleController v;
    // Values other than 1..3 leave whatever was there.
    v.steeringWheelControl = v.accelerometerSteering = true;
    EXPECT_EQ(applySteeringMethod(v, c.controll), c.applied) << c.controll;
    EXPECT_EQ(v.steeringWheelControl, c.wheel) << c.controll;
    EXPECT_EQ(v.accelerometerSteering, c.tilt) << c.controll;
  }
}

}  // namespace
