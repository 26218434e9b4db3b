// assets/levels.json: accepted as shipped and buildable for every vehicle; a broken file is
// refused with the file, the entry and the field named, and the scenes fall back to a plain
// layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"
#include "support/engine_fixture.h"

namespace {

// Checks the level layouts from file text to built scene. The first two tests turn layouts into
// bays, starts and obstacles for concrete vehicle footprints and compare the sizes in metres. The
// next two feed faulty text to the parser and compare the whole error message, first for faults of
// form and then for layouts that parse but cannot be built. The last one loads a broken file
// through LevelLibrary, whose content is shared by the tests, and therefore resets it when done.
TEST(LevelContent, EveryLevelBuildsForEveryVehicleWithBaysItFits) {
  // Another test here loads a broken file into the same library, so this one starts from a reset
  // state whatever order the tests run in.
  LevelLibrary::reset();
  const LevelContent& c = LevelLibrary::content();
  ASSERT_EQ(LevelLibrary::loadError(), "");
  ASSERT_EQ(c.levels.size(), 30u);
  // The loops below ask for footprints 0 to 5, so at least six vehicles must exist.
  ASSERT_GE(engine::VehicleLibrary::count(), 6);
  std::set<BayKind> kinds;
  std::set<std::pair<int, int>> starts;
  int reversing = 0;
  for (size_t i = 0; i < c.levels.size(); ++i) {
    const LevelLayout& l = c.levels[i];
    SCOPED_TRACE("level " + std::to_string(i));
    EXPECT_FALSE(l.title.empty());
    EXPECT_FALSE(l.hint.empty());
    kinds.insert(l.bayKind);
    // needsReverse counts as 0 or 1, so the sum is the number of levels that call for reversing.
    reversing += l.needsReverse;
    for (int v = 0; v < 6; ++v) {
      const VehicleFootprint fp = vehicleFootprint(v);
      SCOPED_TRACE(fp.name);
      std::string why;
      // A result that tests false means the layout cannot be built for this vehicle, and the
      // reason is then in why. The assertion stops the test there, since the checks below
      // dereference b.
      auto b = buildLevel(l, fp, c.roadObstacles(static_cast<int>(i)), &why);
      ASSERT_TRUE(b) << why;
      // The bay holds the vehicle, with room that tightens with the band but never below the test's.
      EXPECT_GE(b->bay.widthM, fp.widthM + 0.59f);
      // The test's size adds 0.7 m to the length; asking for 0.69 leaves a centimetre for float
      // rounding. The 0.59 for the width does the same for 0.6.
      EXPECT_GE(b->bay.lengthM, fp.lengthM + 0.69f);
      EXPECT_GT(glm::distance(b->start.position, b->bay.place.position), fp.lengthM) << "the start is at the bay";
      // A vehicle standing in the middle of its bay is parked.
      EXPECT_FLOAT_EQ(footprintInside(b->bay, {b->bay.place.position, b->bay.place.yawDeg}, {fp.name, v, fp.widthM, fp.lengthM, 0}), 1.0f);
      // Starts are compared for vehicle 0 alone, since they change with the vehicle's length.
      // Multiplying by 10 and cutting to int sorts them into steps of 0.1 m: 2.61 and 2.64 both
      // become 26 and would count as one place, which fails the check for 30 different starts.
      if (v == 0) starts.insert({static_cast<int>(b->start.position.x * 10), static_cast<int>(b->start.position.y * 10)});
      EXPECT_GE(timeLimitFor(l, fp), 15.0f);
    }
  }
  EXPECT_GE(reversing, 12);
  EXPECT_EQ(kinds.size(), 7u) << "every kind of bay is played";
  EXPECT_EQ(starts.size(), 30u) << "every level starts somewhere of its own";
}

// A vehicle the level file gives no limit (the garage's others) gets the car's, stretched by its
// length to the power 0.7 and never shortened; the par time stretches alike, rounded up.
TEST(LevelContent, LimitsAndParTimesOfUnnamedVehiclesStretchWithTheirLength) {
  LevelLayout l;
  l.timeLimitSeconds = 30;
  l.timeLimitsByVehicle = {{"bus", 70}};
  l.parSecondsByVehicle = {{"car", 20}, {"bus", 45}};
  const struct {
    const char* name;
    float lengthM, limit, par;
  } cases[] = {
      {"car", 4.4f, 30, 20},   // the car's own
      {"bus", 12, 70, 45},     // named in the file
      {"mini", 3.0f, 30, 20},  // shorter than the car: the car's
      {"van", 8.8f, 49, 33},   // twice the car's length: 30 x 2^0.7 = 48.7, 20 x 2^0.7 = 32.5
      {"truck", 11, 57, 38},   // 30 x 2.5^0.7 = 57.0 (0.6 would give 52, 0.8 62), 20 x 2.5^0.7 = 38.0
  };
  for (const auto& c : cases) {
    const VehicleFootprint fp{c.name, 0, 2, c.lengthM, 0};
    EXPECT_FLOAT_EQ(timeLimitFor(l, fp), c.limit) << c.name;
    EXPECT_FLOAT_EQ(parSecondsFor(l, fp), c.par) << c.name;
  }
}

TEST(LevelContent, DrivingTestSizesFollowTheVehicle) {
  LevelLayout l;
  l.bayKind = BayKind::Parallel;
  // First the extra width, then the extra length, in metres. The length part is 0 here because the
  // expected length of this parallel bay comes from the vehicle rule below.
  l.marginM = {0.8f, 0};
  l.startL = {{-1.2f, -3}, 0};
  // The expected bay length is lengthOverL times the vehicle's length plus a fixed number of
  // metres. By the row for vehicle 0 a length of 4 m gives 1.5 * 4 + 1 = 7 m; by the row for
  // vehicle 1 a length of 12 m gives 1.5 * 12 - 1 = 17 m.
  struct Case {
    int vehicle;
    float lengthOverL, plus;
  } cases[] = {{0, 1.5f, 1}, {1, 1.5f, -1}, {2, 1.5f, 0}};
  for (const Case& c : cases) {
    const VehicleFootprint v = vehicleFootprint(c.vehicle);
    auto b = buildLevel(l, v, {}, nullptr);
    ASSERT_TRUE(b) << v.name;
    EXPECT_FLOAT_EQ(b->bay.lengthM, c.lengthOverL * v.lengthM + c.plus) << v.name;
    EXPECT_FLOAT_EQ(b->bay.widthM, v.widthM + 0.8f) << v.name;
  }
  // A reverse bay at the test's size: W + 0.6 by L + 0.7, its lane 1.5 L beyond the mouth.
  l.bayKind = BayKind::ReverseBay;
  // The same layout object is reused, so whatever is not set again here carries over from the
  // parallel case.
  l.bay = {{0, 0}, 0};
  l.marginM = {0.6f, 0.7f};
  l.laneWidthL = 1.5f;
  l.startL = {{2.6f, 1.3f}, -90};
  const VehicleFootprint bus = vehicleFootprint(1);
  // No reason is wanted here, so the last argument is null; the assertion below catches a failed
  // build.
  auto b = buildLevel(l, bus, {}, nullptr);
  ASSERT_TRUE(b);
  EXPECT_FLOAT_EQ(b->bay.widthM, bus.widthM + 0.6f);
  EXPECT_FLOAT_EQ(b->bay.lengthM, bus.lengthM + 0.7f);
  // Finds the kerb farthest along the second axis, which is z in the file's [x, z] pairs. Starting
  // from 0 is enough because the bay's centre is at the origin and the kerb sought lies beyond its
  // mouth.
  float farKerb = 0;
  for (const ObstacleSpec& o : b->obstacles)
    if (o.kind == ObstacleKind::Kerb) farKerb = std::max(farKerb, o.place.position.y);
  // Measured from the bay's centre: half the bay, then the lane, then 0.15 m. For a length of 12 m
  // that is 6.35 + 18 + 0.15 = 24.5 m.
  EXPECT_NEAR(farKerb, b->bay.lengthM / 2 + 1.5f * bus.lengthM + 0.15f, 0.01f);
}

TEST(LevelContent, BrokenFilesAreRefusedNamingTheEntry) {
  const std::string head = R"({"tracks": {"track1": [], "track2": [], "track2Obstacles": []},
      "freeDriving": {"spawn": {"position": [0, 0]}, "goal": {"position": [0, 9]}}, "levels": [)";
  auto one = [&](const std::string& level) { return head + level + "]}"; };
  const std::string good = R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40]},
                               "start": {"position": [0, -3]}, "timeLimitSeconds": 60)";
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"[1, 2", "levels.json: not valid JSON"},
      {R"({"levels": []})", "levels.json: file: field \"tracks\" is missing"},
      {R"({"tracks": {"track1": [], "track2": [], "track2Obstacles": [{"kind": "tree", "position": [0, 0]}]},
           "freeDriving": {"spawn": {"position": [0, 0]}, "goal": {"position": [0, 9]}}, "levels": []})",
       "levels.json: tracks: track2Obstacles 0: field \"kind\" must be one of cone, barrier, bollard, parked_car, wall, kerb"},
      {one(R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0]}, "start": {"position": [0, 0]},
               "timeLimitSeconds": 60})"),
       "levels.json: level 0: field \"bay.position\" must be [x, z] of finite numbers in the float range"},
      {one(R"({"title": "t", "bay": {"kind": "perpendicular", "position": [0, 4]}, "start": {"position": [0, 0]},
               "timeLimitSeconds": 60})"),
       "levels.json: level 0: field \"hint\" is missing"},
      {one(R"({"title": "t", "hint": "h", "bay": {"position": [0, 4]}, "start": {"position": [0, 0]}, "timeLimitSeconds": 60})"),
       "levels.json: level 0: field \"bay.kind\" is missing"},
      // Beyond the float range, though a double holds it.
      {one(R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 4e39]}, "start": {"position": [0, 0]},
               "timeLimitSeconds": 60})"),
       "levels.json: level 0: field \"bay.position\" must be [x, z] of finite numbers in the float range"},
      {one(good + R"(, "timeLimitsByVehicle": {"bus": 1e300}})"),
       "levels.json: level 0: field \"timeLimitsByVehicle.bus\" must be a finite number in the float range"},
      {one(good + R"(, "parSecondsByVehicle": {"truck": 0}})"), "levels.json: level 0: field \"parSecondsByVehicle.truck\" must be positive"},
      {one(good + R"(, "difficulty": -3})"), "levels.json: level 0: field \"difficulty\" must not be negative"},
      {one(good + R"(, "features": [{"kind": "cone", "position": [0, "a"]}]})"),
       "levels.json: level 0: features 0: field \"position\" must be [x, z] of finite numbers in the float range"},
      {one(good + "}"), "levels.json: file: field \"levels\" must list 30 levels, it has 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLevelContent(c.text).error, c.error) << c.text;
}

