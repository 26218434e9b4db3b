#pragma once
// The level layouts of assets/levels.json, read once per process on first use: the roads of
// the two layouts, crash zones, stones, the free-driving spawn and goal, and for every level
// index 0..29 its parking task.
//
// A level is written around its bay, so that one layout serves every vehicle: the bay is
// sized from the driven vehicle's width W and length L (plus the level's margins), and the
// start, the lanes and the obstacles of the level are written in the bay's own frame, in
// units of L (a bus gets a lane 2.7 times as wide as a car's). buildLevel() turns a layout and
// a vehicle into metres: the painted bay, the start, and every obstacle with its size. The
// loader builds every level for every vehicle in assets/vehicles.json and refuses the file,
// naming the level and the vehicle, when one cannot be built (a bay that overlaps an obstacle,
// a start inside one).
//
// The file is looked for as "levels.json" in $SPOTON_ASSETS_DIR, then in an "assets" folder
// beside the program or above it, then in the source tree's assets/. A missing or refused file
// is logged once as an error naming the file and the entry; the scenes are then built from
// fallbackLevelContent(), so every level still plays.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Cones are light loose bodies; everything else stays where it is put. Walls and kerbs are
// straight runs of any length; a kerb is the raised edge of a pavement, a wall a garage or
// dock wall.
enum class ObstacleKind { Cone, Barrier, Bollard, ParkedCar, Wall, Kerb };
const char* obstacleKindName(ObstacleKind kind);
std::optional<ObstacleKind> obstacleKindNamed(std::string_view name);
// The collision box of a kind at its standard size (width, height, length).
engine::Vec3 obstacleDefaultSize(ObstacleKind kind);
constexpr float kConeMassKg = 2.5f;

struct ObstacleSpec {
  ObstacleKind kind = ObstacleKind::Cone;
  GroundPlacement place;
  engine::Vec3 sizeM{0, 0, 0};  // 0: the kind's standard size
  bool endWall = false;         // the closed end of a garage or a dock: driven into fast, a crash
  float baseM = 0;              // the height it stands on (an upper deck's obstacles stand on the deck)
  engine::Vec3 size() const;
};

// The kinds of parking bay. Each brings its own surroundings (see buildLevel).
enum class BayKind { Perpendicular, ReverseBay, Parallel, Angled, Garage, LoadingDock, BusStop };
const char* bayKindName(BayKind kind);

// One obstacle (or a row of them) of a layout, in the bay's frame: u to the right of the
// parked vehicle's heading, v along it, both in vehicle lengths; yaw relative to the bay.
struct FeatureSpec {
  ObstacleKind kind = ObstacleKind::Cone;
  engine::Vec2 from{0, 0};        // a point, or the start of a run
  engine::Vec2 to{0, 0};          // the end of a run (walls and kerbs: the run's far end)
  bool run = false;               // from..to given
  int count = 1;                  // objects along the run (cones, bollards, barriers, cars)
  float yawDeg = 0;
};

// A car that drives a closed loop round the lot and stops for the player: its route in the bay's
// frame (vehicle lengths), its pace, and where on the loop it starts (0..1 of the way round).
struct TrafficSpec {
  std::vector<engine::Vec2> loopL;
  float speedKmh = 8;
  float startShare = 0;
};

// A hill on the way to the bay, the driving test's hill start: a slope up, a level top and a
// slope down between two rails, with a stop line painted across the way up. The vehicle has to
// stop with its front bumper at the line, stand for the level's hold, and move off again
// without rolling back (HillStart judges it). Lengths are along the ground, in vehicle
// lengths L; the width is the vehicle's own plus `marginM`.
struct HillSpec {
  engine::Vec2 footL{0, 0};  // bay frame: the middle of the foot of the way up
  float yawDeg = 0;          // relative to the bay: the way up faces this heading
  float marginM = 1.6f;      // between the rails, beyond the vehicle's width
  float slopeDeg = 6;        // the way up; the way down falls as far over its own length
  float upL = 1.6f, topL = 0.6f, downL = 1.6f;
  float lineL = 1.3f;        // the stop line, from the foot along the way up
};

