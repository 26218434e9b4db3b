// The replay of the last attempt drives the same physics to the same end, and leaves the
// saved game as it was.
#include <cmath>

#include "ads/ADManager.h"
#include "assists/ReplayRecorder.h"
#include "level/ReverseGearSR.h"
#include "level/level_fixture.h"
#include "platform/core/reflect_json.h"
#include "platform/prefs/prefs_system.h"

namespace {

using namespace engine;
using level_test::kDt;

class ReplayTest : public level_test::LevelTest {
 protected:
  ReplayTest() { ReplayRecorder::clearLast(); }
  ~ReplayTest() override {
    ReplayRecorder::clearLast();
    ReplayPlayer::pending().reset();
  }

  // A run with forward, reverse and steering, ended on the failed panel.
  void recordARun(int car) {
    choose(1, 0, car);
    load(1);
    seconds(6);  // the intro flight
    startDriving();
    drive(0.7f, 0, 0.4f);
    seconds(2.5f);
    drive(0, 1, 0);
    seconds(1.0f);
    ReverseGearSR::isReverseGear = true;
    drive(0.5f, 0, -0.8f);
    seconds(2.0f);
    ReverseGearSR::isReverseGear = false;
    drive(0.4f, 0, 1.0f);
    seconds(1.5f);
    drive(0, 0.6f, 0.2f);
    seconds(0.7f);
    lm().levFailedObj->setActive(true);
    frames(2);
  }

  ReplayPlayer* player() { return world::findObjectOfType<ReplayPlayer>(); }

  // Plays the last attempt at `speed` until it ends; false if it never does.
  bool playLast(int speed) {
    if (!ReplayPlayer::startLastReplay()) return false;
    frames(2);
    if (!player()) return false;
    player()->setSpeed(speed);
    return until([&] { return player() && player()->done(); }, 60);
  }
};

TEST_F(ReplayTest, TheReplayEndsWithinFiveCentimetresOfTheRunAtEverySpeed) {
  for (int car : {0, 2}) {
    SCOPED_TRACE(car);
    freshEngine();
    ReplayRecorder::clearLast();
    recordARun(car);
    const auto& rec = ReplayRecorder::last();
    ASSERT_TRUE(rec.has_value());
    EXPECT_TRUE(rec->failed);
    EXPECT_GT(rec->stepCount, 300u);
    EXPECT_GT(rec->changes.size(), 4u);
    // Forward and back again may end near the start: the odometer says the run went somewhere.
    ASSERT_GT(world::findObjectOfType<VehicleController>()->distanceTravelled(), 5.0f) << "the run went somewhere";

    for (int speed : {1, 4}) {
      SCOPED_TRACE(speed);
      ASSERT_TRUE(playLast(speed));
      EXPECT_EQ(player()->stepsPlayed(), rec->stepCount);
      EXPECT_LT(player()->endErrorMetres, 0.05f);
      const Vec3 now = world::findObjectOfType<VehicleController>()->transform().position();
      EXPECT_LT(glm::length(now - rec->endPosition), 0.05f);
    }
  }
}

// A run that ends while moving, recorded and replayed with long frames (a software renderer's
// 60-100 ms): a frame that holds more steps than are left must not roll the vehicle on.
TEST_F(ReplayTest, AReplayWithLongFramesStopsOnTheRunsLastStep) {
  for (float dt : {0.06f, 0.1f}) {
    SCOPED_TRACE(dt);
    freshEngine();
    ReplayRecorder::clearLast();
    choose(1, 0, 0);
    load(1);
    seconds(6);
    startDriving();
    drive(1.0f, 0, 0.2f);
    frames(static_cast<int>(2.5f / dt), dt);
    ASSERT_GT(vehicle().speedKmh(), 10.0f) << "the run ends while moving";
    lm().levFailedObj->setActive(true);
    frames(1, dt);
    ASSERT_TRUE(ReplayRecorder::last().has_value());
    const uint32_t stepCount = ReplayRecorder::last()->stepCount;
    ASSERT_TRUE(ReplayPlayer::startLastReplay());
    frames(1, dt);
    ASSERT_NE(player(), nullptr);
    for (int i = 0; i < 200 && !player()->done(); ++i) eng.step(dt);
    ASSERT_TRUE(player()->done());
    EXPECT_EQ(player()->stepsPlayed(), stepCount);
    EXPECT_LT(player()->endErrorMetres, 0.02f);
    frames(20, dt);
    EXPECT_LT(glm::length(vehicle().transform().position() - ReplayRecorder::last()->endPosition), 0.02f)
        << "it stays where the run ended";
  }
}

TEST_F(ReplayTest, TheHostsPauseStopsAReplay) {
  recordARun(0);
  ASSERT_TRUE(ReplayPlayer::startLastReplay());
  frames(2);
  ASSERT_NE(player(), nullptr);
  player()->setSpeed(4);
  frames(5);
  if (!ADManager::instance.get()) GameObject::create("ADManager").addComponent<ADManager>();
  ADManager* ads = ADManager::instance.get();
  ASSERT_NE(ads, nullptr);
  ads->GamePause();
  const uint32_t before = player()->stepsPlayed();
  frames(40);
  EXPECT_EQ(player()->stepsPlayed(), before) << "no game time passes under the host's pause";
  EXPECT_EQ(Time::timeScale(), 0);
  ads->GameResume();
  frames(10);
  EXPECT_EQ(player()->stepsPlayed(), before + 40) << "resumed at the replay's speed";
}

TEST_F(ReplayTest, AReplayNeitherPaysNorUnlocksNorWrites) {
  recordARun(0);
  eng.step(kDt);
  const nlohmann::json before = world::system<PrefsSystem>().store().toJson();
  ASSERT_TRUE(playLast(2));
  // Let it stand on its last frame a while: nothing fires late either.
  frames(50);
  EXPECT_EQ(world::system<PrefsSystem>().store().toJson(), before);
  EXPECT_EQ(world::findObjectOfType<ParkingDestination>(), nullptr) << "no goal can complete in a replay";
  EXPECT_FALSE(ReplayRecorder::last()->changes.empty()) << "the last attempt is still the run, not the replay";

  // The back key leaves for the menu without counting anything.
  tapKey("Escape");
  frames(3);
  EXPECT_EQ(world::scenes().activeBuildIndex(), 0);
  EXPECT_EQ(Time::timeScale(), 1);
  EXPECT_EQ(world::system<PrefsSystem>().store().toJson(), before);
}

TEST_F(ReplayTest, NothingToReplayOrAnotherLevelChosenIsRefused) {
  EXPECT_FALSE(ReplayPlayer::startLastReplay());
  recordARun(0);
  PlayerPrefs::SetInt(PrefKeys::LevelID, 7);
  EXPECT_FALSE(ReplayPlayer::startLastReplay());
  EXPECT_FALSE(ReplayPlayer::pending().has_value());
}

}  // namespace
