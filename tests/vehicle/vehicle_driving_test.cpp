// The vehicles on the ground, through whole engine frames: standing, holding on a slope,
// stopping, turning, reversing, shifting, counting distance, and meeting triggers and walls.
#include <cmath>
#include <cstdio>
#include <vector>

#include "vehicle_scene.h"

using namespace vehicle_test;

namespace {

constexpr int kVehicleCount = 6;

// How far the springs of a vehicle sink under its weight at rest: the mean over the wheels of
// the load each carries (shared out by the centre of mass between the axles) over its rate.
float restSinkMetres(const VehicleSpec& s) {
  float frontZ = -1e9f, rearZ = 1e9f;
  for (const auto& w : s.wheels) {
    frontZ = std::max(frontZ, w.positionM.z);
    rearZ = std::min(rearZ, w.positionM.z);
  }
  int front = 0, rear = 0;
  for (const auto& w : s.wheels) (w.positionM.z == frontZ ? front : rear)++;
  float frontShare = (s.centreOfMassM.z - rearZ) / (frontZ - rearZ);
  float weight = s.massKg * 9.81f;
  float sink = (front * (weight * frontShare / front) + rear * (weight * (1 - frontShare) / rear)) /
               s.suspension.stiffnessNPerM;
  return sink / static_cast<float>(s.wheels.size());
}

class VehicleDriving : public VehicleTest {
 protected:
  // Brings the vehicle up to `kmh` with full throttle; returns false if it never gets there.
  bool speedUpTo(VehicleController& v, float kmh, float limitSeconds = 30) {
    drive(1);
    until([&] { return v.speedKmh() >= kmh; }, limitSeconds);
    return v.speedKmh() >= kmh;
  }

  // Drives a full circle at parking speed with the wheel at full lock and returns the diameter
  // of the path of the vehicle's centre.
  float turningCircle(VehicleController& v, float steer = 1, float kmh = 8) {
    speedUpTo(v, kmh);
    float turned = 0, prevYaw = yaw(v);
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    float t = 0;
    while (std::abs(turned) < 450 && t < 120) {
      drive(v.speedKmh() < kmh - 1 ? 0.4f : 0.0f, 0, steer);
      eng.step(kDt);
      t += kDt;
      float y = yaw(v), d = y - prevYaw;
      d -= 360.0f * std::round(d / 360.0f);
      turned += d;
      prevYaw = y;
      if (std::abs(turned) >= 90) {
        Vec3 p = pos(v);
        lo = glm::min(lo, Vec2(p.x, p.z));
        hi = glm::max(hi, Vec2(p.x, p.z));
      }
    }
    return std::abs(turned) >= 450 ? 0.5f * ((hi.x - lo.x) + (hi.y - lo.y)) : -1;
  }

