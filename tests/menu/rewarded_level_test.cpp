// The rewarded continue and skip on the failed panel of a real level scene.
#include <gtest/gtest.h>

#include "economy/RewardedAdPanel.h"
#include "level/ParkingDestination.h"
#include "menu_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

// Plays a real level scene up to its failed panel, then uses the panel's rewarded buttons and
// checks what a watched video changes. startLevel comes first in each test, because it writes the
// preferences before the game is registered and its scene started. The panel then comes up through
// fail() or through a clock that runs out, a click requests the video, and videoWatched() reports
// it as seen. Rewards are looked for only after that report, in the scene, the global time and
// audio state, and the preferences.
class RewardedLevelTest : public MenuSceneTest {
 protected:
  // Career level 5 by default; time challenge uses the timed level key and count.
  void startLevel(int controll, int mode = 1, int level = 4) {
    setPrefInt(PrefKeys::FirstRun, 3);
    setPrefInt(PrefKeys::Mode, mode);
    // The id counts from zero and the unlocked number from one, so the default level 4 is stored
    // as id 4 and number 5.
    setPrefInt(mode == 2 ? PrefKeys::LevelIDTIME : PrefKeys::LevelID, level);
    setPrefInt(mode == 2 ? PrefKeys::LevelNumTM : PrefKeys::LevelNum, level + 1);
    setPrefInt(PrefKeys::Controll, controll);
    registerGame(*eng);
    eng.start(1);
    steps(3);
    hostCalls();
  }
  // The level failed: its panel up, time stopped, the controls hidden.
  void fail() {
    obj("Canvas/FailedPanel").setActive(true);
    obj("Canvas/Controller").setActive(false);
    // Time scale and audio pause are global, so the continue has to restore both for play to go
    // on.
    engine::Time::setTimeScale(0);
    engine::AudioListener::setPause(true);
    steps(1);
  }
  // Needs startLevel to have run, since it goes through the static LevelManager to the player's
  // car.
  engine::VehicleController& vehicle() { return *LevelManager::StaticInstance->PlayerSrObj; }
};

TEST_F(RewardedLevelTest, AWatchedVideoContinuesTheFailedLevelWithTheSavedSteering) {
  startLevel(3);
  fail();
  click("Canvas/FailedPanel/Card/Continue");
  ASSERT_TRUE(called("GainShopAwardVideo"));
  EXPECT_TRUE(shown("Canvas/FailedPanel")) << "nothing before the video is watched";
  videoWatched();
  EXPECT_FALSE(shown("Canvas/FailedPanel"));
  EXPECT_TRUE(shown("Canvas/Controller"));
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::isPaused());
  EXPECT_FALSE(vehicle().steeringWheelControl);
  EXPECT_TRUE(vehicle().accelerometerSteering);
}

TEST_F(RewardedLevelTest, AContinueInTimeChallengeShowsTheBonusSecondsOnTheTimeBar) {
  startLevel(1, 2, 12);
  ParkingDestination& goal = *engine::world::findObjectOfType<ParkingDestination>();
  engine::Image& bar = *goal.slowDownFillImg;
  LevelManager::StaticInstance->startEngineButton();
  // Run the clock down to its last tenth of a second, then let it time out.
  goal.minutes = 0;
  // The remaining seconds and the elapsed ActiveTime are set to agree: both leave 0.1 s of
  // MaxTime.
  goal.seconds = 0.1f;
  goal.ActiveTime = goal.MaxTime - 0.1f;
  // Stops at the first frame that shows the panel, and gives up after 20 frames so a clock that
  // never times out fails the assert below.
  for (int i = 0; i < 20 && !shown("Canvas/FailedPanel"); ++i) steps(1);
  ASSERT_TRUE(shown("Canvas/FailedPanel"));
  EXPECT_NEAR(bar.fillAmount(), 0, 0.01f);

  click("Canvas/FailedPanel/Card/Continue");
  videoWatched();
  steps(1);
  EXPECT_NEAR(goal.seconds, 10, 0.1f) << "level 13 gives ten more seconds";
  EXPECT_NEAR(bar.fillAmount(), 10 / goal.MaxTime, 0.01f) << "the bar shows the seconds the continue gave";
  steps(100);
  EXPECT_NEAR(bar.fillAmount(), goal.seconds / goal.MaxTime, 0.01f) << "and drains with the clock";
}

TEST_F(RewardedLevelTest, AWatchedVideoSkipsToTheNextLevelAndOpensIt) {
  startLevel(1);
  fail();
  click("Canvas/FailedPanel/Card/Skip");
  videoWatched();
  // The level began as number 5 with id 4, and a skip raises both by one.
  EXPECT_EQ(prefInt(PrefKeys::LevelNum), 6);
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 5);
  steps(engine::SceneManager::kAsyncLoadFrames + 2);
  EXPECT_EQ(engine::world::scenes().activeBuildIndex(), 1);
}

}  // namespace
}  // namespace menutest
