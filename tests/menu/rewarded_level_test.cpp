// The rewarded continue and skip on the failed panel of a real level scene.
#include <gtest/gtest.h>

#include "economy/RewardedAdPanel.h"
#include "menu_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

class RewardedLevelTest : public MenuSceneTest {
 protected:
  void startLevel(int controll) {
    setPrefInt(PrefKeys::FirstRun, 3);
    setPrefInt(PrefKeys::Mode, 1);
    setPrefInt(PrefKeys::LevelID, 4);
    setPrefInt(PrefKeys::LevelNum, 5);
    setPrefInt(PrefKeys::Controll, controll);
    registerGame(*eng);
    eng->start(1);
    steps(3);
    hostCalls();
  }
  // The level failed: its panel up, time stopped, the controls hidden.
  void fail() {
    obj("Canvas/FailedPanel").setActive(true);
    obj("Canvas/Controller").setActive(false);
    engine::Time::setTimeScale(0);
    engine::AudioListener::setPause(true);
    steps(1);
  }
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

TEST_F(RewardedLevelTest, AWatchedVideoSkipsToTheNextLevelAndOpensIt) {
  startLevel(1);
  fail();
  click("Canvas/FailedPanel/Card/Skip");
  videoWatched();
  EXPECT_EQ(prefInt(PrefKeys::LevelNum), 6);
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 5);
  steps(engine::SceneManager::kAsyncLoadFrames + 2);
  EXPECT_EQ(eng->scenes().activeBuildIndex(), 1);
}

}  // namespace
}  // namespace menutest
