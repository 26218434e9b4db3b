// The busy lot's traffic: a car drives its loop at its pace, stops while the player's vehicle
// stands in its way and moves off once the way is clear; a hit with it is a collision; the level
// file's traffic is checked on load.
#include "level/CollisionItem.h"
#include "level/TrafficCar.h"
#include "level_fixture.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

// Finds the first level that lists traffic, so the tests don't depend on its place in the level
// file. Returns -1 when there is none; callers must check that before they use it as an index.
int trafficLevel() {
  const auto& levels = LevelLibrary::content().levels;
  for (size_t i = 0; i < levels.size(); ++i)
    if (!levels[i].traffic.empty()) return static_cast<int>(i);
  return -1;
}

class TrafficTest : public LevelTest {
 protected:
  // Dereferences the search result unchecked, so a level with traffic has to be loaded first.
  TrafficCar& traffic() { return *world::findObjectOfType<TrafficCar>(); }
  // Drops the height. The result's y is the world's z, the same layout as the route points, so the
  // two can be compared directly.
  Vec2 ground(const Transform& t) const { return {t.position().x, t.position().z}; }
};

TEST_F(TrafficTest, DrivesItsLoopAtItsPaceOnceTheEngineIsStarted) {
  const int level = trafficLevel();
  ASSERT_GE(level, 0) << "no level of the file has traffic";
  choose(1, level, 0);
  load(LevelManager::SceneForLevel(level));
  TrafficCar& car = traffic();
  const float before = car.distanceM;
  seconds(2);
  EXPECT_FLOAT_EQ(car.distanceM, before) << "it waits for the engine";
  startDriving();
  // The player stays at the start, out of its way.
  drive(0, 1);
  const Vec2 at = ground(car.transform());
  seconds(5);
  // Dividing by 3.6 turns km/h into m/s: at 9 km/h the car does 2.5 m/s, so 12.5 m in 5 s. The 0.3
  // m margin leaves room for the frames around the start.
  EXPECT_NEAR(car.distanceM - before, car.speedKmh / 3.6f * 5, 0.3f);
  // The distance counter alone could grow while the object stood still, so the transform has to
  // have moved too.
  EXPECT_GT(glm::length(ground(car.transform()) - at), 3.0f);
  EXPECT_FALSE(car.waiting);
  // Round a corner it faces along its way, never across it.
  for (float d = 0; d < TrafficCar::RouteLength(car.route); d += 0.5f) {
    // The short chord to a point 0.3 m further on gives the direction of travel. Near the end of
    // the loop d + 0.3 runs past its length, so PointAt has to carry on from the beginning.
    const Vec2 ahead = TrafficCar::PointAt(car.route, d + 0.3f) - TrafficCar::PointAt(car.route, d);
    const float yaw = TrafficCar::YawAt(car.route, d, car.lengthM);
    // Yaw is measured from +z towards +x: 0 degrees gives (0, 1) and 90 gives (1, 0).
    const Vec2 facing{std::sin(glm::radians(yaw)), std::cos(glm::radians(yaw))};
    // A dot product above 0.5 allows up to 60 degrees between the two, enough for cutting a corner
    // but not for standing across the way.
    EXPECT_GT(glm::dot(glm::normalize(ahead), facing), 0.5f) << d;
  }
}

TEST_F(TrafficTest, StopsForThePlayerAheadAndAHitIsACollision) {
  const int level = trafficLevel();
  ASSERT_GE(level, 0);
  choose(1, level, 0);
  load(LevelManager::SceneForLevel(level));
  startDriving();
  drive(0, 1);
  seconds(2.5f);  // the obstacles find the goal
  TrafficCar& car = traffic();
  // The player's vehicle stands across its way 2.5 m ahead of its nose.
  const float ahead = car.distanceM + car.lengthM * 0.5f + 2.5f;
  const Vec2 p = TrafficCar::PointAt(car.route, ahead);
  // Turned 90 degrees from the route, so the vehicle blocks the way with its long side.
  putVehicle({p.x, 0.05f, p.y}, TrafficCar::YawAt(car.route, ahead, 1) + 90);
  seconds(1);
  EXPECT_TRUE(car.waiting);
  const float stoppedAt = car.distanceM;
  seconds(3);
  EXPECT_FLOAT_EQ(car.distanceM, stoppedAt) << "it waits as long as the player stands there";
  // Read before the hit below. CollisionCount counts down, so a collision shows as a value under
  // this one.
  const int allowance = goal().CollisionCount;

  // Gone: it moves off after its pause.
  putVehicle(vehicle().transform().position() + Vec3(0, 0, 0) + Vec3(40, 0, 0));
  // The two waits bracket the pause: at 0.5 s the car must not have moved, and by 2 s in total it
  // must have covered more than half a metre.
  seconds(0.5f);
  EXPECT_FLOAT_EQ(car.distanceM, stoppedAt) << "it pauses before moving off";
  seconds(1.5f);
  EXPECT_GT(car.distanceM, stoppedAt + 0.5f);
  EXPECT_FALSE(car.waiting);

  // Driven into its side: one collision used up.
  const float side = car.distanceM;
  const Vec2 c = TrafficCar::PointAt(car.route, side);
  const float yaw = TrafficCar::YawAt(car.route, side, car.lengthM);
  // The facing vector (sin, cos) turned a quarter clockwise; at yaw 0 it is (1, 0). Five metres
  // along it, a vehicle at yaw - 90 faces straight back at the traffic car's side.
  const Vec2 right{std::cos(glm::radians(yaw)), -std::sin(glm::radians(yaw))};
  const Vec2 from = c + right * 5.0f;
  putVehicle({from.x, 0.05f, from.y}, yaw - 90);
  drive(0.6f);
  EXPECT_TRUE(until([&] { return goal().CollisionCount < allowance; }, 4)) << "driving into the traffic car is a collision";
}

