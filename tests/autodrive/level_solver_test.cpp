// The solver proves the levels: every level with the car, the bus and the truck, in career
// mode, is planned and then driven with real physics through the driving inputs alone, and
// must end parked with no collision inside the level's time limit.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "autodrive/level_solver.h"
#include "level/level_fixture.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

struct Row {
  int level, vehicle;
  bool parked;
  double seconds, limit;
  int reversals, collisions;
  double clearance, planSeconds;
  double difficulty, careful, hold;
  bool needsReverse, forwardFound, forwardExhausted;
};

std::vector<Row>& table() {
  static std::vector<Row> rows;
  return rows;
}

const char* vehicleName(int v) { return v == 0 ? "car" : v == 1 ? "bus" : v == 2 ? "truck" : "?"; }

std::string rowText(const Row& r) {
  char buf[300];
  std::snprintf(buf, sizeof buf,
                "| %5d | %-7s | %10.1f | %-7s | %-12s | %-6s | %6.1f s | %6.1f s | %5.0f s | %4.1f s | %9d | %10d | %7.2f m | %6.3f s |",
                r.level, vehicleName(r.vehicle), r.difficulty, r.needsReverse ? "yes" : "no", r.forwardFound ? "plan found" : r.forwardExhausted ? "none (all)" : "none (cap)",
                r.parked ? "parked" : "NO", r.seconds, r.careful, r.limit, r.hold, r.reversals, r.collisions, r.clearance, r.planSeconds);
  return buf;
}

const char* kHeader =
    "| level | vehicle | difficulty | reverse | forward-only | result | solver   | careful  | limit   | hold  | reversals | collisions | "
    "clearance | plan    |";

// Prints the whole table when the program ends (a run of the whole program, not one ctest).
class TablePrinter : public testing::Environment {
 public:
  void TearDown() override {
    if (table().size() < 2) return;
    std::printf("\n%s\n", kHeader);
    for (const Row& r : table()) std::printf("%s\n", rowText(r).c_str());
  }
};
const auto* const kPrinter = testing::AddGlobalTestEnvironment(new TablePrinter);

class SolveLevel : public LevelTest, public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(SolveLevel, ParksWithNoCollisionInsideTheTimeLimit) {
  const auto [level, vehicle] = GetParam();
  choose(1, level, vehicle);
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
  load(LevelManager::SceneForLevel(level));
  const double limit = timeLimitFor(LevelLibrary::content().levels[static_cast<size_t>(level)], vehicleFootprint(vehicle));

  const LevelLayout& layout = LevelLibrary::content().levels[static_cast<size_t>(level)];
  // Parallel slots, the tasks the file marks, and every task of the last band (20-29) take
  // reversing or a three-point turn.
  const bool mustReverse = layout.needsReverse || layout.bayKind == BayKind::Parallel || level >= 20;

  autodrive::LevelSolver solver(*eng);
  const autodrive::SolveReport r = solver.solve(std::max(limit * 1.5, 120.0));
  // The same task for a driver who never engages reverse, from the same start.
  const autodrive::ForwardOnlyResult forward = autodrive::planForwardOnly(solver.problem());
  const Row row{level,
                vehicle,
                r.completed,
                r.levelSeconds,
                limit,
                r.reversals,
                r.collisions,
                r.smallestClearanceM,
                r.slowestPlanSeconds,
                r.difficulty.figure,
                r.carefulSeconds,
                r.holdSeconds,
                layout.needsReverse,
                forward.found,
                forward.exhausted};
  table().push_back(row);
  std::printf("%s\n%s\n", kHeader, rowText(row).c_str());
  // The figures scripts/make_levels.py writes into the level file (difficulty, par times).
  if (const char* path = std::getenv("SPOTON_LEVEL_FIGURES")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f,
                   "{\"level\": %d, \"title\": \"%s\", \"vehicle\": \"%s\", \"difficulty\": %.2f, \"careful\": %.2f, \"solver\": %.2f, "
                   "\"reversals\": %d, \"mustReverse\": %s, \"forward\": \"%s\", \"hold\": %.1f, \"limit\": %.0f}\n",
                   level, layout.title.c_str(), vehicleName(vehicle), r.difficulty.figure, r.carefulSeconds, r.levelSeconds, r.difficulty.reversals,
                   mustReverse ? "true" : "false", forward.found ? "found" : forward.exhausted ? "none" : "gave up", r.holdSeconds, limit);
      std::fclose(f);
    }
  }
  if (const char* path = std::getenv("SPOTON_SOLVER_TABLE")) {
    if (FILE* f = std::fopen(path, "a")) {
      std::fprintf(f, "%s\n", rowText(row).c_str());
      std::fclose(f);
    }
  }

  std::string events;
  for (const std::string& e : r.events) events += "  " + e + "\n";
  if (r.trafficWaitSeconds > 0) std::printf("stood %.1f s letting traffic pass\n", r.trafficWaitSeconds);
  if (layout.hill) {
    // The hill start was driven: stopped at the line, stood, moved off without rolling back.
    EXPECT_TRUE(r.hillStart) << "the solver did not see the level's hill start";
    std::printf("hill start: rolled back %.3f m moving off\n", r.rolledBackM);
  }
  EXPECT_TRUE(r.completed) << r.note << "\n" << events;
  EXPECT_FALSE(r.failed) << r.note;
  EXPECT_EQ(r.collisions, 0) << events;
  EXPECT_GT(r.smallestClearanceM, 0.0) << "the body box touched an obstacle\n" << events;
  EXPECT_LE(r.levelSeconds, limit) << "over the level's time limit";
  if (mustReverse) {
    EXPECT_FALSE(forward.found) << "a task that needs reversing can be parked driving forwards";
    EXPECT_TRUE(forward.exhausted) << "the forward-only search gave up after " << forward.expansions << " poses without settling it";
  }
  // The limit is one a careful person meets with room to spare, and no more generous than that.
  EXPECT_GE(limit, r.carefulSeconds * 1.3 - 0.01) << "a careful driver takes " << r.carefulSeconds << " s";
  EXPECT_LE(limit, autodrive::personLimitSeconds(r.carefulSeconds) + 5.0) << "a careful driver takes " << r.carefulSeconds << " s";
}

std::string caseName(const testing::TestParamInfo<std::tuple<int, int>>& info) {
  return "Level" + std::to_string(std::get<0>(info.param)) + "_" + vehicleName(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, SolveLevel, testing::Combine(testing::Range(0, 30), testing::Values(0, 1, 2)), caseName);

}  // namespace
}  // namespace level_test