// Sizes, counts and angles past what a level can be are refused naming the entry, the field
// and the range (a level of 20,000 cones took 15 s and 960 MB to load).
TEST(LevelContent, ValuesPastTheirPlausibleRangeAreRefusedWithTheRange) {
  std::ifstream in(std::filesystem::path(SPOTON_SOURCE_DIR) / "assets" / "levels.json");
  const nlohmann::json shipped = nlohmann::json::parse(in);
  ASSERT_TRUE(parseLevelContent(shipped.dump()).ok());
  using J = nlohmann::json;
  struct Case {
    const char* what;
    std::function<void(J&)> change;
    const char* error;
  } cases[] = {
      {"20,000 cones",
       [](J& f) {
         J& l = f["levels"][3];
         l["features"] = J::array();
         for (int i = 0; i < 100; ++i) l["features"].push_back({{"kind", "cone"}, {"from", {-3, 3}}, {"to", {3, 3}}, {"count", 200}});
       },
       "levels.json: level 3: field \"features\" makes 20000 obstacles, more than the 1000 a level may have"},
      {"400 features",
       [](J& f) {
         J& l = f["levels"][3];
         l["features"] = J::array();
         for (int i = 0; i < 400; ++i) l["features"].push_back({{"kind", "cone"}, {"position", {3, 3}}});
       },
       "levels.json: level 3: field \"features\" may hold at most 300 entries (it holds 400)"},
      {"a bay 1,000 km out", [](J& f) { f["levels"][2]["bay"]["position"] = {0, 1e6}; },
       "levels.json: level 2: field \"bay.position\" must lie within 5000 of 0 on each axis (it is [0, 1e+06])"},
      {"a bay at 5 degrees", [](J& f) { f["levels"][2]["bay"]["angle"] = 5; },
       "levels.json: level 2: field \"bay.angle\" must be between 30 and 90 (it is 5)"},
      {"a lane 500 lengths wide", [](J& f) { f["levels"][2]["bay"]["lane"] = 500; },
       "levels.json: level 2: field \"bay.lane\" must be between 0.5 and 20 (it is 500)"},
      {"a margin of 100 m", [](J& f) { f["levels"][2]["bay"]["margin"] = {100, 1}; },
       "levels.json: level 2: field \"bay.margin\" must be between 0 and 10 (it is 100)"},
      {"a start 10,000 lengths off", [](J& f) { f["levels"][4]["start"]["position"] = {1e4, 0}; },
       "levels.json: level 4: field \"start.position\" must lie within 50 of 0 on each axis (it is [10000, 0])"},
      {"a yaw of 1e20", [](J& f) { f["levels"][4]["start"]["yaw"] = 1e20; },
       "levels.json: level 4: field \"start.yaw\" must be between -720 and 720 (it is 1e+20)"},
      {"a time limit of 1e9 s", [](J& f) { f["levels"][5]["timeLimitSeconds"] = 1e9; },
       "levels.json: level 5: field \"timeLimitSeconds\" must be between 1 and 3600 (it is 1e+09)"},
      {"a road 10,000 km long", [](J& f) { f["tracks"]["track1"][0]["size"] = {12, 1e7}; },
       "levels.json: tracks: track1 0: field \"size\" must lie within 5000 of 0 on each axis (it is [12, 1e+07])"},
      {"a traffic loop 10,000 lengths off", [](J& f) { f["levels"][5]["traffic"] = {{{"loop", {{0, 3}, {1, 3}, {1e4, 4}}}}}; },
       "levels.json: level 5: traffic 0: loop 2: field \"loop\" must lie within 50 of 0 on each axis (it is [10000, 4])"},
      {"1,000 stones",
       [](J& f) {
         f["stones"] = J::array();
         for (int i = 0; i < 1000; ++i) f["stones"].push_back({i * 0.1, 5});
       },
       "levels.json: file: field \"stones\" may hold at most 300 entries (it holds 1000)"},
      {"300 levels",
       [](J& f) {
         while (f["levels"].size() < 300) f["levels"].push_back(f["levels"][0]);
       },
       "levels.json: file: field \"levels\" must list 30 levels, it has 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    J file = shipped;
    c.change(file);
    EXPECT_EQ(parseLevelContent(file.dump()).error, c.error);
  }
}

// A file whose layout cannot be built for one of the vehicles is refused naming the level,
// the vehicle and what is wrong.
TEST(LevelContent, LayoutsThatCannotBeBuiltAreRefusedNamingLevelAndVehicle) {
  const std::string head = R"({"tracks": {"track1": [], "track2": [], "track2Obstacles": []},
      "freeDriving": {"spawn": {"position": [0, 0]}, "goal": {"position": [0, 9]}}, "levels": [)";
  auto file = [&](const std::string& level) {
    std::string s = head;
    for (int i = 0; i < 30; ++i) s += (i ? "," : "") + level;
    return s + "]}";
  };
  const std::vector<VehicleFootprint> vehicles = {vehicleFootprint(1), vehicleFootprint(0)};
  struct Case {
    const char* level;
    const char* error;
  } cases[] = {
      // A cone 0.62 L ahead of the bay's centre: past the bus's bay, on the car's (its margin is
      // a larger share of its length).
      {R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40], "neighbours": false},
           "start": {"position": [0, -3]}, "timeLimitSeconds": 60, "features": [{"kind": "cone", "position": [0, 0.62]}]})",
       "levels.json: level 0: cannot be built for vehicle 0 (car): field \"bay\": the bay overlaps a cone (feature obstacle 0)"},
      {R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40], "neighbours": false},
           "start": {"position": [0, -3]}, "timeLimitSeconds": 60, "features": [{"kind": "bollard", "position": [0, -3]}]})",
       "levels.json: level 0: cannot be built for vehicle 1 (bus): field \"start\": the start is inside a bollard (feature obstacle 0)"},
      {R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40], "margin": [0.1, 1]},
           "start": {"position": [0, -3]}, "timeLimitSeconds": 60})",
       "levels.json: level 0: cannot be built for vehicle 1 (bus): field \"bay.margin\": leaves no room around the bus"},
      // An upper deck: the ramp has to come up onto its edge, and the bay has to lie on it.
      {R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40]}, "start": {"position": [0, -6]},
           "timeLimitSeconds": 60, "deck": {"from": [-2, -1], "to": [2, 3], "foot": [0, -3], "yaw": 0, "up": 1.6}})",
       "levels.json: level 0: cannot be built for vehicle 1 (bus): field \"deck\": the ramp must arrive on the deck's edge, inside it"},
      {R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40]}, "start": {"position": [0, -6]},
           "timeLimitSeconds": 60, "deck": {"from": [-2, 1], "to": [2, 3], "foot": [0, -0.6], "yaw": 0, "up": 1.6}})",
       "levels.json: level 0: cannot be built for vehicle 1 (bus): field \"deck\": the bay must lie on the deck"},
      // A hill: the stop line on the way up, with room for the vehicle below it; clear of the bay.
      {R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40]}, "start": {"position": [0, -6]},
           "timeLimitSeconds": 60, "hill": {"foot": [0, -5], "up": 1.6, "line": 1.0}})",
       "levels.json: level 0: cannot be built for vehicle 1 (bus): field \"hill.line\": the stop line must lie on the way up, a vehicle length and more from its foot"},
      {R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 40], "neighbours": false}, "start": {"position": [0, -6]},
           "timeLimitSeconds": 60, "hill": {"foot": [0, -3.5], "up": 1.6, "top": 0.6, "down": 1.6, "line": 1.3}})",
       "levels.json: level 0: cannot be built for vehicle 1 (bus): field \"hill\": the hill overlaps the bay"},
  };
  for (const Case& c : cases) EXPECT_EQ(parseLevelContent(file(c.level), "levels.json", vehicles).error, c.error);
}

