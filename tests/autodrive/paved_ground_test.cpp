// Every level is driven on paved ground: with each vehicle, the start, the bay and the path the
// planner finds between them lie on the level's lot or its roads, never on grass, snow or sand.
#include <string>

#include "autodrive/level_solver.h"
#include "level/level_fixture.h"
#include "scenes/level_content.h"
#include "scenes/level_paving.h"

namespace level_test {
namespace {

using engine::Vec2;

const char* vehicleName(int v) { return v == 0 ? "car" : v == 1 ? "bus" : v == 2 ? "truck" : "?"; }

// The four corners of a box on the ground, pulled in a little: a wheel's contact patch, not the
// overhang of a bumper, has to be on the paving.
std::vector<Vec2> corners(Vec2 centre, Vec2 forward, float halfWidth, float halfLength) {
  const Vec2 right{forward.y, -forward.x};
  std::vector<Vec2> out;
  for (float u : {-1.0f, 1.0f})
    for (float v : {-1.0f, 1.0f}) out.push_back(centre + right * (u * (halfWidth - 0.1f)) + forward * (v * (halfLength - 0.3f)));
  return out;
}

Vec2 forwardOf(float yawDeg) { return {std::sin(glm::radians(yawDeg)), std::cos(glm::radians(yawDeg))}; }

TEST(LevelPaving, TheLotIsConvexAndRoadsEndInTurningHeads) {
  // A rounded hull holds every point it was made from, with room to spare.
  const level_paving::Outline hull = level_paving::roundedHull({{0, 0}, {10, 0}, {10, 4}, {0, 4}, {5, 2}}, 1.0f);
  for (Vec2 p : {Vec2(0, 0), Vec2(10, 4), Vec2(5, 2)}) EXPECT_TRUE(level_paving::inside(hull, p, -0.9f)) << p.x << "," << p.y;
  EXPECT_FALSE(level_paving::inside(hull, {5, 5.2f}));
  EXPECT_FALSE(level_paving::inside(hull, {-1.2f, 2}));
  // One straight road crossed by a shorter one: the long road's two ends and the short one's
  // two ends are open, the joints are not.
  const std::vector<GroundSlab> roads = {{{{0, 0}, 0}, {12, 100}}, {{{0, 20}, 0}, {40, 10}}};
  const auto heads = level_paving::turningHeads(roads);
  ASSERT_EQ(heads.size(), 4u);
  for (const auto& h : heads) EXPECT_GT(h.radiusM, 6.0f);
  // A road that runs on into another has no head at that end.
  const std::vector<GroundSlab> joined = {{{{0, 0}, 0}, {12, 100}}, {{{0, 55}, 0}, {60, 10}}};
  EXPECT_EQ(level_paving::turningHeads(joined).size(), 3u);
}

class PavedGround : public LevelTest, public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(PavedGround, StartBayAndPlannedPathLieOnPavedGround) {
  const auto [level, vehicle] = GetParam();
  choose(1, level, vehicle);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
  load(LevelManager::SceneForLevel(level));
  const LevelContent& content = LevelLibrary::content();
  const VehicleFootprint v = vehicleFootprint(vehicle);
  const BuiltLevel built = LevelLibrary::built(level, vehicle);
  const level_paving::LevelPaving paving = level_paving::paveLevel(content.levels[static_cast<size_t>(level)], built, v);
  auto paved = [&](Vec2 p) { return level_paving::onPavedGround(content, level, paving, p); };

  for (Vec2 p : corners(built.start.position + forwardOf(built.start.yawDeg) * v.centreZM, forwardOf(built.start.yawDeg), v.widthM / 2,
                        v.lengthM / 2))
    EXPECT_TRUE(paved(p)) << "the start's corner (" << p.x << ", " << p.y << ") is off the paving";
  for (Vec2 p : corners(built.bay.place.position, forwardOf(built.bay.place.yawDeg), built.bay.widthM / 2, built.bay.lengthM / 2))
    EXPECT_TRUE(paved(p)) << "the bay's corner (" << p.x << ", " << p.y << ") is off the paving";

  const autodrive::ParkingProblem problem = autodrive::extractParkingProblem();
  ASSERT_TRUE(problem.ok()) << problem.error;
  autodrive::HybridAStar planner(problem);
  const autodrive::PlannedPath path = autodrive::planWithAttempts(planner, problem.start);
  ASSERT_TRUE(path.found) << path.failure;
  const double ahead = problem.vehicle.bodyCentreZM - problem.vehicle.rearAxleZM;
  int off = 0;
  std::string first;
  for (size_t i = 0; i < path.points.size(); i += 5) {
    const autodrive::Pose2& r = path.points[i].pose;
    const Vec2 dir{static_cast<float>(std::cos(r.theta)), static_cast<float>(std::sin(r.theta))};
    const Vec2 centre = Vec2(static_cast<float>(r.x), static_cast<float>(r.y)) + dir * static_cast<float>(ahead);
    for (Vec2 p : corners(centre, dir, static_cast<float>(problem.vehicle.widthM / 2), static_cast<float>(problem.vehicle.lengthM / 2)))
      if (!paved(p) && off++ == 0) first = "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") at metre " + std::to_string(i / 10);
  }
  EXPECT_EQ(off, 0) << "the planned path leaves the paving, first at " << first;
}

std::string caseName(const testing::TestParamInfo<std::tuple<int, int>>& info) {
  return "Level" + std::to_string(std::get<0>(info.param)) + "_" + vehicleName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PavedGround, testing::Combine(testing::Range(0, 30), testing::Values(0, 1, 2)), caseName);

}  // namespace
}  // namespace level_test