  // Metres the vehicle travels from `kmh` with the brake pressed fully, until it stands.
  float stoppingDistance(VehicleController& v, float kmh) {
    if (!speedUpTo(v, kmh)) return -1;
    Vec3 start = pos(v);
    drive(0, 1);
    until([&] { return v.speedKmh() < 0.2f; }, 20);
    return glm::length(pos(v) - start);
  }
};

// ---- standing -----------------------------------------------------------------------------------

TEST_F(VehicleDriving, EveryVehicleRestsOnItsSpringsWithoutJitter) {
  ground();
  std::vector<VehicleController*> vs;
  for (int i = 0; i < kVehicleCount; ++i) vs.push_back(&vehicle(i, {i * 20.0f, 0, 0}));
  seconds(3);
  std::vector<Vec3> settled;
  for (auto* v : vs) settled.push_back(pos(*v));
  float worst = 0;
  seconds(2, [&] {
    for (size_t i = 0; i < vs.size(); ++i) worst = std::max(worst, glm::length(pos(*vs[i]) - settled[i]));
  });
  for (size_t i = 0; i < vs.size(); ++i) {
    const VehicleSpec& s = vs[i]->vehicleSpec();
    SCOPED_TRACE(s.name);
    // The origin sits below the ground line by the springs' sink; the body stays clear of
    // the ground and the wheels all touch.
    EXPECT_NEAR(settled[i].y, -restSinkMetres(s), 0.01f);
    EXPECT_GT(settled[i].y + s.bodyCentreM.y - s.bodySizeM.y / 2, 0.15f);
    EXPECT_EQ(vs[i]->wheelsOnGround(), static_cast<int>(s.wheels.size()));
    EXPECT_TRUE(vs[i]->isHolding());
    EXPECT_LT(vs[i]->speedKmh(), 0.01f);
  }
  EXPECT_LT(worst, 0.001f) << "a parked vehicle moved";
}

TEST_F(VehicleDriving, OnASixDegreeSlopeOnlyTheBrakesHoldIt) {
  // How far the vehicle moves along its length (+ forwards) in 10 s once it has stood 2 s.
  struct Case {
    const char* what;
    float yawDeg;
    bool engineOn;
    float brake;
    bool handbrake;
    int rolls;  // 0 stands, -1 rolls backwards, +1 forwards
  };
  const Case cases[] = {
      {"facing uphill, engine off", 0, false, 0, false, 0},
      {"facing uphill, on the handbrake", 0, true, 0, true, 0},
      {"facing uphill, on the brake pedal", 0, true, 1, false, 0},
      {"facing downhill, on the handbrake", 180, true, 0, true, 0},
      {"across the slope, no pedal", 90, true, 0, false, 0},
      {"facing uphill, no pedal", 0, true, 0, false, -1},
      {"facing downhill, no pedal", 180, true, 0, false, 1},
  };
  for (int idx : {0, 1, 2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", vehicle " + std::to_string(idx));
      freshEngine();
      ground(6);
      // On the slope, tilted with it (the ground rises toward +z).
      Quat tilt = math::angleAxis(-6, math::kRight);
      VehicleController& v = vehicle(idx, {0, 0, 0}, c.yawDeg, c.engineOn);
      v.transform().setRotation(tilt * math::fromEuler({0, c.yawDeg, 0}));
      drive(0, c.brake, 0, c.handbrake);
      // Settling on the springs, held: the engine starts once the vehicle stands.
      v.canControl = false;
      seconds(2);
      v.canControl = c.engineOn;
      Vec3 settled = pos(v);
      const Vec3 fwd = v.transform().rotation() * Vec3(0, 0, 1);
      seconds(10);
      const float moved = glm::dot(pos(v) - settled, fwd);
      if (c.rolls == 0) EXPECT_LT(glm::length(pos(v) - settled), 0.01f);
      else EXPECT_GT(moved * static_cast<float>(c.rolls), 2.0f) << "moved " << moved << " m";
    }
  }
}

TEST_F(VehicleDriving, TheKeyboardBrakeThatStopsItOnASlopeKeepsItStopped) {
  // Driven up a 6 degree slope and stopped with S held: it stands; a fresh press of S at a
  // standstill backs down, as on the level.
  for (int idx : {0, 1, 2}) {
    SCOPED_TRACE(idx);
    freshEngine();
    ground(6);
    VehicleController& v = vehicle(idx, {0, 0, 0}, 0, false);
    v.transform().setRotation(math::angleAxis(-6, math::kRight));
    seconds(1);
    v.canControl = true;
    InputSystem& keys = world::system<InputSystem>();
    keys.queueKey("W", true);
    until([&] { return v.forwardSpeedKmh() > 8; }, 20);
    keys.queueKey("W", false);
    keys.queueKey("S", true);
    until([&] { return v.speedKmh() < 0.1f; }, 20);
    const Vec3 stopped = pos(v);
    seconds(3);
    EXPECT_LT(glm::length(pos(v) - stopped), 0.02f) << "the held brake keeps it";
    EXPECT_NE(v.currentGear(), kReverseGear);
    keys.queueKey("S", false);
    eng.step(kDt);
    keys.queueKey("S", true);
    seconds(2);
    EXPECT_LT(v.forwardSpeedKmh(), -1.0f) << "a fresh press reverses";
    keys.queueKey("S", false);
  }
}

TEST_F(VehicleDriving, NothingMovesWithoutCanControl) {
  ground();
  VehicleController& v = vehicle(0, {}, 0, /*started=*/false);
  seconds(1);
  Vec3 start = pos(v);
  drive(1, 0, 1);
  seconds(3);
  EXPECT_LT(glm::length(pos(v) - start), 0.01f);
  v.canControl = true;
  seconds(2);
  EXPECT_GT(glm::length(pos(v) - start), 2.0f);
}

