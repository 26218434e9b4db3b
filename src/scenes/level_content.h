#pragma once
// The level layouts of assets/levels.json, read once per process on first use: the roads of
// the two layouts, crash zones, stones, the free-driving spawn and goal, and for every level
// index 0..29 its start point, parking bay, time limit and obstacles.
//
// The file is looked for as "levels.json" in $SPOTON_ASSETS_DIR, then in an "assets" folder
// beside the program or above it, then in the source tree's assets/. A missing or refused file
// is logged once as an error naming the file and the entry; the scenes are then built from
// fallbackLevelContent(), so every level still plays.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "state/GameState.h"

// A point on the ground and a heading: [x, z] and a yaw in degrees (0 faces +z, 90 faces +x).
struct GroundPlacement {
  engine::Vec2 position{0, 0};
  float yawDeg = 0;

  engine::Vec3 world(float height = 0) const { return {position.x, height, position.y}; }
};

// A rectangle lying on the ground: centre, size (width along x, length along z before the yaw).
struct GroundSlab {
  GroundPlacement place;
  engine::Vec2 sizeM{1, 1};
};

enum class ObstacleKind { Cone, Barrier, Bollard, ParkedCar };
const char* obstacleKindName(ObstacleKind kind);

struct ObstacleSpec {
  ObstacleKind kind = ObstacleKind::Cone;
  GroundPlacement place;
};

struct LevelLayout {
  GroundPlacement start;
  GroundPlacement bay;
  float timeLimitSeconds = 60;  // the time challenge's limit
  std::vector<ObstacleSpec> obstacles;
};

struct LevelContent {
  std::vector<GroundSlab> track1, track2;
  std::vector<ObstacleSpec> track2Obstacles;
  std::vector<GroundSlab> crashZones;
  std::vector<engine::Vec2> stones;      // loose stones, each its own
  std::vector<engine::Vec2> stonePiles;  // piles of three that move as one
  GroundPlacement freeSpawn, freeGoal;
  std::vector<LevelLayout> levels;       // by level index, exactly kLevelCount
  std::string error;                     // empty when the file was accepted

  static constexpr int kLevelCount = GameState::kLevelCount;
  bool ok() const { return error.empty(); }
};

// Parses and checks a whole file; `sourceName` starts every error message, which names the
// entry and the field: `levels.json: level 3: field "bay.position" must be [x, z]`.
LevelContent parseLevelContent(std::string_view jsonText, std::string_view sourceName = "levels.json");

// One straight road, a bay 30 m ahead of the start for every level: what the scenes use when
// the file cannot be read.
LevelContent fallbackLevelContent();

class LevelLibrary {
 public:
  LevelLibrary() = delete;
  // The content in use (the file's, or the fallback).
  static const LevelContent& content();
  // Why the file was refused; empty when accepted.
  static std::string loadError();
  // Reads this file in place of the default one (tests); false, keeping the fallback, when refused.
  static bool loadFile(const std::filesystem::path& path);
  // Forgets what was read, so the next use reads the default file again.
  static void reset();
  static std::filesystem::path defaultPath();
};