TEST(LevelContent, AnUnreadableFileLeavesAPlainLayoutForEveryLevel) {
  engine::Log::setStderrEnabled(false);
  // Drops earlier messages, so the search for the refusal below cannot find one from another test.
  engine::Log::clearCaptured();
  auto path = std::filesystem::temp_directory_path() / "spoton-levels-broken.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // loadFile reads it.
  std::ofstream(path) << "{\"levels\": 3}";
  EXPECT_FALSE(LevelLibrary::loadFile(path));
  EXPECT_NE(LevelLibrary::loadError().find("field \"tracks\" is missing"), std::string::npos);
  EXPECT_TRUE(engine::Log::contains("level layouts refused"));
  EXPECT_EQ(LevelLibrary::content().levels.size(), 30u);
  // Level 29 is the last index, so the plain layouts must reach the end of the list and suit the
  // six vehicles.
  for (int v = 0; v < 6; ++v) EXPECT_GT(LevelLibrary::built(29, v).bay.lengthM, vehicleFootprint(v).lengthM);
  // The checks above are EXPECTs, which carry on after a failure, so the file, the library and the
  // log setting are restored even then.
  std::filesystem::remove(path);
  LevelLibrary::reset();
  engine::Log::setStderrEnabled(true);
}

}  // namespace

