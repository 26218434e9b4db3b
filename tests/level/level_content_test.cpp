// assets/levels.json: accepted as shipped; a broken file is refused with the entry named and
// the scenes fall back to a plain layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "scenes/level_content.h"
#include "support/engine_fixture.h"

namespace {

TEST(LevelContent, TheShippedFileHasThirtyPlayableLevels) {
  LevelLibrary::reset();
  const LevelContent& c = LevelLibrary::content();
  ASSERT_EQ(LevelLibrary::loadError(), "");
  ASSERT_EQ(c.levels.size(), 30u);
  EXPECT_FALSE(c.track1.empty());
  EXPECT_FALSE(c.track2.empty());
  EXPECT_FALSE(c.track2Obstacles.empty());
  EXPECT_FALSE(c.crashZones.empty());
  EXPECT_FALSE(c.stones.empty());
  for (size_t i = 0; i < c.levels.size(); ++i) {
    const LevelLayout& l = c.levels[i];
    SCOPED_TRACE(i);
    EXPECT_GT(glm::distance(l.start.position, l.bay.position), 25.0f) << "the bay is not at the start";
    EXPECT_FALSE(l.obstacles.empty());
    EXPECT_GT(l.timeLimitSeconds, 30);
    // Nothing stands on the bay itself, nor on the start.
    for (const ObstacleSpec& o : l.obstacles) {
      EXPECT_GT(glm::distance(o.place.position, l.bay.position), 2.0f) << obstacleKindName(o.kind);
      EXPECT_GT(glm::distance(o.place.position, l.start.position), 4.0f) << obstacleKindName(o.kind);
    }
  }
}

TEST(LevelContent, BrokenFilesAreRefusedNamingTheEntry) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[1, 2", "levels.json: not valid JSON"},
      {R"({"levels": []})", "levels.json: file: field \"tracks\" is missing"},
      {R"({"tracks": {"track1": [], "track2": [], "track2Obstacles": [{"kind": "tree", "position": [0, 0]}]},
           "freeDriving": {"spawn": {"position": [0, 0]}, "goal": {"position": [0, 9]}}, "levels": []})",
       "levels.json: tracks: track2Obstacles 0: field \"kind\" must be one of cone, barrier, bollard, parked_car"},
      {R"({"tracks": {"track1": [], "track2": [], "track2Obstacles": []},
           "freeDriving": {"spawn": {"position": [0, 0]}, "goal": {"position": [0, 9]}},
           "levels": [{"start": {"position": [0, 0]}, "bay": {"position": [0]}, "timeLimitSeconds": 60}]})",
       "levels.json: file: levels 0: field \"bay.position\" must be [x, z]"},
      {R"({"tracks": {"track1": [], "track2": [], "track2Obstacles": []},
           "freeDriving": {"spawn": {"position": [0, 0]}, "goal": {"position": [0, 9]}},
           "levels": [{"start": {"position": [0, 0]}, "bay": {"position": [0, 30]}, "timeLimitSeconds": 60}]})",
       "levels.json: file: field \"levels\" must list 30 levels, it has 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLevelContent(c.text).error, c.error);
}

TEST(LevelContent, AnUnreadableFileLeavesAPlainLayoutForEveryLevel) {
  engine::Log::setStderrEnabled(false);
  engine::Log::clearCaptured();
  auto path = std::filesystem::temp_directory_path() / "spoton-levels-broken.json";
  std::ofstream(path) << "{\"levels\": 3}";
  EXPECT_FALSE(LevelLibrary::loadFile(path));
  EXPECT_NE(LevelLibrary::loadError().find("field \"tracks\" is missing"), std::string::npos);
  EXPECT_TRUE(engine::Log::contains("level layouts refused"));
  EXPECT_EQ(LevelLibrary::content().levels.size(), 30u);
  std::filesystem::remove(path);
  LevelLibrary::reset();
  engine::Log::setStderrEnabled(true);
}

}  // namespace
