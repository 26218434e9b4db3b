// "Parked" means standing still inside the lines. A vehicle put down anywhere over and around a
// level's bay, at many headings, completes the level only where it stands parked: at least 90 %
// of its footprint inside the painted lines and its heading within 15 degrees of the bay's (or
// of the opposite heading, in a bay entered either way), held still for the bay's hold time.
//
// The tests judge with their own geometry, never with the bay's: a grid of points over the
// vehicle's footprint counted inside the bay's rectangle, and headings compared through their
// sine and cosine. Both ways: a pose the judge calls illegal never completes, a pose it calls
// clearly parked always does. One case per bay kind and vehicle (car, bus, truck), so the cases
// run in parallel.
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "level/CollisionItem.h"
#include "level/ParkingBay.h"
#include "level_fixture.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

using Quad = std::array<Vec2, 4>;

Vec2 forwardOn(float yawDeg) { return {std::sin(glm::radians(yawDeg)), std::cos(glm::radians(yawDeg))}; }
Vec2 rightOn(float yawDeg) { return {std::cos(glm::radians(yawDeg)), -std::sin(glm::radians(yawDeg))}; }

Quad quad(Vec2 c, float yawDeg, float w, float l) {
  const Vec2 f = forwardOn(yawDeg) * (l / 2), r = rightOn(yawDeg) * (w / 2);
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

// The judge's view of a pose.
struct Verdict {
  float share;    // of the footprint inside the lines, 0..1
  float offDeg;   // off the accepted heading (the nearer of the two in a bay entered either way)
  bool legal() const { return share >= 0.9f && offDeg <= 15; }
  // Far enough inside the rule that sampling and a settling vehicle cannot matter.
  bool clearlyParked() const { return share >= 0.93f && offDeg <= 13.5f; }
  bool clearlyIllegal() const { return share < 0.88f || offDeg > 16.5f; }
};

// Points sampled over the footprint (cell centres of a 40 x 80 grid), counted inside the bay.
Verdict judge(const BayRect& bay, bool bothWays, Vec2 bodyCentre, float yawDeg, float vw, float vl) {
  constexpr int kAcross = 40, kAlong = 80;
  const Vec2 f = forwardOn(yawDeg), r = rightOn(yawDeg);
  const Vec2 bf = forwardOn(bay.place.yawDeg), br = rightOn(bay.place.yawDeg);
  int in = 0;
  for (int i = 0; i < kAcross; ++i)
    for (int j = 0; j < kAlong; ++j) {
      const float u = ((static_cast<float>(i) + 0.5f) / kAcross - 0.5f) * vw;
      const float v = ((static_cast<float>(j) + 0.5f) / kAlong - 0.5f) * vl;
      const Vec2 d = bodyCentre + r * u + f * v - bay.place.position;
      if (std::abs(glm::dot(d, br)) <= bay.widthM / 2 && std::abs(glm::dot(d, bf)) <= bay.lengthM / 2) ++in;
    }
  const float a = glm::radians(yawDeg - bay.place.yawDeg);
  float off = glm::degrees(std::abs(std::atan2(std::sin(a), std::cos(a))));
  if (bothWays) off = std::min(off, 180 - off);
  return {static_cast<float>(in) / (kAcross * kAlong), off};
}

struct BayCase {
  int level;
  int vehicle;
  std::string kind;  // names the case
};

void PrintTo(const BayCase& c, std::ostream* os) { *os << c.kind << " level " << c.level << " vehicle " << c.vehicle; }

// The first level of each kind of bay (a perpendicular bay three times: either way round, nose
// in only, backed in only; a garage driven into and one backed into), with the vehicles asked.
// Found in the level file, so that reordering the levels keeps every kind covered.
std::vector<BayCase> casesOf(const std::vector<std::pair<std::string, std::vector<int>>>& wanted) {
  const LevelContent& c = LevelLibrary::content();
  std::vector<BayCase> out;
  for (const auto& [kind, vehicles] : wanted)
    for (size_t i = 0; i < c.levels.size(); ++i) {
      const LevelLayout& l = c.levels[i];
      std::string k = bayKindName(l.bayKind);
      if (l.bayKind == BayKind::Perpendicular) k += l.bothWays ? "_eitherway" : l.backIn ? "_backin" : "_nosein";
      if (l.bayKind == BayKind::Garage) k += l.backIn ? "_backin" : "_nosein";
      if (k != kind) continue;
      for (int v : vehicles) out.push_back({static_cast<int>(i), v, kind});
      break;
    }
  return out;
}

std::string caseName(const testing::TestParamInfo<BayCase>& info) {
  static const char* names[] = {"car", "bus", "truck"};
  return info.param.kind + "_level" + std::to_string(info.param.level) + "_" + names[info.param.vehicle];
}

class ParkingBayTest : public LevelTest, public testing::WithParamInterface<BayCase> {
 protected:
  void start() {
    choose(1, GetParam().level, GetParam().vehicle);
    load();
    startDriving();
    drive(0, 1);
    // The height the vehicle rests at on its wheels, so that one put down does not drop.
    if (!restY_) {
      frames(40);
      restY_ = vehicle().transform().position().y;
    }
  }
  ParkingBay& bay() { return *lm().EndPos[GetParam().level]->getComponent<ParkingBay>(); }
  const LevelLayout& layout() { return LevelLibrary::content().levels[static_cast<size_t>(GetParam().level)]; }
  BuiltLevel built() { return LevelLibrary::built(GetParam().level, GetParam().vehicle); }
  VehicleSpec vehicleData() { return VehicleLibrary::vehicleSpec(GetParam().vehicle); }
  bool completed() { return active(lm().levcomptObj); }
  bool failed() { return active(lm().levFailedObj); }
  Rigidbody* body() { return vehicle().gameObject().getComponent<Rigidbody>(); }
  std::optional<float> restY_;

  // The footprint at `uv` (metres across and along the bay from its centre), `yawOff` off the
  // bay's heading, in world ground coordinates.
  Vec2 pointOf(Vec2 uv) {
    const BayRect b = built().bay;
    return b.place.position + rightOn(b.place.yawDeg) * uv.x + forwardOn(b.place.yawDeg) * uv.y;
  }
  // Poses that stand in an obstacle cannot be reached; they are left out (a vehicle put there
  // would be pushed out, and its hits would end the level).
  bool blocked(Vec2 uv, float yawOff, float growM = 0.1f) {
    const BuiltLevel l = built();
    const Quad me = quad(pointOf(uv), l.bay.place.yawDeg + yawOff, vehicleData().bodySizeM.x + growM, vehicleData().bodySizeM.z + growM);
    for (const ObstacleSpec& o : l.obstacles)
      if (overlap(me, quad(o.place.position, o.place.yawDeg, o.size().x, o.size().z))) return true;
    return false;
  }
  // Puts the vehicle down, still, with its footprint's centre at `uv` and `yawOff` off the
  // bay's heading; runs `n` frames.
  void place(Vec2 uv, float yawOff, int n = 3) {
    const BayRect b = built().bay;
    const VehicleSpec data = vehicleData();
    const Vec2 c = pointOf(uv), heading = forwardOn(b.place.yawDeg + yawOff);
    const Vec2 at = c - heading * data.bodyCentreM.z;  // the origin sits bodyCentre.z behind the footprint's centre
    putVehicle({at.x, restY_.value_or(0.05f) + 0.005f, at.y}, b.place.yawDeg + yawOff);
    if (Rigidbody* rb = body()) {
      rb->setVelocity({0, 0, 0});
      rb->setAngularVelocity({0, 0, 0});
    }
    frames(n);
  }
  // Runs until the vehicle put down has settled on its wheels (or `limit` seconds); whether it did.
  bool settle(float limit = 1.5f) {
    int still = 0;
    return until([&] { return (still = vehicle().speedKmh() < 0.3f ? still + 1 : 0) >= 5; }, limit);
  }
  // The judge's verdict where the vehicle stands now.
  Verdict standing() {
    const VehicleSpec data = vehicleData();
    const Transform& t = vehicle().transform();
    const Vec3 fwd = t.forward();
    const Vec3 c = t.position() + fwd * data.bodyCentreM.z;
    return judge(built().bay, layout().bothWays, {c.x, c.z}, glm::degrees(std::atan2(fwd.x, fwd.z)), data.bodySizeM.x, data.bodySizeM.z);
  }
  // Keeps the vehicle rolling at `kmh` along `dir` (a ground direction) for `frames` frames or
  // until it touches something; false when it touched. The vehicle is pushed, not driven, so
  // its speed is exactly the one asked for.
  bool roll(Vec2 dir, float kmh, int n) {
    const int hitsBefore = bay().hits;
    for (int i = 0; i < n; ++i) {
      if (Rigidbody* rb = body()) rb->setVelocity({dir.x * kmh / 3.6f, 0, dir.y * kmh / 3.6f});
      frames(1);
      if (bay().hits != hitsBefore || failed() || completed()) return false;
    }
    return true;
  }
  std::string refusalShown() {
    const ParkingBay& b = bay();
    return b.refusalPanel && b.refusalPanel->activeInHierarchy() ? text(b.refusalText) : std::string();
  }
};

TEST_P(ParkingBayTest, OnlyAParkedVehicleCompletesTheLevel) {
  start();
  const BuiltLevel l = built();
  const float w = l.bay.widthM, len = l.bay.lengthM;
  const VehicleSpec data = vehicleData();
  int skipped = 0, touched = 0, completions = 0, placements = 0, clearlyParked = 0;
  float worstInside = 1, worstHeading = 0;
  const float yaws[] = {-40, -20, -16, -15, -14, -12, -6, 0, 6, 12, 14, 15, 16, 20, 40, 165, 172, 180, 188, 195};
  // A short hold keeps the sweep quick; the hold itself is tested below.
  constexpr float kSweepHold = 0.1f;
  constexpr int kSweepFrames = 10;
  bay().holdSeconds = kSweepHold;
  for (int iu = -6; iu <= 6; ++iu)
    for (int iv = -9; iv <= 6; ++iv)
      for (float yaw : yaws) {
        const Vec2 uv{iu * (w * 0.5f + 0.4f) / 6, iv * (len * 0.5f + data.bodySizeM.z * 0.5f) / 6};
        if (blocked(uv, yaw)) {
          ++skipped;
          continue;
        }
        const int hits = bay().hits;
        place(uv, yaw, 1);
        settle();
        frames(kSweepFrames);
        ++placements;
        if (bay().hits != hits) {
          // Put down against something (a cone an earlier pose knocked over, a wall the body
          // leans on as it settles): not a pose to judge.
          ++touched;
          start();
          bay().holdSeconds = kSweepHold;
          continue;
        }
        ASSERT_FALSE(failed()) << "at " << uv.x << ", " << uv.y << " yaw " << yaw;
        // Judged where the vehicle stands now (the physics may have moved it a little).
        const Verdict v = standing();
        if (completed()) {
          ++completions;
          EXPECT_FALSE(v.clearlyIllegal()) << "completed at " << uv.x << ", " << uv.y << " yaw " << yaw << ": " << v.share * 100
                                           << " % inside, " << v.offDeg << " deg off";
          worstInside = std::min(worstInside, v.share);
          worstHeading = std::max(worstHeading, v.offDeg);
          start();
          bay().holdSeconds = kSweepHold;
        } else if (v.clearlyParked()) {
          ++clearlyParked;
          ADD_FAILURE() << "stood parked and never completed at " << uv.x << ", " << uv.y << " yaw " << yaw << ": " << v.share * 100
                        << " % inside, " << v.offDeg << " deg off";
        }
      }
  std::printf("level %d vehicle %d: %d of %d placements completed (%d in obstacles left out, %d touching one); "
              "worst completing (judged): %.1f %% inside, %.1f deg off\n",
              GetParam().level, GetParam().vehicle, completions, placements, skipped, touched, worstInside * 100, worstHeading);
  EXPECT_GT(completions, 0) << "no placement in the bay completed";
  RecordProperty("worst_inside_percent", static_cast<int>(worstInside * 100));
}

TEST_P(ParkingBayTest, StandingStillForTheHoldCompletesAndAHitStartsItAgain) {
  start();
  const float hold = bay().holdSeconds;
  ASSERT_FLOAT_EQ(hold, layout().holdSeconds);
  ASSERT_GT(hold, 0.5f);
  place({0, 0}, 0, 1);
  ASSERT_TRUE(settle());
  // Standing parked: green, and the ring fills; nothing completes before the hold has run.
  seconds(hold * 0.6f);
  EXPECT_EQ(bay().state, ParkingBay::State::Holding);
  EXPECT_FALSE(completed());
  EXPECT_FALSE(bay().armed) << "the goal's trigger is laid out only once the hold has run";
  EXPECT_EQ(refusalShown(), "");

  // A cone knocked into the vehicle: the hold starts again.
  std::vector<CollisionItem*> cones;
  for (CollisionItem* item : world::findObjectsOfType<CollisionItem>())
    if (item->gameObject().getComponent<Rigidbody>() && item->gameObject().transform().parent() == &lm().AllLevels[GetParam().level]->transform())
      cones.push_back(item);
  if (!cones.empty()) {
    const Transform& t = vehicle().transform();
    const Vec3 right = t.rotation() * Vec3(1, 0, 0);
    Transform& cone = cones[0]->gameObject().transform();
    cone.setPosition(t.position() + t.forward() * vehicleData().bodyCentreM.z + right * (vehicleData().bodySizeM.x / 2 + 0.45f) + Vec3(0, 0.05f, 0));
    cones[0]->gameObject().getComponent<Rigidbody>()->setVelocity(-right * 4.0f);
    const int hits = bay().hits;
    ASSERT_TRUE(until([&] { return bay().hits > hits; }, 0.5f)) << "the cone never touched the vehicle";
    const float held = bay().heldSeconds;
    EXPECT_LT(held, 0.1f) << "the hit did not start the hold again";
    seconds(hold * 0.6f);
    EXPECT_FALSE(completed()) << "completed before a whole hold after the hit";
  }
  ASSERT_TRUE(until([&] { return completed(); }, hold + 1.0f)) << "stood parked and never completed";
}

TEST_P(ParkingBayTest, RollingThroughTheBayNeverCompletes) {
  const BuiltLevel l = built();
  const VehicleSpec data = vehicleData();
  const bool backIn = layout().backIn;
  // Entered the way the task enters it: backwards into a bay backed into.
  const Vec2 heading = forwardOn(l.bay.place.yawDeg), dir = backIn ? -heading : heading;
  const float fromV = -(backIn ? -1.0f : 1.0f) * (l.bay.lengthM / 2 + data.bodySizeM.z / 2 + 0.5f);
  for (float kmh : {10.0f, 20.0f, 30.0f}) {
    start();
    // Outside the mouth when there is room, else half in.
    float v0 = fromV;
    if (blocked({0, v0}, 0, 0)) v0 *= 0.5f;
    if (blocked({0, v0}, 0, 0)) GTEST_SKIP() << "no room to roll in";
    place({0, v0}, 0, 1);
    const float frames = (l.bay.lengthM + data.bodySizeM.z * 2) / (kmh / 3.6f) / kDt;
    roll(dir, kmh, static_cast<int>(frames));
    EXPECT_FALSE(completed()) << "rolled through at " << kmh << " km/h and completed";
  }
}

TEST_P(ParkingBayTest, SaysWhyAParkIsRefused) {
  start();
  const BuiltLevel l = built();
  const VehicleSpec data = vehicleData();
  const float w = l.bay.widthM, len = l.bay.lengthM, vw = data.bodySizeM.x, vl = data.bodySizeM.z;
  std::string tried;
  auto expectAt = [&](const char* what, Vec2 uv, float yawOff, auto check) {
    if (blocked(uv, yawOff)) return;
    start();
    place(uv, yawOff, 1);
    settle();
    frames(3);
    tried += std::string(what) + " ";
    const std::string shown = refusalShown();
    check(shown, standing());
    EXPECT_FALSE(completed()) << what;
  };
  // Still rolling, slowly, in the middle of the bay.
  start();
  place({0, 0}, 0, 1);
  roll(forwardOn(l.bay.place.yawDeg), 2, 10);
  EXPECT_EQ(refusalShown(), "请停稳");
  drive(0, 1);
  tried += "moving ";

  // A fifth of the body out over the bay's end (whichever end is free).
  for (float end : {-1.0f, 1.0f}) {
    const Vec2 uv{0, end * (len / 2 - vl / 2 + 0.2f * vl)};
    if (blocked(uv, 0)) continue;
    expectAt("short", uv, 0, [&](const std::string& shown, Verdict v) {
      const std::string head = "车身未完全进入车位 (";
      ASSERT_EQ(shown.substr(0, head.size()), head) << shown;
      EXPECT_NEAR(std::atof(shown.c_str() + head.size()), v.share * 100, 1.5) << shown;
      EXPECT_EQ(shown.substr(shown.size() - 2), "%)");
    });
    break;
  }
  // Over a side line.
  for (float side : {-1.0f, 1.0f}) {
    const Vec2 uv{side * (w / 2 - vw / 2 + 0.2f * vw), 0};
    if (blocked(uv, 0)) continue;
    expectAt("over a line", uv, 0, [](const std::string& shown, Verdict) { EXPECT_EQ(shown, "压线"); });
    break;
  }
  // At an angle, inside the lines as far as it goes.
  for (float yaw : {25.0f, -25.0f, 20.0f, -20.0f}) {
    if (blocked({0, 0}, yaw)) continue;
    expectAt("angle", {0, 0}, yaw, [&](const std::string& shown, Verdict v) {
      EXPECT_EQ(shown, "角度偏差过大 (" + std::to_string(static_cast<int>(std::lround(v.offDeg))) + "°)");
    });
    break;
  }
  // The wrong way round: refused in a bay entered one way, parked in one entered either way.
  if (!blocked({0, 0}, 180)) {
    start();
    place({0, 0}, 180, 1);
    settle();
    frames(3);
    if (layout().bothWays) {
      EXPECT_EQ(refusalShown(), "");
      EXPECT_TRUE(until([&] { return completed(); }, bay().holdSeconds + 1)) << "a plain bay accepts both ways round";
    } else {
      EXPECT_EQ(refusalShown(), layout().backIn ? "请倒车入库" : "车头方向不对");
    }
    tried += "wrong-way ";
  }
  std::printf("level %d vehicle %d: refusals tried: %s\n", GetParam().level, GetParam().vehicle, tried.c_str());
}

INSTANTIATE_TEST_SUITE_P(EveryBayKind, ParkingBayTest,
                         testing::ValuesIn(casesOf({{"perpendicular_eitherway", {0, 1, 2}},
                                                    {"perpendicular_nosein", {0}},
                                                    {"perpendicular_backin", {0}},
                                                    {"reverse_bay", {0, 1, 2}},
                                                    {"parallel", {0, 1, 2}},
                                                    {"angled", {0, 1, 2}},
                                                    {"garage_backin", {0, 1, 2}},
                                                    {"garage_nosein", {0}},
                                                    {"loading_dock", {0, 1, 2}},
                                                    {"bus_stop", {0, 1, 2}}})),
                         caseName);

// Into a garage's end wall or a dock: a crash above a parking speed, a touch below it.
class WallTest : public ParkingBayTest {};

TEST_P(WallTest, DrivingIntoTheEndWallFastIsACrash) {
  const BuiltLevel l = built();
  const VehicleSpec data = vehicleData();
  const bool backIn = layout().backIn;
  const Vec2 heading = forwardOn(l.bay.place.yawDeg), dir = backIn ? -heading : heading;
  for (float kmh : {25.0f, 5.0f}) {
    start();
    place({0, (backIn ? 1.0f : -1.0f) * (l.bay.lengthM / 2 - data.bodySizeM.z / 2)}, 0, 1);
    roll(dir, kmh, 400);
    frames(5);
    if (kmh > 10) {
      EXPECT_TRUE(failed()) << "hit the wall at " << kmh << " km/h";
      EXPECT_FALSE(completed());
    } else {
      EXPECT_FALSE(failed()) << "touched the wall at " << kmh << " km/h";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GaragesAndDocks, WallTest,
                         testing::ValuesIn(casesOf({{"garage_nosein", {0}}, {"garage_backin", {0, 2}}, {"loading_dock", {0, 1}}})),
                         caseName);

}  // namespace
}  // namespace level_test