namespace {

// The career gets harder: the solver's difficulty figure (written into the file from its plans)
// rises through each band of ten, each band is harder than the one before on average, the last
// band starts above the first band's middle, and the final challenge is the hardest of all. (A
// band starts easier than the last task of the one before: a new skill begins gently.)
TEST(LevelContent, TheCareerGetsHarderBandByBand) {
  const auto& levels = LevelLibrary::content().levels;
  ASSERT_EQ(levels.size(), 30u);
  double bandMean[3] = {};
  float hardest = 0;
  for (int i = 0; i < 30; ++i) {
    const float d = levels[static_cast<size_t>(i)].difficulty;
    EXPECT_GT(d, 0) << "level " << i << " has no measured difficulty";
    if (i % 10) EXPECT_GT(d, levels[static_cast<size_t>(i - 1)].difficulty) << "level " << i << " is no harder than the one before";
    bandMean[i / 10] += d / 10.0;
    hardest = std::max(hardest, d);
  }
  EXPECT_LT(bandMean[0], bandMean[1]);
  EXPECT_LT(bandMean[1], bandMean[2]);
  for (int i = 20; i < 30; ++i) EXPECT_GT(levels[static_cast<size_t>(i)].difficulty, levels[5].difficulty) << "level " << i;
  EXPECT_EQ(levels[29].difficulty, hardest);
}

}  // namespace

