// Obstacles behave like their kind: cones are light and get pushed over, the rest stand fast;
// a vehicle leaning on an obstacle is charged one hit however long it stays; the automation's
// reverse request works the HUD's reverse button.
#include "level/CollisionItem.h"
#include "level/EnergyBarSR.h"
#include "level_fixture.h"
#include "platform/automation/automation_server.h"
#include "platform/core/reflect_json.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_automation.h"
#include "scenes/level_content.h"
#include "scenes/level_hud.h"

namespace level_test {
namespace {

class ObstacleTest : public LevelTest {
 protected:
  std::vector<GameObject*> ofKind(int level, const std::string& name) {
    std::vector<GameObject*> out;
    for (GameObject* o : lm().AllLevels[level]->children())
      if (o->name() == name) out.push_back(o);
    return out;
  }
  Rigidbody& body() { return *vehicle().gameObject().getComponent<Rigidbody>(); }
};

TEST_F(ObstacleTest, ConesAreLooseAndTheRestStandFast) {
  choose(1, 0, 1);
  load();
  for (GameObject* o : lm().AllLevels[0]->children()) {
    SCOPED_TRACE(o->name());
    Rigidbody* rb = o->getComponent<Rigidbody>();
    EXPECT_EQ(rb != nullptr, o->name() == "Cone");
    if (rb) {
      EXPECT_LT(rb->mass(), 5);
    }
  }
  EXPECT_FALSE(ofKind(0, "Kerb").empty());
  EXPECT_FALSE(ofKind(0, "Parked_car").empty());
}

TEST_F(ObstacleTest, ABusAtEighteenKmhKnocksAConeAsideAndDrivesOn) {
  choose(1, 0, 1);
  load();
  startDriving();
  GameObject& cone = *ofKind(0, "Cone").front();
  const Vec3 at = cone.transform().position();
  // Lined up 9 m short of the cone, already moving at 18 km/h.
  putVehicle({at.x, 0.05f, at.z - 9}, 0);
  frames(2);
  body().setVelocity({0, 0, 5});
  drive(0.5f);
  ASSERT_TRUE(until([&] { return vehicle().transform().position().z > at.z + 6; }, 5)) << "the bus was stopped by a cone";
  EXPECT_GT(vehicle().speedKmh(), 14) << "the cone barely slowed the bus";
  const Vec3 moved = cone.transform().position() - at;
  const float tilt = glm::degrees(std::acos(std::clamp((cone.transform().rotation() * Vec3(0, 1, 0)).y, -1.0f, 1.0f)));
  EXPECT_TRUE(glm::length(Vec2(moved.x, moved.z)) > 0.5f || tilt > 30) << "the cone neither slid nor toppled";
}

TEST_F(ObstacleTest, LeaningOnAWallWhilePivotingIsOneHit) {
  // The truck noses into the outside of a garage's side wall and keeps pushing, swinging its
  // wheel from lock to lock for half a minute.
  // The first garage of the career.
  int level = 0;
  while (LevelLibrary::content().levels[static_cast<size_t>(level)].bayKind != BayKind::Garage) ++level;
  choose(1, level, 2);
  load(LevelManager::SceneForLevel(level));
  startDriving();
  seconds(2.1f);  // the obstacles have found the goal
  const int allowance = goal().CollisionCount;
  Transform& bay = lm().EndPos[static_cast<size_t>(level)]->transform();
  const BuiltLevel built = LevelLibrary::built(level, 2);
  const Vec3 right = bay.rotation() * Vec3(1, 0, 0);
  // Facing the wall, its nose 0.2 m off the wall's outer face.
  const float face = built.bay.widthM / 2 + 0.3f + 0.3f;
  const Vec3 start = bay.position() + right * (face + 0.2f + vehicleFootprint(2).lengthM / 2);
  putVehicle({start.x, 0.05f, start.z}, bay.eulerAngles().y - 90);
  frames(2);
  EnergyBarSR& bar = *vehicle().gameObject().getComponent<EnergyBarSR>();
  const float fillBefore = bar.progressBarImg->fillAmount();
  for (int swing = 0; swing < 15; ++swing) {
    drive(0.6f, 0, swing % 2 ? 1.0f : -1.0f);
    seconds(2);
  }
  EXPECT_EQ(goal().CollisionCount, allowance - 1);
  EXPECT_FLOAT_EQ(bar.progressBarImg->fillAmount(), fillBefore - EnergyBarSR::Drain(2)) << "the bar charged the same contact again";

  // Backing off and hitting it again is a second hit.
  drive(0, 0, 0);
  VehicleController::reverseGear = true;
  drive(0.6f);
  seconds(2);
  VehicleController::reverseGear = false;
  drive(0.6f);
  seconds(4);
  EXPECT_EQ(goal().CollisionCount, allowance - 2);
}

TEST_F(ObstacleTest, TheAutomationsReverseWorksTheHudButton) {
  choose(1, 0, 0);
  load();
  startDriving();
  Text& face = *object("Canvas/Controller/ReverseButton/GearLetter").getComponent<Text>();
  Json held = automationDrive(*eng, Json{{"reverse", true}, {"throttle", 0.4}});
  EXPECT_TRUE(held["held"]["reverse"].get<bool>());
  EXPECT_TRUE(VehicleController::reverseGear);
  EXPECT_EQ(face.text(), "R");
  const float z0 = vehicle().transform().position().z;
  seconds(2);
  EXPECT_LT(vehicle().transform().position().z, z0 - 0.5f) << "reverse drives backwards";
  // Absent: unchanged; the same state again: no press.
  automationDrive(*eng, Json{{"throttle", 0}});
  automationDrive(*eng, Json{{"reverse", true}});
  EXPECT_TRUE(VehicleController::reverseGear);
  automationDrive(*eng, Json{{"reverse", false}});
  EXPECT_FALSE(VehicleController::reverseGear);
  EXPECT_EQ(face.text(), "D");
  EXPECT_THROW(automationDrive(*eng, Json{{"reverse", 1}}), AutomationError);
}

}  // namespace
}  // namespace level_test
