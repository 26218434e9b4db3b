// Parking sensors against placed obstacles, and the guide lines' path against the turning
// circle the vehicle really drives.
#include <cmath>
#include <vector>

#include "assists/GuideLines.h"
#include "assists/ParkingSensors.h"
#include "vehicle/vehicle_scene.h"

namespace {

using namespace engine;
using vehicle_test::kDt;

class SensorTest : public vehicle_test::VehicleTest {
 protected:
  // The car standing at the origin facing +z, settled on its springs.
  VehicleController& car() {
    ground();
    VehicleController& v = vehicle(0, {0, 0, 0}, 0, false);
    seconds(1.0f);
    return v;
  }
  float bumperZ(const VehicleController& v, bool front) {
    const VehicleSpec& s = v.vehicleSpec();
    return s.bodyCentreM.z + (front ? 1 : -1) * s.bodySizeM.z * 0.5f;
  }
};

TEST_F(SensorTest, DistancesToPlacedObstaclesMatchTheGapWithinAFewCentimetres) {
  struct Case {
    const char* what;
    bool front;
    float gapM;      // from the bumper to the obstacle's near face
    float lateralM;  // sideways offset of the obstacle's centre
  };
  const Case cases[] = {
      {"cone straight ahead", true, 0.5f, 0.0f},
      {"post ahead at the corner", true, 1.2f, 0.7f},
      {"wall behind", false, 0.25f, 0.0f},
      {"post behind, far", false, 2.0f, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshEngine();
    VehicleController& v = car();
    const float z = bumperZ(v, c.front) + (c.front ? 1 : -1) * (c.gapM + 0.15f);
    box("Obstacle", {c.lateralM, 0.5f, z}, {0.3f, 1.0f, 0.3f});
    PhysicsWorld& world = world::system<PhysicsWorld>();
    EXPECT_NEAR(ParkingSensors::bumperDistance(world, v, c.front), c.gapM, 0.04f);
    EXPECT_EQ(ParkingSensors::bumperDistance(world, v, !c.front), ParkingSensors::kNone) << "the other bumper sees nothing";
  }
}

TEST_F(SensorTest, TriggersTheGroundAndFarObstaclesAreNotSeen) {
  VehicleController& v = car();
  PhysicsWorld& world = world::system<PhysicsWorld>();
  box("BayTrigger", {0, 1, bumperZ(v, true) + 0.6f}, {3, 2, 0.5f}, true);
  box("FarWall", {0, 1, bumperZ(v, true) + ParkingSensors::kRangeMetres + 0.5f}, {4, 2, 0.3f});
  // A ramp rising behind the car: its surface faces up, so it is ground, not an obstacle.
  // Its near end is level with the road, so the rays meet only its top face.
  GameObject& ramp = box("Ramp", {0, 0.21f, bumperZ(v, false) - 2.0f}, {4, 0.2f, 3});
  ramp.transform().setEulerAngles({12, 0, 0});
  EXPECT_EQ(ParkingSensors::bumperDistance(world, v, true), ParkingSensors::kNone);
  EXPECT_EQ(ParkingSensors::bumperDistance(world, v, false), ParkingSensors::kNone);
}

TEST(ParkingSensorsBeep, RepeatsFasterAsTheGapClosesAndHoldsUnderThirtyCentimetres) {
  EXPECT_LT(ParkingSensors::beepIntervalSeconds(ParkingSensors::kNone), 0);
  EXPECT_LT(ParkingSensors::beepIntervalSeconds(1.6f), 0);
  EXPECT_EQ(ParkingSensors::beepIntervalSeconds(0.29f), 0);
  EXPECT_EQ(ParkingSensors::beepIntervalSeconds(0.0f), 0);
  float last = 10;
  for (float d = 1.45f; d >= 0.3f; d -= 0.1f) {
    const float i = ParkingSensors::beepIntervalSeconds(d);
    EXPECT_GT(i, 0) << d;
    EXPECT_LT(i, last) << d;
    last = i;
  }
  EXPECT_EQ(ParkingSensors::band(2.0f), -1);
  EXPECT_EQ(ParkingSensors::band(1.2f), 0);
  EXPECT_EQ(ParkingSensors::band(0.6f), 1);
  EXPECT_EQ(ParkingSensors::band(0.2f), 2);
}

class GuideLineTest : public vehicle_test::VehicleTest {};

TEST_F(GuideLineTest, PathPointsKeepTheirDistanceFromTheTurningCentre) {
  VehicleSpec data = VehicleLibrary::vehicleSpec(1);  // the bus: a long wheelbase
  const GuideLines::Geometry g = GuideLines::geometryOf(data);
  ASSERT_GT(g.steeredOffsetZ, 1.0f);
  for (float steer : {-30.0f, -8.0f, 12.0f, 35.0f}) {
    const float r = GuideLines::turningRadius(g, steer);
    EXPECT_NEAR(std::abs(r), g.steeredOffsetZ / std::tan(glm::radians(std::abs(steer))), 1e-3f);
    EXPECT_EQ(r > 0, steer > 0) << "a right lock turns about a centre on the right";
    const Vec2 centre{r, g.rearAxleZ};
    for (Vec2 p : {Vec2(-1.1f, g.rearAxleZ), Vec2(1.1f, g.rearAxleZ - 1.5f)}) {
      const float radius = glm::length(p - centre);
      for (float s : {-3.0f, -1.0f, 0.5f, 2.0f}) {
        const Vec2 q = GuideLines::sweep(g, steer, p, s);
        EXPECT_NEAR(glm::length(q - centre), radius, 1e-3f);
      }
    }
    // The rear axle's centre moves along its arc by the distance travelled.
    const Vec2 axle{0, g.rearAxleZ};
    const Vec2 back = GuideLines::sweep(g, steer, axle, -1.0f);
    EXPECT_NEAR(std::abs(std::atan2(back.x - r, back.y - g.rearAxleZ) - std::atan2(-r, 0.0f)) * std::abs(r), 1.0f, 2e-3f);
    EXPECT_LT(back.y, g.rearAxleZ) << "reversing goes backwards";
  }
  const Vec2 straight = GuideLines::sweep(g, 0, {0.8f, -2}, -2);
  EXPECT_NEAR(straight.x, 0.8f, 1e-6f);
  EXPECT_NEAR(straight.y, -4.0f, 1e-6f);
}

TEST_F(GuideLineTest, ThePredictedRadiusIsTheOneTheCarDrivesWhenReversingSlowly) {
  for (int index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    freshEngine();
    ground();
    VehicleController& v = vehicle(index);
    seconds(0.5f);
    VehicleController::reverseGear = true;
    drive(0.35f, 0, 1.0f);
    // Let the wheels reach their lock and the speed settle, then sample the rear axle.
    seconds(2.0f);
    const GuideLines::Geometry g = GuideLines::geometryOf(v.vehicleSpec());
    std::vector<Vec2> points;
    float steerSum = 0;
    seconds(4.0f, [&] {
      const Transform& t = v.transform();
      const Vec3 axle = t.position() + t.rotation() * Vec3(0, 0, g.rearAxleZ);
      points.emplace_back(axle.x, axle.z);
      steerSum += v.steerAngleDeg();
    });
    VehicleController::reverseGear = false;
    ASSERT_GT(glm::length(points.back() - points.front()), 2.0f) << "the vehicle moved";
    // Radius from three points of the arc (circumcircle).
    const Vec2 a = points.front(), b = points[points.size() / 2], c = points.back();
    const float ab = glm::length(a - b), bc = glm::length(b - c), ca = glm::length(c - a);
    const float cross = std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
    const float driven = ab * bc * ca / (2 * cross);
    const float predicted = std::abs(GuideLines::turningRadius(g, steerSum / static_cast<float>(points.size())));
    EXPECT_NEAR(driven, predicted, predicted * 0.08f) << "driven " << driven << " m, predicted " << predicted << " m";
  }
}

}  // namespace
