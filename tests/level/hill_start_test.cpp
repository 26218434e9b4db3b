// The hill start on the way up a level's hill, driven with the real vehicle physics on the real
// slope: stop with the front bumper on the painted line, stand, move off without rolling back.
// The distances are read from the vehicle's own transform and the line's place in the level
// file, not from the hill start's readings.
#include <cmath>
#include <string>

#include "level/HillStart.h"
#include "level/ParkingBay.h"
#include "level_fixture.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"

namespace level_test {
namespace {

int hillLevel() {
  const LevelContent& c = LevelLibrary::content();
  for (size_t i = 0; i < c.levels.size(); ++i)
    if (c.levels[i].hill) return static_cast<int>(i);
  return -1;
}

class HillStartTest : public LevelTest, public testing::WithParamInterface<int> {
 protected:
  void start(int vehicleIndex) {
    level_ = hillLevel();
    ASSERT_GE(level_, 0) << "no level has a hill";
    choose(1, level_, vehicleIndex);
    load();
    startDriving();
    hold(0, 1);
    frames(40);
    hill_ = world::findObjectOfType<HillStart>();
    ASSERT_NE(hill_, nullptr);
    const BuiltLevel built = LevelLibrary::built(level_, vehicleIndex);
    ASSERT_TRUE(built.hill);
    built_ = *built.hill;
  }
  void hold(float throttle, float brake, bool handbrake = false) {
    DriveInput in;
    in.throttle = throttle;
    in.brake = brake;
    in.handbrake = handbrake;
    world::system<HeldDriveInput>().hold(in);
  }
  // The front bumper past the stop line (metres along the slope; negative short of it), by the
  // test's own geometry: the bumper's point against the line's point on the built hill.
  float bumperPastLine() {
    const VehicleSpec s = VehicleLibrary::vehicleSpec(vehicle().vehicleIndex);
    const Vec3 bumper = vehicle().transform().transformPoint({0, 0, s.bodyCentreM.z + s.bodySizeM.z / 2});
    const float slope = glm::radians(built_.slopeDeg);
    const Vec3 up = math::fromEuler({0, built_.foot.yawDeg, 0}) * Vec3(0, std::sin(slope), std::cos(slope));
    return glm::dot(bumper - built_.linePoint(), up);
  }
  // Creeps up at about `kmh` and brakes hard once the bumper reaches `targetM` past the line;
  // waits until it stands.
  void creepTo(float targetM, float kmh = 3) {
    until(
        [&] {
          if (bumperPastLine() >= targetM - 0.05f) return true;
          hold(vehicle().speedKmh() < kmh ? 0.7f : 0.0f, 0);
          return failed();
        },
        120);
    hold(0, 1);
    until([&] { return vehicle().speedKmh() < 0.1f; }, 5);
    frames(2);
  }
  bool failed() { return active(lm().levFailedObj); }
  bool completed() { return active(lm().levcomptObj); }
  ParkingBay& bay() { return *lm().EndPos[static_cast<size_t>(level_)]->getComponent<ParkingBay>(); }
  std::string refusalShown() {
    const ParkingBay& b = bay();
    return b.refusalPanel && b.refusalPanel->activeInHierarchy() ? text(b.refusalText) : std::string();
  }
  int level_ = -1;
  HillStart* hill_ = nullptr;
  BuiltHill built_;
};

// Stopping short is refused with the distance; creeping on to the line and standing there for
// the hold is accepted; the handbrake then holds the vehicle on the slope, and with neither brake
// nor handbrake it rolls back and the level is lost.
TEST_P(HillStartTest, TheLineTheStandAndRollingBack) {
  start(GetParam());
  creepTo(-0.9f);
  const float short1 = bumperPastLine();
  ASSERT_LT(short1, -0.55f);
  seconds(2);
  EXPECT_EQ(hill_->state, HillStart::State::Approach) << "stood " << short1 << " m before the line";
  const std::string said = refusalShown();
  const std::string lead = "未在停车线处停车 (还差 ";
  ASSERT_EQ(said.rfind(lead, 0), 0u) << said;
  EXPECT_NEAR(std::stoi(said.substr(lead.size())), -short1 * 100, 2.0) << said << " for " << short1 << " m";

  creepTo(-0.2f);
  EXPECT_LE(std::abs(bumperPastLine()), 0.5f);
  seconds(hill_->holdSeconds * 0.5f);
  EXPECT_EQ(hill_->state, HillStart::State::Holding);
  EXPECT_EQ(refusalShown(), "");
  seconds(hill_->holdSeconds * 0.5f + 0.2f);
  EXPECT_EQ(hill_->state, HillStart::State::MovingOff);

  // The handbrake alone holds it on the slope.
  const float held = bumperPastLine();
  hold(0, 0, true);
  seconds(3);
  EXPECT_NEAR(bumperPastLine(), held, 0.03f);
  EXPECT_FALSE(failed());

  // Neither: it rolls back, and past 30 cm the level is lost.
  hold(0, 0, false);
  EXPECT_TRUE(until([&] { return failed(); }, 10)) << "rolled back " << held - bumperPastLine() << " m";
  EXPECT_GT(held - bumperPastLine(), 0.3f);
  EXPECT_EQ(failReason(), "溜车超过30厘米");
}

// From the stand, the throttle moves it off up the hill with a roll-back of a few centimetres;
// once over the top the hill start is done, and the bay (which refused nothing before, since the
// vehicle was never in it) now judges the vehicle as any bay does.
TEST_P(HillStartTest, MovingOffUpTheHillPassesIt) {
  start(GetParam());
  creepTo(0.2f);
  seconds(hill_->holdSeconds + 0.3f);
  ASSERT_EQ(hill_->state, HillStart::State::MovingOff);
  const float stood = bumperPastLine();
  float lowest = stood;
  hold(0.8f, 0);
  until(
      [&] {
        lowest = std::min(lowest, bumperPastLine());
        return hill_->passed() || failed();
      },
      20);
  EXPECT_TRUE(hill_->passed());
  EXPECT_FALSE(failed());
  EXPECT_LT(stood - lowest, 0.1f) << "rolled back moving off";
  EXPECT_GT(bumperPastLine(), (built_.upM - built_.lineM) * 0.9f) << "passed before the top of the slope";
}

INSTANTIATE_TEST_SUITE_P(EveryVehicle, HillStartTest, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& info) { return std::string(info.param == 0 ? "car" : info.param == 1 ? "bus" : "truck"); });

class HillStartCarTest : public HillStartTest {};

// Stopping past the line is refused too; driving on over it without the stop loses the level.
TEST_F(HillStartCarTest, PastTheLineIsRefusedAndDrivingOnLosesTheLevel) {
  start(0);
  creepTo(0.85f);
  ASSERT_GT(bumperPastLine(), 0.55f);
  seconds(1.5f);
  EXPECT_EQ(hill_->state, HillStart::State::Approach);
  EXPECT_NE(refusalShown().find("未在停车线处停车 (超出 "), std::string::npos) << refusalShown();
  creepTo(3.5f);
  EXPECT_TRUE(failed());
  EXPECT_EQ(failReason(), "未在停车线处停车");
}

// The distance a refusal names is never one the line accepts: just past 50 cm reads 51.
TEST_F(HillStartCarTest, ARefusalNeverNamesADistanceTheLineAccepts) {
  start(0);
  hill_->state = HillStart::State::Approach;
  hill_->speedKmh = 0;
  const struct {
    float bumperM;
    const char* said;
  } cases[] = {{-0.5004f, "未在停车线处停车 (还差 51 厘米)"}, {0.5001f, "未在停车线处停车 (超出 51 厘米)"}, {-0.9f, "未在停车线处停车 (还差 90 厘米)"},
               {-0.49f, ""}, {-4.5f, ""}};
  for (const auto& c : cases) {
    hill_->bumperM = c.bumperM;
    EXPECT_EQ(hill_->refusalMessage(), c.said) << c.bumperM;
  }
}

// A vehicle put straight into the bay (as if it had found a way round the hill) is not parked:
// the bay says the hill start comes first, and the level does not complete.
TEST_F(HillStartCarTest, TheBayWaitsForTheHillStart) {
  start(0);
  const BuiltLevel l = LevelLibrary::built(level_, 0);
  const VehicleSpec s = VehicleLibrary::vehicleSpec(0);
  const float restY = vehicle().transform().position().y;
  const float yaw = l.bay.place.yawDeg;
  const Vec2 at = l.bay.place.position - Vec2(std::sin(glm::radians(yaw)), std::cos(glm::radians(yaw))) * s.bodyCentreM.z;
  putVehicle({at.x, restY + 0.005f, at.y}, yaw);
  if (Rigidbody* rb = vehicle().gameObject().getComponent<Rigidbody>()) rb->setVelocity({0, 0, 0});
  hold(0, 1);
  seconds(3);
  EXPECT_GT(bay().inside, 0.9f);
  EXPECT_FALSE(completed());
  EXPECT_FALSE(bay().armed);
  EXPECT_EQ(refusalShown(), "请先完成坡道定点停车");
}

}  // namespace
}  // namespace level_test
