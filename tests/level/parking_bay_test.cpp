// "Parked" means inside the lines: a vehicle put down anywhere over and around a level's bay,
// at many headings, completes the level only where it stands parked: at least 90 % of its
// footprint inside the painted lines and its heading within 15 degrees of the bay's. One case
// per bay kind and vehicle (car, bus, truck), so the cases run in parallel.
#include <array>
#include <cstdio>

#include "level/ParkingBay.h"
#include "level_fixture.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

using Quad = std::array<Vec2, 4>;

Quad quad(Vec2 c, float yawDeg, float w, float l) {
  const float a = glm::radians(yawDeg);
  const Vec2 f = Vec2(std::sin(a), std::cos(a)) * (l / 2), r = Vec2(std::cos(a), -std::sin(a)) * (w / 2);
  return {c - r - f, c + r - f, c + r + f, c - r + f};
}

bool overlap(const Quad& a, const Quad& b) {
  for (const Quad* p : {&a, &b})
    for (int i = 0; i < 4; ++i) {
      const Vec2 e = (*p)[(i + 1) % 4] - (*p)[i], n{-e.y, e.x};
      float amin = 1e9f, amax = -1e9f, bmin = 1e9f, bmax = -1e9f;
      for (Vec2 q : a) amin = std::min(amin, glm::dot(q, n)), amax = std::max(amax, glm::dot(q, n));
      for (Vec2 q : b) bmin = std::min(bmin, glm::dot(q, n)), bmax = std::max(bmax, glm::dot(q, n));
      if (amax < bmin || bmax < amin) return false;
    }
  return true;
}

struct BayCase {
  int level;
  int vehicle;
};

std::string caseName(const testing::TestParamInfo<BayCase>& info) {
  static const char* names[] = {"car", "bus", "truck"};
  return "level" + std::to_string(info.param.level) + "_" + names[info.param.vehicle];
}

class ParkingBayTest : public LevelTest, public testing::WithParamInterface<BayCase> {
 protected:
  void start() {
    choose(1, GetParam().level, GetParam().vehicle);
    load();
    startDriving();
    drive(0, 1);
  }
  ParkingBay& bay() { return *lm().EndPos[GetParam().level]->getComponent<ParkingBay>(); }
  bool completed() { return active(lm().levcomptObj); }
  // Puts the vehicle down, still, at `uv` (metres across and along the bay from its centre)
  // and `yawOff` off its heading; runs three frames.
  void place(Vec2 uv, float yawOff) {
    Transform& b = bay().transform();
    const Vec3 right = b.rotation() * Vec3(1, 0, 0), fwd = b.forward();
    const float bayYaw = b.eulerAngles().y;
    const VehicleSpec data = VehicleLibrary::vehicleSpec(GetParam().vehicle);
    // The footprint's centre goes to the point: the origin sits bodyCentre.z behind it.
    const Vec3 heading = math::fromEuler({0, bayYaw + yawOff, 0}) * Vec3(0, 0, 1);
    const Vec3 at = b.position() + right * uv.x + fwd * uv.y - heading * data.bodyCentreM.z;
    putVehicle({at.x, 0.05f, at.z}, bayYaw + yawOff);
    if (auto* body = vehicle().gameObject().getComponent<Rigidbody>()) {
      body->setVelocity({0, 0, 0});
      body->setAngularVelocity({0, 0, 0});
    }
    frames(3);
  }
};

TEST_P(ParkingBayTest, OnlyAParkedVehicleCompletesTheLevel) {
  start();
  const float w = bay().widthM, l = bay().lengthM;
  const VehicleSpec data = VehicleLibrary::vehicleSpec(GetParam().vehicle);
  // Poses that stand in an obstacle cannot be reached; they are left out (a vehicle put
  // there would be pushed out, and its hits would end the level).
  const BuiltLevel built = LevelLibrary::built(GetParam().level, GetParam().vehicle);
  auto blocked = [&](Vec2 uv, float yawOff) {
    const float yaw = built.bay.place.yawDeg + yawOff;
    const float a = glm::radians(built.bay.place.yawDeg);
    const Vec2 c = built.bay.place.position + Vec2(std::cos(a), -std::sin(a)) * uv.x + Vec2(std::sin(a), std::cos(a)) * uv.y;
    const Quad me = quad(c, yaw, data.bodySizeM.x + 0.1f, data.bodySizeM.z + 0.1f);
    for (const ObstacleSpec& o : built.obstacles)
      if (overlap(me, quad(o.place.position, o.place.yawDeg, o.size().x, o.size().z))) return true;
    return false;
  };
  int skipped = 0;
  int completions = 0, placements = 0;
  float worstInside = 1, worstHeading = 0;
  const float yaws[] = {-40, -20, -16, -15, -14, -12, -6, 0, 6, 12, 14, 15, 16, 20, 40, 180};
  for (int iu = -6; iu <= 6; ++iu)
    for (int iv = -9; iv <= 6; ++iv)
      for (float yaw : yaws) {
        const Vec2 uv{iu * (w * 0.5f + 0.4f) / 6, iv * (l * 0.5f + data.bodySizeM.z * 0.5f) / 6};
        if (blocked(uv, yaw)) {
          ++skipped;
          continue;
        }
        place(uv, yaw);
        ++placements;
        ASSERT_FALSE(active(lm().levFailedObj)) << "at " << uv.x << ", " << uv.y << " yaw " << yaw;
        if (!completed()) continue;
        // Judged where the vehicle stands at completion (the physics may have moved it).
        ++completions;
        ParkingBay& b = bay();
        b.vehicleParked();
        EXPECT_GE(b.inside, 0.9f) << "at " << uv.x << ", " << uv.y << " yaw " << yaw;
        EXPECT_LE(b.headingOffDeg, 15.0f) << "at " << uv.x << ", " << uv.y << " yaw " << yaw;
        worstInside = std::min(worstInside, b.inside);
        worstHeading = std::max(worstHeading, b.headingOffDeg);
        start();
      }
  std::printf("level %d vehicle %d: %d of %d placements completed (%d in obstacles left out); "
              "worst completing: %.1f %% inside, %.1f deg off\n",
              GetParam().level, GetParam().vehicle, completions, placements, skipped, worstInside * 100, worstHeading);
  EXPECT_GT(completions, 0) << "no placement in the bay completed";
  RecordProperty("worst_inside_percent", static_cast<int>(worstInside * 100));
  // Lined up in the middle of the bay it always completes.
  place({0, 0}, 0);
  EXPECT_TRUE(completed());
}

// One level of each kind of bay.
INSTANTIATE_TEST_SUITE_P(EveryBayKind, ParkingBayTest,
                         testing::Values(BayCase{0, 0}, BayCase{0, 1}, BayCase{0, 2}, BayCase{20, 0}, BayCase{20, 1}, BayCase{20, 2},
                                         BayCase{23, 0}, BayCase{23, 1}, BayCase{23, 2}, BayCase{5, 0}, BayCase{5, 1}, BayCase{5, 2},
                                         BayCase{24, 0}, BayCase{24, 1}, BayCase{24, 2}, BayCase{22, 0}, BayCase{22, 1},
                                         BayCase{22, 2}, BayCase{27, 0}, BayCase{27, 1}, BayCase{27, 2}),
                         caseName);

}  // namespace
}  // namespace level_test