// An upper deck the bay lies on, reached by a ramp from the ground: a multi-storey car park.
// The deck is a rectangle of the bay's frame (vehicle lengths) with a parapet wall round it,
// open only where the ramp comes up; the bay, its own kerbs and neighbours, and every feature
// inside the rectangle stand on the deck. The ramp climbs `slopeDeg` over `upL` from its foot
// (bay frame, L) in the heading `yawDeg` (relative to the bay) and meets the deck's edge.
struct DeckSpec {
  engine::Vec2 fromL{-3, -1}, toL{3, 3};  // opposite corners of the deck
  engine::Vec2 footL{0, 0};
  float yawDeg = 0;
  float marginM = 1.6f;  // the ramp's width beyond the vehicle's
  float slopeDeg = 6;
  float upL = 1.6f;
};

struct LevelLayout {
  std::string title, hint;        // shown before the engine starts
  BayKind bayKind = BayKind::Perpendicular;
  GroundPlacement bay;            // the bay's centre (metres) and the parked heading
  engine::Vec2 marginM{1.6f, 1.6f};  // painted size beyond W x L (parallel kinds: see buildLevel)
  int laneSide = -1;              // parallel kinds: the lane is on this side (-1 left, +1 right)
  float angleDeg = 90;            // angled bays: the angle between bay and lane
  float laneWidthL = 2.0f;        // approach lane in front of the bay's mouth, in L
  bool neighbours = true;         // parked vehicles beside the bay
  GroundPlacement startL;         // in the bay frame: position in L, yaw relative to the bay
  float timeLimitSeconds = 60;    // the time challenge's limit with the car
  std::vector<std::pair<std::string, float>> timeLimitsByVehicle;  // by vehicle name, where set
  // What a careful driver takes on the solver's path, by vehicle name (the level page shows it).
  std::vector<std::pair<std::string, float>> parSecondsByVehicle;
  // The solver's difficulty figure of the task (0: not measured); rises through the career.
  float difficulty = 0;
  bool backIn = false;            // the vehicle parks backed in: the bay's mouth is ahead of it
  bool needsReverse = false;      // the level cannot be finished without reversing
  bool bothWays = false;          // the bay accepts the vehicle nose in or backed in (a plain perpendicular bay the task gives no way for)
  // The bay is entered reversing: backed in, or a slot along the kerb (a parallel slot, a bus
  // stop's bay), too short to drive into nose first.
  bool entersReversing() const { return !bothWays && (backIn || bayKind == BayKind::Parallel || bayKind == BayKind::BusStop); }
  float holdSeconds = 1.0f;       // standing parked this long completes (the level's, else the file's)
  std::vector<FeatureSpec> features;
  std::vector<TrafficSpec> traffic;
  std::optional<HillSpec> hill;
  std::optional<DeckSpec> deck;
};

// A vehicle as the layouts need it: its collision box on the ground.
struct VehicleFootprint {
  std::string name = "car";
  int index = 0;
  float widthM = 1.8f, lengthM = 4.4f;
  float centreZM = 0;  // the box's centre ahead of the vehicle's origin
};
VehicleFootprint vehicleFootprint(int vehicleIndex);

// The painted rectangle a vehicle parks in: centre, heading of the parked vehicle, and size
// (width across that heading, length along it).
struct BayRect {
  GroundPlacement place;
  float widthM = 3.4f, lengthM = 6.0f;
};

// A traffic car's loop in world metres; the car is as big as the driven vehicle.
struct TrafficRoute {
  std::vector<engine::Vec2> points;
  float speedKmh = 8;
  float startM = 0;                 // along the loop from its first point
  engine::Vec3 sizeM{1.8f, 1.45f, 4.4f};
};

// A hill in world metres for one vehicle: the foot of the way up (its middle, on the ground)
// and the heading up it; lengths along the ground; the top stands `riseM` high.
struct BuiltHill {
  GroundPlacement foot;
  float widthM = 3.4f, slopeDeg = 6;
  float upM = 7, topM = 2.6f, downM = 5.3f, lineM = 5.7f;
  float riseM() const;
  // The middle of the stop line on the slope's surface (world metres).
  engine::Vec3 linePoint() const;
  // The ground's height under a point of the hill's way (metres along it from the foot).
  float heightAt(float alongM) const;
};