TEST(TrafficContent, LoopsThatCrossTheBayTheStartOrAnObstacleAreRefused) {
  // Builds a layout that differs from case to case in its loop alone. The loop points are relative
  // to the bay: those near (0, 0) cross it although it stands at z = 40.
  auto levelWith = [](const std::string& traffic) {
    LevelLayout l;
    l.bayKind = BayKind::Perpendicular;
    l.bay = {{0, 40}, 0};
    // Without parked neighbours, a refusal can come from nothing but the bay, the start or the
    // bollard.
    l.neighbours = false;
    l.startL = {{0, -3}, 0};
    l.features.push_back({ObstacleKind::Bollard, {3, 0}, {0, 0}, false, 1, 0});
    TrafficSpec t;
    // Each refused loop has one edge through its target: along z = 0 for the bay, z = -3 for the
    // start and x = 3 for the bollard at (3, 0). The clear loop keeps to the far side, between x =
    // -3 and -2.2.
    if (traffic == "bay") t.loopL = {{-2, 0}, {2, 0}, {2, 1}, {-2, 1}};
    if (traffic == "start") t.loopL = {{-2, -3}, {2, -3}, {2, -4}, {-2, -4}};
    if (traffic == "bollard") t.loopL = {{2.5f, -1.5f}, {3, -1.5f}, {3, 1.5f}, {2.5f, 1.5f}};
    if (traffic == "clear") t.loopL = {{-3, -1.6f}, {-2.2f, -1.6f}, {-2.2f, 1.6f}, {-3, 1.6f}};
    l.traffic.push_back(t);
    return l;
  };
  const struct {
    const char* where;
    const char* error;
  } cases[] = {
      {"bay", "field \"traffic 0.loop\": the traffic car's way crosses the bay"},
      {"start", "field \"traffic 0.loop\": the traffic car's way crosses the start"},
      {"bollard", "field \"traffic 0.loop\": the traffic car's way runs into a bollard (feature obstacle 0)"},
      {"clear", ""},
  };
  for (const auto& c : cases) {
    std::string why;
    const bool built = buildLevel(levelWith(c.where), vehicleFootprint(0), {}, &why).has_value();
    // An empty expected error means the layout must build and leave the reason empty as well.
    EXPECT_EQ(built, std::string(c.error).empty()) << c.where;
    EXPECT_EQ(why, c.error) << c.where;
  }
  // And on reading: the fields name what is wrong.
  const std::string good = R"({"title": "t", "hint": "h", "bay": {"kind": "perpendicular", "position": [0, 4]}, "start": {"position": [0, -3]},
                               "timeLimitSeconds": 60, "traffic": [)";
  // Each entry breaks one field: two points where three are needed, 40 above the limit of 15, a
  // start of 1 where the upper end is excluded, and a string as a coordinate.
  const struct {
    const char* traffic;
    const char* error;
  } fields[] = {
      {R"({"loop": [[0, 0], [1, 0]]})", "field \"loop\" must list 3..64 points"},
      {R"({"loop": [[0, 0], [1, 0], [1, 1]], "speedKmh": 40})", "field \"speedKmh\" must be 1..15"},
      {R"({"loop": [[0, 0], [1, 0], [1, 1]], "start": 1})", "field \"start\" must be at least 0 and below 1"},
      {R"({"loop": [[0, 0], [1, "x"], [1, 1]]})", "loop 1: field \"loop\" must be [x, z] of finite numbers in the float range"},
  };
  for (const auto& f : fields) {
    // The level text stops inside its traffic array, so the tail closes, in order, that array, the
    // level, the list of levels and the whole object.
    const std::string text = R"({"tracks": {"track1": [], "track2": [], "track2Obstacles": []}, "freeDriving": {"spawn": {"position": [0, 0]},
                                 "goal": {"position": [0, 9]}}, "levels": [)" + good + f.traffic + "]}]}";
    // The prefix leads from the file through the level to the traffic entry; a bad point adds its
    // own index, as in "loop 1".
    EXPECT_EQ(parseLevelContent(text).error, std::string("levels.json: level 0: traffic 0: ") + f.error) << f.traffic;
  }
}

}  // namespace
}  // namespace level_test