namespace {

engine::Vec2 ahead(float yawDeg) { return {std::sin(glm::radians(yawDeg)), std::cos(glm::radians(yawDeg))}; }
engine::Vec2 rightwards(float yawDeg) { return {std::cos(glm::radians(yawDeg)), -std::sin(glm::radians(yawDeg))}; }

// Whether two rectangles on the ground (centre, heading, half width across, half length along)
// overlap: no separating axis among their four edges' normals.
bool rectsOverlap(engine::Vec2 ca, float yawA, engine::Vec2 ha, engine::Vec2 cb, float yawB, engine::Vec2 hb) {
  const engine::Vec2 axes[4] = {rightwards(yawA), ahead(yawA), rightwards(yawB), ahead(yawB)};
  for (const engine::Vec2& n : axes) {
    auto reach = [&](float yaw, engine::Vec2 h) {
      return h.x * std::abs(glm::dot(rightwards(yaw), n)) + h.y * std::abs(glm::dot(ahead(yaw), n));
    };
    if (std::abs(glm::dot(cb - ca, n)) > reach(yawA, ha) + reach(yawB, hb)) return false;
  }
  return true;
}

}  // namespace

// Backing into a reverse bay on an arc a little too wide, the rear corner crosses the bay's
// side line at the mouth: it meets no kerb there, whichever side and however far round the
// vehicle is, for every vehicle on every reverse bay of the career.
TEST(LevelContent, AReverseBaysMouthLetsAWideRearCornerThrough) {
  LevelLibrary::reset();
  const LevelContent& c = LevelLibrary::content();
  int bays = 0;
  for (size_t i = 0; i < c.levels.size(); ++i) {
    const LevelLayout& l = c.levels[i];
    if (l.bayKind != BayKind::ReverseBay) continue;
    ++bays;
    for (int v : {0, 1, 2}) {
      const VehicleFootprint fp = vehicleFootprint(v);
      auto b = buildLevel(l, fp, c.roadObstacles(static_cast<int>(i)), nullptr);
      ASSERT_TRUE(b);
      const float bayYaw = b->bay.place.yawDeg;
      auto world = [&](engine::Vec2 uv) { return b->bay.place.position + rightwards(bayYaw) * uv.x + ahead(bayYaw) * uv.y; };
      const float side = b->bay.widthM / 2 + 0.3f, hd = b->bay.lengthM / 2;
      for (float s : {-1.0f, 1.0f})
        for (float turned : {15.0f, 30.0f, 45.0f}) {
          // The nose points out of the bay and away from this side; the rear's centre just
          // inside the mouth; the rear corner on this side 35 cm past the side kerb's line.
          const float rel = -s * turned;
          const engine::Vec2 h = ahead(rel), r = rightwards(rel);
          engine::Vec2 rear{0, hd - 0.3f};
          const engine::Vec2 corner = rear + r * (s * fp.widthM / 2);
          rear.x += s * (side + 0.35f) - corner.x;
          const engine::Vec2 centreUV = rear + h * (fp.lengthM / 2);
          for (const ObstacleSpec& o : b->obstacles) {
            const engine::Vec3 sz = o.size();
            EXPECT_FALSE(rectsOverlap(world(centreUV), bayYaw + rel, {fp.widthM / 2, fp.lengthM / 2}, o.place.position, o.place.yawDeg,
                                      {sz.x / 2, sz.z / 2}))
                << "level " << i << ", " << fp.name << ", side " << s << ", turned " << turned << " degrees: touches the "
                << obstacleKindName(o.kind) << " at " << o.place.position.x << ", " << o.place.position.y;
          }
        }
    }
  }
  EXPECT_GE(bays, 3);
}
