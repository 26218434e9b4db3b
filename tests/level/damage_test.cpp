// How a level is lost by driving badly: the energy bar and its damage charges, the obstacles'
// collision allowance, crash zones, and loose stones.
#include "level_fixture.h"

#include "level/CollisionItem.h"
#include "level/EnergyBarSR.h"
#include "level/StonesSR.h"
#include "localization/ChineseLocalization.h"
#include "platform/physics/physics.h"

namespace level_test {
namespace {

// Tests damage from both sides of a contact. vehicleHits hands a made-up contact to the energy bar
// and obstacleHit hands one to the obstacle, so each count can be checked without the other; the
// tests that call drive() get their contacts from the physics instead. The accessors look their
// component up at each call and dereference it unchecked, so they need a loaded level whose
// vehicle still exists. That is why tests begin with choose() and then load().
class DamageTest : public LevelTest {
 protected:
  EnergyBarSR& bar() { return *vehicle().gameObject().getComponent<EnergyBarSR>(); }
  float fill() { return bar().progressBarImg->fillAmount(); }
  Color barColour() { return bar().progressBarImg->color(); }
  Collider& vehicleBox() { return *vehicle().gameObject().getComponent<BoxCollider>(); }
  std::vector<CollisionItem*> cones(int level) { return lm().AllLevels[level]->getComponentsInChildren<CollisionItem>(); }
  // A contact of the vehicle with `other`, as the physics layer reports it to each side.
  void vehicleHits(Collider& other) {
    Collision c;
    c.otherCollider = &other;
    bar().onCollisionEnter(c);
  }
  void obstacleHit(CollisionItem& item) {
    Collision c;
    c.otherCollider = &vehicleBox();
    item.onCollisionEnter(c);
  }
  Collider& someCone(int level) { return *cones(level).front()->gameObject().getComponent<BoxCollider>(); }
};

// Each hit takes a quarter: 1, 0.75, 0.5, 0.25, 0. The stored damage is the charge of the latest
// hit and not a sum, so after the second hit it is 800 and not 400 + 800 = 1200.
TEST_F(DamageTest, ACarEmptiesItsBarInFourHitsAndFailsTwoSecondsLater) {
  choose(1, 7, 0);
  load();
  startDriving();
  hostCalls();
  EXPECT_EQ(barColour(), ParkingDestination::kGreen);
  struct Step {
    float fill;
    int damage;
    Color colour;
    const char* label;  // the touches left, beside the bar
  } steps[] = {{0.75f, 400, ParkingDestination::kGreen, "能量 ×3"},
               {0.5f, 800, ParkingDestination::kYellow, "能量 ×2"},
               {0.25f, 1000, ParkingDestination::kRed, "能量 ×1"},
               {0.0f, 2000, ParkingDestination::kRed, "能量 ×0"}};
  EXPECT_EQ(lm().energytext->text(), "能量 ×4");
  for (const Step& s : steps) {
    SCOPED_TRACE(s.fill);
    vehicleHits(someCone(7));
    EXPECT_FLOAT_EQ(fill(), s.fill);
    EXPECT_EQ(prefInt(PrefKeys::Damage), s.damage);
    EXPECT_EQ(barColour(), s.colour);
    EXPECT_EQ(lm().energytext->text(), s.label);
    // Waits out the three-second cool-down, or the next hit would be ignored. The last hit has no
    // wait because the two seconds to the failure are timed from there: nothing at 1.9 s, the
    // panel at 2.1 s.
    if (s.fill > 0) seconds(3.1f);
  }
  EXPECT_TRUE(logged("less than .25 >0"));
  seconds(1.9f);
  EXPECT_FALSE(active(lm().levFailedObj));
  seconds(0.2f);
  EXPECT_TRUE(active(lm().levFailedObj));
  EXPECT_EQ(failReason(), "车辆损坏");
  EXPECT_FALSE(active(lm().Controller));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(AudioListener::isPaused());
  EXPECT_EQ(prefInt(PrefKeys::Energy), 0);
  EXPECT_FALSE(vehicle().steeringWheelControl);
  std::vector<std::string> calls = hostCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CrashAD"), 2) << "the empty bar ran the damage step twice";
}

TEST_F(DamageTest, AHitDuringTheCoolDownChangesNothing) {
  choose(1, 0, 1);
  load();
  startDriving();
  vehicleHits(someCone(0));
  seconds(2.9f);
  vehicleHits(someCone(0));
  EXPECT_FLOAT_EQ(fill(), 0.75f);
  // This is 3.1 s after the first hit but 0.2 s after the second. That the bar drops again shows
  // that an ignored hit does not start the cool-down anew.
  seconds(0.2f);
  vehicleHits(someCone(0));
  EXPECT_FLOAT_EQ(fill(), 0.5f);
}

TEST_F(DamageTest, ATruckSurvivesSixHits) {
  choose(1, 0, 2);
  load();
  startDriving();
  for (int i = 0; i < 6; ++i) {
    vehicleHits(someCone(0));
    seconds(3.1f);
  }
  // Six drains of 0.1666 take 0.9996, which leaves 0.0004 of the bar. The tolerance is tight
  // enough to tell this from an empty bar.
  EXPECT_NEAR(fill(), 0.0004f, 1e-5f);
  EXPECT_EQ(lm().energytext->text(), "能量 ×1") << "the sliver left takes one more touch";
  EXPECT_EQ(prefInt(PrefKeys::Damage), 800) << "level 1's charge below a quarter";
  seconds(3);
  EXPECT_FALSE(active(lm().levFailedObj));
}

TEST_F(DamageTest, OnlyCareerLevelsWithTheEngineRunningDrainTheBar) {
  struct Case {
    int mode, car;
    bool engineOn;
  } cases[] = {{1, 0, false}, {2, 0, true}, {3, 0, true}, {1, 4, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " car " << c.car << " engine " << c.engineOn);
    choose(c.mode, 0, c.car);
    // A marker that is not among the charges tested here: finding 55 afterwards means the damage
    // step stored nothing. Of the four cases just the last, career mode with the engine on,
    // replaces it, by 200.
    PlayerPrefs::SetInt(PrefKeys::Damage, 55);
    load();
    if (c.engineOn) lm().startEngineButton();
    Collider& other = *lm().AllLevels[0]->getComponentInChildren<BoxCollider>(true);
    vehicleHits(other);
    EXPECT_FLOAT_EQ(fill(), 1);
    EXPECT_EQ(prefInt(PrefKeys::Damage), c.mode == 1 && c.engineOn ? 200 : 55)
        << "a vehicle without a drain still sets the charge of a full bar";
  }
}

TEST_F(DamageTest, TheBusMayHitTwoObstaclesAndTheThirdHitFailsTheLevel) {
  choose(2, 0, 1);
  load();
  lm().startEngineButton();
  seconds(2.1f);  // the obstacles find the goal
  std::vector<CollisionItem*> items = cones(0);
  // items[2] is read below, so the test has to stop here if the level has fewer. Three different
  // obstacles are needed because each one cools down on its own.
  ASSERT_GE(items.size(), 3u);
  ParkingDestination& g = goal();
  ASSERT_EQ(g.CollisionCount, 2);
  obstacleHit(*items[0]);
  EXPECT_EQ(text(g.CollistionCountText), "碰撞：1");
  obstacleHit(*items[0]);
  EXPECT_EQ(g.CollisionCount, 1) << "that obstacle is cooling down";
  obstacleHit(*items[1]);
  EXPECT_EQ(text(g.CollistionCountText), "碰撞：0");
  EXPECT_FALSE(active(g.FailedMenu));
  // The count already stands at 0, so this hit fails the level instead of taking the count to -1.
  obstacleHit(*items[2]);
  EXPECT_TRUE(active(lm().levFailedObj));
  EXPECT_EQ(failReason(), "碰撞次数过多");
  EXPECT_FALSE(active(lm().Controller));
  EXPECT_TRUE(vehicle().gameObject().getComponent<Rigidbody>()->isKinematic()) << "the vehicle freezes";
  EXPECT_EQ(g.CollisionCount, 0);
  EXPECT_EQ(text(g.CollistionCountText), "碰撞：0");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "time runs on";
  // g must not be read after this frame, since the goal it refers to is removed; the check looks
  // the component up again from its EndPos.
  frames(1);
  EXPECT_EQ(lm().EndPos[0]->getComponent<ParkingDestination>(), nullptr) << "the goal is gone";
}

TEST_F(DamageTest, ObstaclesCountNothingBeforeTheyFoundTheGoalAndIgnoreOtherBodies) {
  choose(1, 0, 0);
  load();
  CollisionItem& cone = *cones(0)[0];
  obstacleHit(cone);
  EXPECT_TRUE(cone.CanCollid);
  EXPECT_FALSE(cone.triggerManager);
  seconds(3.1f);
  EXPECT_EQ(goal().CollisionCount, 10);
  Collision other;
  other.otherCollider = cones(0)[1]->gameObject().getComponent<BoxCollider>();
  // A contact with another cone does start the cool-down, which clears CanCollid, yet it leaves
  // the count at 10.
  cone.onCollisionEnter(other);
  EXPECT_FALSE(cone.CanCollid) << "only the player's vehicle counts";
  EXPECT_EQ(goal().CollisionCount, 10);
}

TEST_F(DamageTest, DrivingIntoAConeCountsOnTheObstacleAndTheBar) {
  choose(1, 0, 0);
  load();
  startDriving();
  // A touch before the obstacles have found their goal would count nothing, and the wait for a
  // count below 10 could run out.
  seconds(2.1f);
  // The first cone on the right of the road stands at x 4.5, z 10.
  putVehicle({4.5f, 0, 3});
  frames(5);
  drive(0.6f);
  ASSERT_TRUE(until([&] { return goal().CollisionCount < 10; }, 6)) << "the vehicle never touched the cone";
  EXPECT_EQ(goal().CollisionCount, 9);
  EXPECT_FLOAT_EQ(fill(), 0.75f);
  EXPECT_EQ(prefInt(PrefKeys::Damage), 200);
  EXPECT_TRUE(logged("name::Vehicle0"));
}

TEST_F(DamageTest, ACrashZoneRemovesThePlayersVehicleHalfASecondLater) {
  choose(1, 0, 0);
  PlayerPrefs::SetInt(PrefKeys::Controll, 1);
  load();
  startDriving();
  GameObject& zone = object("CrashZones/CrashZone0");
  Vec3 centre = zone.transform().position();

  // Dropped from 3 m above the zone's centre, the crate needs about 0.8 s to fall there under
  // normal gravity, so 1.5 s give it time to arrive.
  GameObject& crate = engine::GameObject::create("Crate");
  crate.transform().setPosition(centre + Vec3(0, 3, 0));
  crate.addComponent<BoxCollider>();
  crate.addComponent<Rigidbody>();
  seconds(1.5f);
  EXPECT_FALSE(active(lm().levFailedObj)) << "a crate in the water fails nothing";

  hostCalls();
  // A Handle, since it turns false once the vehicle is removed, which the checks below rely on; a
  // plain pointer would dangle.
  Handle<GameObject> car = &vehicle().gameObject();
  putVehicle({centre.x, 0.3f, centre.z});
  ASSERT_TRUE(until([&] { return active(lm().levFailedObj); }, 1));
  EXPECT_EQ(failReason(), "掉入水中");
  EXPECT_FALSE(active(lm().Controller));
  EXPECT_FALSE(car->getComponent<VehicleController>()->steeringWheelControl);
  EXPECT_EQ(hostCalls(), std::vector<std::string>{"CrashAD"});
  EXPECT_TRUE(logged("Crashed : CrashZone0"));
  // 0.44 s and then 0.44 + 0.1 = 0.54 s bracket the half second between the failure and the
  // removal.
  seconds(0.44f);
  EXPECT_TRUE(car);
  seconds(0.1f);
  EXPECT_FALSE(car) << "the vehicle is removed";
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_FALSE(AudioListener::isPaused()) << "the sound keeps running";
  frames(3);  // the readouts live on without a vehicle
  EXPECT_FALSE(lm().PlayerSrObj);
}

TEST_F(DamageTest, AStoneBecomesAPhysicalBodyOnTheFirstHitOnly) {
  choose(1, 0, 0);
  load();
  startDriving();
  GameObject& stone = object("Stones/Stone0");
  StonesSR& loose = *stone.getComponent<StonesSR>();
  Collision hit;
  hit.otherCollider = &vehicleBox();
  loose.onCollisionEnter(hit);
  loose.onCollisionEnter(hit);
  EXPECT_TRUE(loose.isAttached);
  EXPECT_EQ(stone.getComponents<Rigidbody>().size(), 1u);

  // A stone of a pile gives its pile the body, once for all of them.
  GameObject& pile = object("Stones/StonePile0");
  for (GameObject* s : pile.children()) s->getComponent<StonesSR>()->onCollisionEnter(hit);
  EXPECT_EQ(pile.getComponents<Rigidbody>().size(), 1u);
  for (GameObject* s : pile.children()) EXPECT_EQ(s->getComponent<Rigidbody>(), nullptr);
}

TEST_F(DamageTest, DrivingIntoALooseStonePushesItAway) {
  choose(1, 0, 0);
  load();
  startDriving();
  GameObject& stone = object("Stones/Stone0");
  const Vec3 before = stone.transform().position();
  putVehicle({before.x, 0, before.z - 7});
  frames(5);
  drive(0.7f);
  ASSERT_TRUE(until([&] { return stone.getComponent<StonesSR>()->isAttached; }, 6));
  // isAttached is set at the contact; the stone needs this time to be pushed beyond 0.3 m.
  seconds(1);
  EXPECT_NE(stone.getComponent<Rigidbody>(), nullptr);
  EXPECT_GT(glm::distance(stone.transform().position(), before), 0.3f);
}

TEST(DamageTable, ChargesByLevelBandAndFill) {
  struct Case {
    int level;
    float fill;
    int charge;  // -1: nothing
  } cases[] = {{0, 0.75f, 200}, {4, 0.5f, 400}, {3, 0.25f, 600}, {2, 0.1f, 800},  {9, 0.74f, 800},
               {12, 0.3f, 3000}, {19, 0.49f, 5000}, {21, 0.0f, 12000}, {29, 0.8f, 6000}, {27, 0.2f, 20000},
               {30, 0.5f, -1}, {-1, 1, -1}};
  for (const Case& c : cases) {
    auto got = EnergyBarSR::DamageCharge(c.level, c.fill);
    EXPECT_EQ(got.value_or(-1), c.charge) << "level " << c.level << " fill " << c.fill;
  }
  // A drain of 0.25 empties the bar in 1 / 0.25 = 4 hits; 0.1666 needs a seventh, as six fall just
  // short of 1. A drain of 0 leaves the bar as it is.
  EXPECT_FLOAT_EQ(EnergyBarSR::Drain(0), 0.25f);
  EXPECT_FLOAT_EQ(EnergyBarSR::Drain(1), 0.25f);
  EXPECT_FLOAT_EQ(EnergyBarSR::Drain(2), 0.1666f);
  EXPECT_FLOAT_EQ(EnergyBarSR::Drain(3), 0);
  const int allowance[] = {10, 2, 3, 5, 3, 7, 3};
  for (int car = 0; car < 7; ++car) EXPECT_EQ(ParkingDestination::CollisionAllowance(car), allowance[car]) << car;
}

}  // namespace
}  // namespace level_test
