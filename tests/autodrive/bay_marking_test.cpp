// Every bay tells the player how to go in, and tells the truth: a bay that takes a vehicle
// either way is painted without a way; a bay entered one way carries an arrow the way the vehicle
// moves as it goes in, with an "R" when that is reversing. The truth is what the parking rule
// accepts and which way the planner's own path enters the bay.
#include <cmath>

#include "autodrive/level_solver.h"
#include "level/ParkingBay.h"
#include "platform/vehicle/vehicle_library.h"
#include "level/level_fixture.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

using engine::Vec2;

Vec2 flat(engine::Vec3 v) { return glm::normalize(Vec2(v.x, v.z)); }

class BayMarking : public LevelTest, public testing::WithParamInterface<int> {};

TEST_P(BayMarking, TheEntryMarkSaysHowThePlannedPathGoesIn) {
  const int level = GetParam();
  choose(1, level, 0);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
  load(LevelManager::SceneForLevel(level));
  GameObject& goal = *lm().EndPos[static_cast<size_t>(level)];
  ParkingBay& bay = *goal.getComponent<ParkingBay>();
  const Vec2 heading = flat(goal.transform().forward());
  const engine::Vec3 centre = goal.transform().position();

  // Which headings the rule takes, with the vehicle set down in the middle of the bay.
  const engine::VehicleSpec data = engine::VehicleLibrary::vehicleSpec(vehicle().vehicleIndex);
  auto accepts = [&](float yawDeg) {
    const Vec2 f{std::sin(glm::radians(yawDeg)), std::cos(glm::radians(yawDeg))};
    putVehicle(centre - engine::Vec3(f.x, 0, f.y) * data.bodyCentreM.z, yawDeg);
    return bay.vehicleParked();
  };
  const float yaw = glm::degrees(std::atan2(heading.x, heading.y));
  ASSERT_TRUE(accepts(yaw)) << "the bay's own heading is refused";
  const bool eitherWay = accepts(yaw + 180);

  GameObject* arrow = nullptr;
  GameObject* reverseMark = nullptr;
  if (GameObject* paint = goal.findChild("EntryPaint")) {
    arrow = paint->findChild("EntryArrow");
    reverseMark = paint->findChild("ReverseMark");
  }
  if (eitherWay) {
    EXPECT_EQ(arrow, nullptr) << "a bay taken either way is painted with a way in";
    return;
  }
  ASSERT_NE(arrow, nullptr) << "a bay taken one way only shows no way in";

  // How the planner's path enters: its direction where the body, having been out, is first mostly in.
  const autodrive::ParkingProblem problem = autodrive::extractParkingProblem();
  ASSERT_TRUE(problem.ok()) << problem.error;
  autodrive::HybridAStar planner(problem);
  const autodrive::PlannedPath path = autodrive::planWithAttempts(planner, problem.start);
  ASSERT_TRUE(path.found) << path.failure;
  const double ahead = problem.vehicle.bodyCentreZM - problem.vehicle.rearAxleZM;
  int entering = 0;
  bool outside = false;  // a task may start in the bay (to leave it and come back)
  for (const autodrive::PathPoint& p : path.points) {
    const Vec2 dir{static_cast<float>(std::cos(p.pose.theta)), static_cast<float>(std::sin(p.pose.theta))};
    const Vec2 body = Vec2(static_cast<float>(p.pose.x), static_cast<float>(p.pose.y)) + dir * static_cast<float>(ahead);
    const float share = ParkingBay::ShareInside({centre.x, centre.z}, yaw, bay.widthM, bay.lengthM, body,
                                                glm::degrees(std::atan2(dir.x, dir.y)), data.bodySizeM.x, data.bodySizeM.z);
    outside = outside || share < 0.3f;
    if (outside && share >= 0.6f) {
      entering = p.direction;
      break;
    }
  }
  ASSERT_NE(entering, 0) << "the planned path never gets into the bay";

  const float along = glm::dot(flat(arrow->transform().forward()), heading);
  if (entering > 0) {
    EXPECT_GT(along, 0.95f) << "driven in nose first, but the arrow does not point where the nose goes";
    EXPECT_EQ(reverseMark, nullptr) << "driven in, but painted for reversing";
  } else {
    EXPECT_LT(along, -0.95f) << "reversed in, but the arrow points where the nose goes, as if driven in";
    EXPECT_NE(reverseMark, nullptr) << "reversed in, with no R";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, BayMarking, testing::Range(0, 30), [](const testing::TestParamInfo<int>& i) {
  return "level" + std::to_string(i.param);
});

}  // namespace
}  // namespace level_test