TEST_F(VehicleDriving, SurvivesBeingActivatedLateFrozenAndDestroyed) {
  ground();
  VehicleController& v = vehicle(2, {0, 0, 0});
  GameObject& o = v.gameObject();
  // As a level scene holds its vehicles: inactive until the chosen one is switched on.
  o.setActive(false);
  seconds(1);
  o.setActive(true);
  seconds(1);
  EXPECT_EQ(v.wheelsOnGround(), 4);
  drive(1);
  seconds(2);
  EXPECT_GT(v.speedKmh(), 5);

  // Made kinematic (an obstacle's collision limit): it freezes where it is.
  Rigidbody* rb = o.getComponent<Rigidbody>();
  rb->setKinematic(true);
  seconds(kDt);
  const Vec3 frozen = pos(v);
  seconds(2);
  EXPECT_EQ(pos(v), frozen);
  rb->setKinematic(false);
  seconds(2);
  EXPECT_GT(glm::length(pos(v) - frozen), 1.0f);

  // Removed mid-drive (a crash zone destroys the vehicle): the world goes on.
  destroy(o);
  seconds(1);
  EXPECT_EQ(engine::world::findObjectOfType<VehicleController>(), nullptr);
}

// ---- stopping and turning -------------------------------------------------------------------------

TEST_F(VehicleDriving, StoppingDistanceFromThirtyKmh) {
  for (int i = 0; i < kVehicleCount; ++i) {
    freshEngine();
    ground();
    VehicleController& v = vehicle(i);
    seconds(1);
    float d = stoppingDistance(v, 30);
    SCOPED_TRACE(v.vehicleSpec().name);
    std::printf("[ figures  ] %-10s stops from 30 km/h in %.2f m\n", v.vehicleSpec().name.c_str(), d);
    // Firm brakes: 0.5 to 1 g of deceleration, so 3.5 to 7.5 m, and it then stays put
    // (once the body has rocked back from its nose-dive).
    EXPECT_GT(d, 3.5f);
    EXPECT_LT(d, 7.5f);
    seconds(1);
    Vec3 stopped = pos(v);
    seconds(3);
    EXPECT_LT(glm::length(pos(v) - stopped), 0.01f);
  }
}

TEST_F(VehicleDriving, TurningCircleOfEachVehicle) {
  struct Band {
    float minM, maxM;
  };
  // Diameter of the path of the vehicle's centre at full lock and parking speed.
  const Band bands[kVehicleCount] = {{6, 10}, {13, 22}, {11, 20}, {6, 11}, {7, 12}, {6, 11}};
  float car = 0;
  for (int i = 0; i < kVehicleCount; ++i) {
    freshEngine();
    ground();
    VehicleController& v = vehicle(i);
    seconds(1);
    float right = turningCircle(v, 1);
    SCOPED_TRACE(v.vehicleSpec().name);
    std::printf("[ figures  ] %-10s turning circle %.2f m\n", v.vehicleSpec().name.c_str(), right);
    EXPECT_GE(right, bands[i].minM);
    EXPECT_LE(right, bands[i].maxM);
    if (i == 0) car = right;
    if (i == 1 || i == 2) {
      EXPECT_GT(right, 1.4f * car) << "the bus and the truck turn wide";
    }
  }
}

TEST_F(VehicleDriving, SteeringIsSymmetricAndLessAtSpeed) {
  ground();
  VehicleController& v = vehicle(0);
  seconds(1);
  float right = turningCircle(v, 1);
  float left = turningCircle(v, -1);
  EXPECT_NEAR(left, right, 0.05f * right);
  // Full wheel at 60 km/h turns the road wheels far less than at parking speed.
  speedUpTo(v, 60);
  drive(1, 0, 1);
  seconds(0.5f);
  EXPECT_LT(v.steerAngleDeg(), 0.6f * v.vehicleSpec().steering.lockDeg);
  EXPECT_GT(v.steerAngleDeg(), v.vehicleSpec().steering.lockAtTopSpeedDeg);
}

// ---- gears and direction ---------------------------------------------------------------------------