// An upper deck in world metres: its rectangle (centre on the ground, size), its height, and
// the ramp up to it (foot, heading, width, length along the ground).
struct BuiltDeck {
  GroundSlab area;
  float heightM = 2;
  GroundPlacement foot;
  float widthM = 3.4f, upM = 7;
};

// A layout in metres for one vehicle.
struct BuiltLevel {
  BayRect bay;
  GroundPlacement start;
  std::vector<ObstacleSpec> obstacles;  // world placements, each with its size
  std::vector<TrafficRoute> traffic;
  std::optional<BuiltHill> hill;
  std::optional<BuiltDeck> deck;
};

// Builds a layout for a vehicle. `extraObstacles` (the road layout's own obstacles) take part
// in the checks. On failure returns nullopt and writes why into `error`, naming the field.
std::optional<BuiltLevel> buildLevel(const LevelLayout& layout, const VehicleFootprint& vehicle,
                                     const std::vector<ObstacleSpec>& extraObstacles, std::string* error);

// The time challenge's limit of a layout for a vehicle: its own where the layout sets one,
// else the car's, stretched with the vehicle's length.
float timeLimitFor(const LevelLayout& layout, const VehicleFootprint& vehicle);
// The par time of a layout for a vehicle (seconds): its own, else the car's stretched with the
// vehicle's length; 0 when the file gives none.
float parSecondsFor(const LevelLayout& layout, const VehicleFootprint& vehicle);

// The share (0..1) of a vehicle's footprint at `vehicle` that lies inside the bay's lines, and
// the angle (degrees, 0..180) between its heading and the bay's.
float footprintInside(const BayRect& bay, const GroundPlacement& vehicle, const VehicleFootprint& v);
float headingOff(const BayRect& bay, float vehicleYawDeg);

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
  // The road layout's obstacles a level index plays with (the second layout's, or none).
  const std::vector<ObstacleSpec>& roadObstacles(int levelIndex) const;
  static bool usesSecondLayout(int levelIndex);
};

// Parses and checks a whole file; `sourceName` starts every error message, which names the
// entry and the field: `levels.json: level 3: field "bay.position" must be [x, z]`. Every
// level is built for every vehicle in `vehicles` (none: parsing only).
LevelContent parseLevelContent(std::string_view jsonText, std::string_view sourceName = "levels.json",
                               const std::vector<VehicleFootprint>& vehicles = {});

// One level on its own (a file of levels.json's "levels" entries' form, a shared code), read
// with the same checks and built for every vehicle in `vehicles`. On failure returns nothing
// and writes the reason into `error`, starting with `sourceName`.
std::optional<LevelLayout> parseLevelLayout(std::string_view jsonText, std::string_view sourceName,
                                            const std::vector<VehicleFootprint>& vehicles, std::string* error);
// The JSON text a layout is read back from by parseLevelLayout (compact, keys in a fixed order,
// numbers to the millimetre and the tenth of a degree: writing what it read gives the same text).
std::string levelLayoutJson(const LevelLayout& layout);

// One straight road, a generous bay ahead of the start for every level: what the scenes use
// when the file cannot be read.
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
  // Every vehicle of the vehicle data, as the loader checks the layouts against them.
  static std::vector<VehicleFootprint> allVehicles();
  // A level of the content in use built for a vehicle; the fallback's level when the content's
  // cannot be built (which the loader has already ruled out for the known vehicles).
  static BuiltLevel built(int levelIndex, int vehicleIndex);

  // A layout played in place of one level index (a level file being checked, a shared code,
  // the daily level) until cleared: content() and built() show it there, the file's levels
  // elsewhere. Refused, changing nothing, when it cannot be built for every vehicle.
  static bool setCustom(int levelIndex, const LevelLayout& layout, std::string* error = nullptr);
  static void clearCustom();
  // The level index a custom layout stands in for, or -1.
  static int customIndex();
};
