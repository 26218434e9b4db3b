// Checking a level written outside the game: the solver plays it with each vehicle in a real
// level scene; a level a vehicle cannot park in is reported for that vehicle, and the level
// index it was played in has its own layout back afterwards. The command-line tool answers
// with its exit code.
#include <sys/wait.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "autodrive/level_check.h"
#include "level/level_fixture.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

class LevelCheckTest : public LevelTest {};

LevelLayout openLot() {
  LevelLayout l;
  l.title = "空地";
  l.hint = "开进车位";
  l.bay = {{10, 60}, 90};
  l.neighbours = false;
  l.startL = {{-0.5f, -3.5f}, 0};
  l.timeLimitSeconds = 40;
  return l;
}

TEST_F(LevelCheckTest, AnOpenLotParksWithEveryVehicleAndTheSlotIsGivenBack) {
  LevelLibrary::reset();
  const std::string before = levelLayoutJson(LevelLibrary::content().levels[0]);
  const autodrive::LevelCheckReport r = autodrive::checkLevel(*eng, openLot(), {0, 1, 2});
  ASSERT_EQ(r.vehicles.size(), 3u);
  for (const autodrive::VehicleCheck& c : r.vehicles) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.parked) << c.problem;
    EXPECT_GT(c.solverSeconds, 2.0);
    EXPECT_GE(c.parSeconds, 2.0);
    EXPECT_GT(c.difficulty, 0.0);
    EXPECT_GT(c.plannedLengthM, 5.0);
  }
  EXPECT_TRUE(r.ok()) << r.problems.front();
  EXPECT_NEAR(r.difficulty, (r.vehicles[0].difficulty + r.vehicles[1].difficulty + r.vehicles[2].difficulty) / 3, 1e-9);
  EXPECT_EQ(LevelLibrary::customIndex(), -1);
  EXPECT_EQ(levelLayoutJson(LevelLibrary::content().levels[0]), before);
}

TEST_F(LevelCheckTest, ABayWalledOffIsReportedForTheVehiclesThatCannotReachIt) {
  LevelLayout l = openLot();
  // A wall all round the bay, a little outside its lines.
  for (auto [from, to] : {std::pair{engine::Vec2(-0.8f, -0.9f), engine::Vec2(0.8f, -0.9f)}, {{0.8f, -0.9f}, {0.8f, 0.9f}},
                          {{0.8f, 0.9f}, {-0.8f, 0.9f}}, {{-0.8f, 0.9f}, {-0.8f, -0.9f}}}) {
    FeatureSpec w;
    w.kind = ObstacleKind::Wall;
    w.run = true;
    w.from = from, w.to = to;
    l.features.push_back(w);
  }
  const autodrive::LevelCheckReport r = autodrive::checkLevel(*eng, l, {0});
  ASSERT_EQ(r.vehicles.size(), 1u);
  EXPECT_FALSE(r.vehicles[0].parked);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_NE(r.problems[0].find("the car cannot park"), std::string::npos) << r.problems[0];
  EXPECT_FALSE(r.ok());
}

int exitCodeOf(const std::string& args, const std::string& out = "/dev/null") {
  const int status = std::system((std::string(SPOTON_BINARY) + " " + args + " >" + out + " 2>/dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LevelCheckTool, ExitsZeroOnlyWhenEveryVehicleParks) {
  // A folder of this process's own: other runs of the suite may share the temporary folder.
  const std::string dir = testing::TempDir() + "spoton_check_" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string example = std::string(SPOTON_SOURCE_DIR) + "/docs/levels/example.json";
  EXPECT_EQ(exitCodeOf("--check-level " + example), 0);
  // Its code checks the same way.
  EXPECT_EQ(exitCodeOf("--level-code " + example, dir + "/code.txt"), 0);
  EXPECT_EQ(exitCodeOf("--check-level " + dir + "/code.txt"), 0);
  if (FILE* f = std::fopen((dir + "/broken.json").c_str(), "w")) {
    std::fputs("{\"title\": \"x\"", f);
    std::fclose(f);
  }
  EXPECT_EQ(exitCodeOf("--check-level " + dir + "/broken.json"), 2);
  EXPECT_EQ(exitCodeOf("--check-level " + dir + "/missing.json"), 2);
}

}  // namespace
}  // namespace level_test
