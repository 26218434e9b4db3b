// What the solver reads from a built level: the solid things standing in the way (and not the
// ground, paint, trigger volumes, the vehicle itself or anything it passes under), the bay
// from the goal's painted lines with its one parked heading, and the start from the vehicle.
#include <algorithm>
#include <string>

#include "autodrive/parking_problem.h"
#include "level/ParkingBay.h"
#include "level/level_fixture.h"
#include "platform/physics/physics.h"

namespace level_test {
namespace {

class ProblemTest : public LevelTest {
 protected:
  GameObject& boxAt(const std::string& name, Vec3 position, Vec3 size, bool trigger = false) {
    GameObject& o = engine::GameObject::create(name);
    o.transform().setPosition(position);
    BoxCollider& c = o.addComponent<BoxCollider>();
    c.setSize(size);
    c.setTrigger(trigger);
    return o;
  }
  static int count(const autodrive::ParkingProblem& p, const std::string& path) {
    return static_cast<int>(std::count(p.obstacleNames.begin(), p.obstacleNames.end(), path));
  }
};

TEST_F(ProblemTest, ObstaclesAreWhatStandsInTheWay) {
  choose(1, 0, 0);
  load();
  boxAt("Crate", {20, 0.5f, 20}, {1, 1, 1});
  boxAt("Paint", {22, 0.01f, 20}, {3, 0.02f, 3});
  boxAt("Gantry", {24, 5.0f, 20}, {4, 0.5f, 4});
  boxAt("Sensor", {26, 0.5f, 20}, {1, 1, 1}, true);
  frames(1);
  const autodrive::ParkingProblem p = autodrive::extractParkingProblem();
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(count(p, "Crate"), 1);
  EXPECT_EQ(count(p, "Paint"), 0) << "flat on the ground";
  EXPECT_EQ(count(p, "Gantry"), 0) << "above the vehicle's roof";
  EXPECT_EQ(count(p, "Sensor"), 0) << "a trigger that fails nothing";
  EXPECT_EQ(count(p, "Ground"), 0);
  EXPECT_EQ(count(p, "CrashZones/CrashZone0"), 1) << "water fails the level: kept out of";
  for (const std::string& name : p.obstacleNames) EXPECT_EQ(name.find("Vehicle"), std::string::npos) << name;
  // The crate's outline is its box on the ground.
  const auto it = std::find(p.obstacleNames.begin(), p.obstacleNames.end(), "Crate");
  const autodrive::ConvexPolygon& crate = p.obstacles[static_cast<size_t>(it - p.obstacleNames.begin())];
  EXPECT_NEAR(crate.boxMin.x, 19.5, 1e-4);
  EXPECT_NEAR(crate.boxMax.y, 20.5, 1e-4);
  // The level's own obstacles are there, the other levels' (inactive) are not.
  EXPECT_GT(std::count_if(p.obstacleNames.begin(), p.obstacleNames.end(), [](const std::string& n) { return n.rfind("Levels/Level0/", 0) == 0; }), 0);
  EXPECT_EQ(std::count_if(p.obstacleNames.begin(), p.obstacleNames.end(), [](const std::string& n) { return n.rfind("Levels/Level1/", 0) == 0; }), 0);
}

// On raised ground (an upper deck, tagged "Ramp"), a box is judged from the deck's top: paint on
// the deck is not in the way, a crate standing on it 3 m up is, and the deck itself is ground.
TEST_F(ProblemTest, OnAnUpperDeckHeightsCountFromTheDeck) {
  choose(1, 0, 0);
  load();
  GameObject& deck = boxAt("Deck", {40, 1.5f, 40}, {20, 3, 20});
  deck.setTag("Ramp");
  boxAt("DeckCrate", {40, 3.5f, 40}, {1, 1, 1});
  boxAt("DeckPaint", {44, 3.01f, 40}, {3, 0.02f, 3});
  frames(1);
  const autodrive::ParkingProblem p = autodrive::extractParkingProblem();
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(count(p, "Deck"), 0) << "driven on";
  EXPECT_EQ(count(p, "DeckCrate"), 1) << "stands in the way up there";
  EXPECT_EQ(count(p, "DeckPaint"), 0) << "flat on the deck";
}

TEST_F(ProblemTest, TheGoalIsThePaintedBayTakenOneWayAndTheStartIsTheVehicle) {
  for (int vehicleIndex : {0, 1}) {
    SCOPED_TRACE(vehicleIndex);
    choose(1, 10, vehicleIndex);  // a reverse bay
    load(LevelManager::SceneForLevel(10));
    frames(1);
    const autodrive::ParkingProblem p = autodrive::extractParkingProblem();
    ASSERT_TRUE(p.ok()) << p.error;
    const ParkingBay& bay = *goal().gameObject().getComponent<ParkingBay>();
    EXPECT_TRUE(p.oneWay);
    ASSERT_EQ(p.goals.size(), 1u);
    EXPECT_NEAR(p.goalHalfWidthM * 2, bay.widthM, 1e-4);
    EXPECT_NEAR(p.goalHalfLengthM * 2, bay.lengthM, 1e-4);
    const Vec3 centre = bay.transform().position();
    const float bodyAhead = vehicle().vehicleSpec().bodyCentreM.z;
    const autodrive::Pose2& g = p.goals[0];
    EXPECT_NEAR(g.x + std::cos(g.theta) * bodyAhead, centre.x, 1e-3) << "the body box centred in the lines";
    EXPECT_NEAR(g.y + std::sin(g.theta) * bodyAhead, centre.z, 1e-3);
    EXPECT_NEAR(autodrive::yawDegFromTheta(g.theta), math::normalizeDegrees(bay.transform().eulerAngles().y), 1e-2);
    const Vec3 at = vehicle().transform().position();
    EXPECT_NEAR(p.start.x, at.x, 1e-4);
    EXPECT_NEAR(p.start.y, at.z, 1e-4);
    EXPECT_EQ(p.vehicle.lengthM, vehicle().vehicleSpec().bodySizeM.z);
    freshEngine();
  }
}

}  // namespace
}  // namespace level_test