TEST_F(VehicleDriving, GearReadoutClimbsOneAtATimeUnderFullThrottle) {
  ground();
  VehicleController& v = vehicle(0);
  seconds(1);
  EXPECT_EQ(v.currentGear(), 1);
  std::vector<int> seen{v.currentGear()};
  drive(1);
  seconds(16, [&] {
    if (seen.back() != v.currentGear()) seen.push_back(v.currentGear());
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_GT(v.speedKmh(), 100);
}

TEST_F(VehicleDriving, ReverseFlagDrivesBackwardsInReverseGear) {
  ground();
  VehicleController& v = vehicle(0);
  seconds(1);
  VehicleController::reverseGear = true;
  drive(1);
  seconds(3);
  EXPECT_EQ(v.currentGear(), kReverseGear);
  EXPECT_LT(pos(v).z, -2.0f);
  EXPECT_LT(v.forwardSpeedKmh(), -5);
  EXPECT_GE(v.forwardSpeedKmh(), -v.vehicleSpec().reverseTopSpeedKmh - 1);
  // Back to forward while rolling backwards: it brakes, then pulls away forward.
  VehicleController::reverseGear = false;
  float z = pos(v).z;
  seconds(4);
  EXPECT_GT(pos(v).z, z);
  EXPECT_GE(v.currentGear(), 1);
}

TEST_F(VehicleDriving, KeyboardBrakeReversesOnceStopped) {
  ground();
  VehicleController& v = vehicle(0);
  seconds(1);
  auto& input = engine::world::system<InputSystem>();
  input.queueKey("W", true);
  seconds(2);
  input.queueKey("W", false);
  input.queueKey("S", true);
  // First it brakes to a stop...
  until([&] { return v.forwardSpeedKmh() < 5; }, 5);
  EXPECT_GT(v.currentGear(), 0);
  EXPECT_GT(v.forwardSpeedKmh(), 0);
  // ...then, with S still held, it backs up.
  seconds(3);
  EXPECT_EQ(v.currentGear(), kReverseGear);
  EXPECT_LT(v.forwardSpeedKmh(), -3);
  EXPECT_EQ(v.activeDevice(), DriveDevice::Keyboard);
}

TEST_F(VehicleDriving, TheLaterOfTheTwoPedalKeysWins) {
  // Keys roll over: a player backing up with S presses W before letting go of S, or brakes
  // with S while still on W. The key pressed last drives, as if the other were up.
  for (int idx : {0, 1, 2}) {
    SCOPED_TRACE(idx);
    // Backed up with S, then W: forward as fast with S still held as with it released.
    float kmh[2];
    for (bool keepS : {false, true}) {
      freshEngine();
      ground();
      VehicleController& v = vehicle(idx);
      seconds(1);
      InputSystem& keys = world::system<InputSystem>();
      keys.queueKey("S", true);
      seconds(2);
      ASSERT_LT(v.forwardSpeedKmh(), -2);
      if (!keepS) keys.queueKey("S", false);
      keys.queueKey("W", true);
      seconds(3);
      kmh[keepS] = v.forwardSpeedKmh();
    }
    EXPECT_GT(kmh[0], 8);
    EXPECT_GT(kmh[1], kmh[0] - 1) << "S still held after the reverse";

    // Driving on W, then S with W still held: it brakes to a stop, then backs up.
    freshEngine();
    ground();
    VehicleController& v = vehicle(idx);
    seconds(1);
    InputSystem& keys = world::system<InputSystem>();
    keys.queueKey("W", true);
    until([&] { return v.forwardSpeedKmh() > 15; }, 20);
    keys.queueKey("S", true);
    EXPECT_LT(until([&] { return v.forwardSpeedKmh() < 0.5f; }, 10), 4.0f);
    seconds(3);
    EXPECT_LT(v.forwardSpeedKmh(), -2);
    // Letting go of S hands the vehicle back to the W still held.
    keys.queueKey("S", false);
    seconds(4);
    EXPECT_GT(v.forwardSpeedKmh(), 2);
  }
}

TEST_F(VehicleDriving, HandbrakeStopsTheCar) {
  ground();
  VehicleController& v = vehicle(0);
  seconds(1);
  speedUpTo(v, 30);
  drive(0, 0, 0, true);
  float t = until([&] { return v.speedKmh() < 0.2f; }, 20);
  EXPECT_LT(t, 6.0f);
  EXPECT_GT(t, 0.5f);
}

// ---- odometer -------------------------------------------------------------------------------------

TEST_F(VehicleDriving, OdometerMatchesThePathDriven) {
  ground();
  VehicleController& v = vehicle(0);
  seconds(1);
  EXPECT_EQ(v.distanceTravelled(), 0);
  float path = 0;
  Vec3 last = pos(v);
  auto track = [&] {
    Vec3 p = pos(v);
    path += glm::length(Vec2(p.x - last.x, p.z - last.z));
    last = p;
  };
  // Forward, a bend, a stop, and back up a little: backing counts too.
  drive(0.6f);
  seconds(4, track);
  drive(0.3f, 0, 0.6f);
  seconds(4, track);
  drive(0, 1);
  seconds(3, track);
  VehicleController::reverseGear = true;
  drive(0.5f);
  seconds(3, track);
  drive(0, 1);
  seconds(2, track);
  ASSERT_GT(path, 20);
  EXPECT_NEAR(v.distanceTravelled(), path, 0.01f * path);
  // Standing still adds nothing.
  float before = v.distanceTravelled();
  seconds(3);
  EXPECT_EQ(v.distanceTravelled(), before);
}

// ---- triggers and obstacles --------------------------------------------------------------------

class TriggerCounter : public Behaviour {
  SPOTON_COMPONENT(TriggerCounter, Behaviour)
 public:
  int entries = 0;
  std::string lastTag;
  void onTriggerEnter(Collider& other) override {
    ++entries;
    lastTag = other.bodyObject().tag();
  }
};
void TriggerCounter::reflect(Reflector<TriggerCounter>&) {}

TEST_F(VehicleDriving, ParkingTriggerOnTheRoadFiresOnceAndDoesNotLiftTheWheels) {
  ground();
  // A flat parking volume lying on the road, as a parking spot's trigger does.
  GameObject& spot = box("Spot", {0, 0.5f, 15}, {4, 1, 6}, /*trigger=*/true);
  auto& counter = spot.addComponent<TriggerCounter>();
  VehicleController& v = vehicle(0);
  seconds(1);
  const float restY = pos(v).y;
  drive(0.3f);
  float highest = restY;
  int fewestWheels = 4;
  seconds(8, [&] {
    highest = std::max(highest, pos(v).y);
    fewestWheels = std::min(fewestWheels, v.wheelsOnGround());
  });
  ASSERT_GT(pos(v).z, 25) << "drove through the spot";
  EXPECT_EQ(counter.entries, 1);
  EXPECT_EQ(counter.lastTag, "Player");
  EXPECT_LT(highest - restY, 0.02f);
  EXPECT_EQ(fewestWheels, 4);
}

TEST_F(VehicleDriving, ObstaclesAreNotPassedThrough) {
  struct Case {
    const char* what;
    int vehicle;
    float kmh;
    float thickness, height;
  };
  const Case cases[] = {
      {"car into a wall at 40 km/h", 0, 40, 0.3f, 4},
      {"car into a thin board at 40 km/h", 0, 40, 0.05f, 4},
      {"car into a low thin barrier at top speed", 0, 118, 0.05f, 1},
      {"sports car into a thin board at 195 km/h", 5, 195, 0.05f, 4},
      {"bus into a wall at 40 km/h", 1, 40, 0.3f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshEngine();
    ground();
    const float wallZ = 300;
    box("Wall", {0, c.height / 2, wallZ + c.thickness / 2}, {20, c.height, c.thickness});
    VehicleController& v = vehicle(c.vehicle, {0, 0, -500});
    seconds(1);
    ASSERT_TRUE(speedUpTo(v, c.kmh, 90));
    const float front = v.vehicleSpec().bodySizeM.z / 2 + v.vehicleSpec().bodyCentreM.z;
    ASSERT_LT(pos(v).z + front, wallZ - 20) << "reached the speed well before the wall";
    float furthest = -1e9f, impactKmh = 0;
    // Cruise at the test speed into the wall, then a little longer with the throttle held.
    for (float t = 0, after = 0; t < 120 && after < 2; t += kDt) {
      drive(v.forwardSpeedKmh() < c.kmh ? 1.0f : 0.0f);
      eng.step(kDt);
      if (pos(v).z + front < wallZ - 1) impactKmh = v.speedKmh();
      else after += kDt;
      furthest = std::max(furthest, pos(v).z + front);
    }
    std::printf("[ figures  ] %s: front reached %.3f m past the face\n", c.what, furthest - wallZ);
    EXPECT_GT(impactKmh, c.kmh - 5);
    EXPECT_LT(furthest, wallZ + 0.1f) << "the vehicle went into or through the wall";
    EXPECT_GT(pos(v).z + front, wallZ - 1.5f) << "it stands at the wall";
    EXPECT_LT(pos(v).y, 0.5f) << "it stays on the road side";
  }
}

TEST_F(VehicleDriving, ClimbsAKerbWithoutSinkingIntoIt) {
  ground();
  // A raised pavement 12 cm high across the way.
  box("Kerb", {0, 0.06f, 120}, {20, 0.12f, 200});
  VehicleController& v = vehicle(0);
  seconds(1);
  const float restY = pos(v).y;
  drive(0.25f);
  seconds(10);
  ASSERT_GT(pos(v).z, 25) << "drove onto the pavement";
  seconds(2);
  drive(0, 1);
  seconds(2);
  EXPECT_NEAR(pos(v).y - restY, 0.12f, 0.02f);
  EXPECT_EQ(v.wheelsOnGround(), 4);
}

}  // namespace
