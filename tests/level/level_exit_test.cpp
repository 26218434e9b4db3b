// Pause, the back key, the sound and steering sub-panel, and every way out of a level.
#include "level_fixture.h"

#include <set>

#include "level/LoadLev.h"
#include "platform/app/random.h"
#include "platform/audio/audio_source.h"

namespace level_test {
namespace {

// Puts the level manager into each state a level can be left from, runs the way out and checks the
// scene reached, the saved preferences and the static flags. The end panels are switched on
// directly, so no test has to win or lose a level first, and the handlers then act on whichever
// panel is active. Retry and next-level loads run in the background: what a handler changes at
// once is checked first, then settle() lets the scene switch before scene() is read. Scene 0 is
// where the home buttons lead.
class ExitTest : public LevelTest {
 protected:
  // Frames until a background load has switched scenes.
  void settle() { frames(SceneManager::kAsyncLoadFrames + 2); }
  int scene() { return engine::world::scenes().activeBuildIndex(); }
  void showComplete() { lm().levcomptObj->setActive(true); }
  void showFailed() { lm().levFailedObj->setActive(true); }
  // Runs a handler by name, as a button bound to it would.
  void managerSend(const char* handler) { ASSERT_EQ(lm().gameObject().sendMessage(handler), 1) << handler; }
};

// The level number and the scene move separately. Finishing level 9 in scene 2 saves level 10 but
// loads scene 1, the first of the pair 1 and 2, although a level button for 10 would open scene 3.
// Level 29 wraps to 0 and still stays in scene 5.
TEST_F(ExitTest, NextLevelAdvancesAndStaysInTheBandOfTheScene) {
  struct Case {
    int scene, level, nextScene, nextLevel;
  } cases[] = {{1, 0, 1, 1}, {2, 9, 1, 10}, {3, 12, 3, 13}, {4, 19, 3, 20}, {5, 29, 5, 0}, {6, 5, 5, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " level " << c.level);
    choose(1, c.level);
    load(c.scene);
    // The panel has to be up before NextLev, because isFromLevelComptNext is set only when leaving
    // from it.
    showComplete();
    lm().NextLev();
    EXPECT_TRUE(LevelManager::isFromLevelComptNext);
    EXPECT_FALSE(active(lm().levcomptObj));
    EXPECT_TRUE(active(lm().loadingObj));
    // Read before settle(): the new level is saved at the press, not when the scene arrives.
    EXPECT_EQ(prefInt(PrefKeys::LevelID), c.nextLevel);
    settle();
    EXPECT_EQ(scene(), c.nextScene);
    EXPECT_FALSE(LevelManager::isFromLevelComptNext) << "the next level's first frame clears it";
  }
  // Mode 2 keeps its level under LevelIDTIME, which wraps from 29 to 0 in the same way. No panel
  // is shown this time, so the flag must stay clear.
  choose(2, 29);
  load(4);
  lm().NextLev();
  EXPECT_EQ(prefInt(PrefKeys::LevelIDTIME), 0);
  EXPECT_FALSE(LevelManager::isFromLevelComptNext) << "set only when leaving the complete panel";
}

// Scenes come in pairs (1 and 2, 3 and 4, 5 and 6), and a retry draws one of the two whichever was
// being played.
TEST_F(ExitTest, RetryPicksEitherSceneOfThePair) {
  struct Case {
    int scene, first;
  } cases[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    std::set<int> seen;
    // Fixed seeds make the draws repeatable, and twelve of them give both scenes a chance to turn
    // up. The exact set comparison fails if one is never drawn or if a scene outside the pair is.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      Random::initState(seed);
      choose(1, 3);
      load(c.scene);
      showFailed();
      lm().RetryLev();
      settle();
      seen.insert(scene());
    }
    EXPECT_EQ(seen, (std::set<int>{c.first, c.first + 1}));
  }
  EXPECT_TRUE(logged("Scene : "));
}

// The counter is static, so it survives the reload between retries: the first takes it from 0 to
// 1, the second back to 0 and sets Ads to 2.
TEST_F(ExitTest, EverySecondRetryFromTheFailedPanelMarksAnAdvert) {
  choose(1, 0);
  load(1);
  showFailed();
  lm().RetryLev();
  EXPECT_EQ(LevelManager::counter, 1);
  EXPECT_EQ(prefInt(PrefKeys::Ads), 0);
  settle();
  showFailed();
  lm().RetryLev();
  EXPECT_EQ(LevelManager::counter, 0);
  // Must be read before another frame runs, since that frame resets the marker to 0.
  EXPECT_EQ(prefInt(PrefKeys::Ads), 2);
  frames(1);
  EXPECT_EQ(prefInt(PrefKeys::Ads), 0) << "the next frame puts the marker back";
  settle();

  // The counter stands at 0 here, so a retry that counted would show as 1.
  showComplete();
  lm().RetryLev();
  EXPECT_TRUE(LevelManager::isFromLevelComptRetry);
  EXPECT_EQ(LevelManager::counter, 0) << "retries from the complete panel do not count";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  EXPECT_FALSE(AudioListener::isPaused());
}

// Starts in scene 4, the second of its pair, where a retry from the failed panel could also land
// in 3. Time has to run again as soon as the button is pressed, before the load finishes.
TEST_F(ExitTest, PauseRetryReloadsTheSameScene) {
  choose(1, 2);
  load(4);
  lm().PauseMenu1();
  lm().PauseRetryLev();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
  settle();
  EXPECT_EQ(scene(), 4);
}

// The panel that is up decides the accounting, not the button: BacktoHome adds the run from the
// complete panel and nothing from the pause menu. With 7 metres driven, the stored 500 becomes 507
// in the first case and stays 500 in the second.
TEST_F(ExitTest, HomeButtonsAccountTheRunOnlyFromTheEndPanels) {
  struct Case {
    const char* button;
    const char* panel;  // "complete", "failed" or "" (the pause menu)
    int runs;
  } cases[] = {{"PauseTotoHome", "", 0}, {"BacktoHome", "complete", 1}, {"CompletettoHome", "failed", 1},
               {"CompletettoHome", "complete", 1}, {"BacktoHome", "", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " from " << c.panel);
    freshEngine();
    choose(1, 0);
    // Totals that are not zero tell adding the run apart from overwriting the total with it.
    PlayerPrefs::SetInt(PrefKeys::TravelledDistance, 500);
    PlayerPrefs::SetFloat(PrefKeys::TimeSpend, 100);
    load(1);
    startDriving();
    drive(1);
    seconds(2);
    drive(0, 1);
    // Cut to whole metres because the stored total is an integer.
    const int metres = static_cast<int>(vehicle().distanceTravelled());
    const float spent = static_cast<float>(Time::time() - lm().startTime);
    // Without some distance covered, a counted run and an uncounted one would leave the same
    // total.
    ASSERT_GT(metres, 2);
    if (std::string(c.panel) == "complete") showComplete();
    if (std::string(c.panel) == "failed") showFailed();
    if (std::string(c.panel).empty()) lm().PauseMenu1();
    managerSend(c.button);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(active(lm().loadingObj));
    EXPECT_EQ(prefInt(PrefKeys::TravelledDistance), 500 + c.runs * metres);
    EXPECT_NEAR(prefFloat(PrefKeys::TimeSpend), 100 + c.runs * spent, 1e-3);
    // One frame is enough here, unlike the background loads that need settle().
    frames(1);
    EXPECT_EQ(scene(), 0);
  }
}

TEST_F(ExitTest, BackToHomeTellsTheMenuAndAsksForItsAdvert) {
  choose(1, 0);
  load(1);
  // Drops the calls recorded while loading, so the exact comparison below sees only what
  // BacktoHome asks for.
  hostCalls();
  showComplete();
  lm().BacktoHome();
  EXPECT_TRUE(LevelManager::isFromLevelComptHome);
  EXPECT_EQ(hostCalls(), std::vector<std::string>{"BackToMainAD"});
}

TEST_F(ExitTest, TheBackKeyClosesTheInnermostPanel) {
  choose(1, 0);
  load(1);
  lm().startEngineButton();
  tapKey("Escape");
  EXPECT_TRUE(active(lm().pauseMenuObj)) << "back pauses a running level";
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  lm().OptionMenu();
  ASSERT_TRUE(active(lm().soundMenuObj));
  tapKey("Escape");
  EXPECT_FALSE(active(lm().soundMenuObj)) << "back closes the sub-panel";
  EXPECT_TRUE(active(lm().pauseMenuObj)) << "and only the sub-panel";
  tapKey("Escape");
  EXPECT_FALSE(active(lm().pauseMenuObj)) << "then resumes";
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);

  for (const char* panel : {"complete", "failed"}) {
    SCOPED_TRACE(panel);
    std::string(panel) == "complete" ? showComplete() : showFailed();
    tapKey("Escape");
    EXPECT_FALSE(active(lm().pauseMenuObj)) << "nothing pauses over an end panel";
    // Both panels are put away by hand so the next pass has only its own panel up.
    lm().levcomptObj->setActive(false);
    lm().levFailedObj->setActive(false);
  }
}

TEST_F(ExitTest, LosingFocusPausesARunningLevelOnceAndNeverOverAnEndPanel) {
  choose(1, 0);
  load(1);
  startDriving();
  auto& input = engine::world::system<engine::InputSystem>();
  // The loss is queued like any other input, so it takes effect only once a frame has run.
  auto loseFocus = [&] {
    input.queueFocusLost();
    frames(1);
  };
  // W is held down before focus goes, so that its release can be checked afterwards.
  input.queueKey("W", true);
  frames(1);
  loseFocus();
  EXPECT_TRUE(active(lm().pauseMenuObj)) << "the level waits on its pause panel";
  EXPECT_FALSE(active(lm().Controller));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(AudioListener::isPaused());
  EXPECT_FALSE(input.key("W")) << "no key stays held while the game is away";

  lm().OptionMenu();
  ASSERT_TRUE(active(lm().soundMenuObj));
  loseFocus();
  EXPECT_TRUE(active(lm().soundMenuObj)) << "an open pause panel is left as it is";
  lm().OptionMenu();
  click("Canvas/PausePanel/Card/Resume");
  EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "coming back, the player resumes from the panel";

  for (const char* panel : {"complete", "failed"}) {
    SCOPED_TRACE(panel);
    std::string(panel) == "complete" ? showComplete() : showFailed();
    loseFocus();
    EXPECT_FALSE(active(lm().pauseMenuObj)) << "nothing pauses over an end panel";
    lm().levcomptObj->setActive(false);
    lm().levFailedObj->setActive(false);
  }
}

TEST_F(ExitTest, PauseStopsTimeAndSoundAndResumeAppliesTheSteeringMethod) {
  choose(1, 0);
  // Starts at a volume other than the one set during the pause, so 0.3 at the end can only come
  // from resuming.
  PlayerPrefs::SetFloat(PrefKeys::SoundVol, 0.8f);
  load(1);
  startDriving();
  click("Canvas/Controller/PauseButton");
  EXPECT_TRUE(active(lm().pauseMenuObj));
  EXPECT_FALSE(active(lm().Controller));
  EXPECT_FALSE(vehicle().steeringWheelControl);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0);
  EXPECT_TRUE(AudioListener::isPaused());

  // Both preferences change while the level is paused, and Resume has to read them again: method 3
  // turns on accelerometer steering and leaves the wheel off.
  PlayerPrefs::SetInt(PrefKeys::Controll, 3);
  PlayerPrefs::SetFloat(PrefKeys::SoundVol, 0.3f);
  click("Canvas/PausePanel/Card/Resume");
  EXPECT_FALSE(active(lm().pauseMenuObj));
  EXPECT_TRUE(active(lm().Controller));
  EXPECT_FALSE(vehicle().steeringWheelControl);
  EXPECT_TRUE(vehicle().accelerometerSteering);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.3f);
  EXPECT_FALSE(AudioListener::isPaused());
  EXPECT_FLOAT_EQ(Time::timeScale(), 1);
}

// Only the values 1 and 2 swap. Tilt (3) and an unset 0 come back unchanged, so the toggle can't
// move a tilt player to another method.
TEST_F(ExitTest, TheSteeringToggleSwapsWheelAndArrowsButNeverTilt) {
  struct Case {
    int before, after;
  } cases[] = {{1, 2}, {2, 1}, {3, 3}, {0, 0}};
  choose(1, 0);
  load(1);
  for (const Case& c : cases) {
    PlayerPrefs::SetInt(PrefKeys::Controll, c.before);
    lm().ControllMenu();
    EXPECT_EQ(prefInt(PrefKeys::Controll), c.after) << c.before;
  }
  PlayerPrefs::SetInt(PrefKeys::Controll, 2);
  // Forced on first, so that finding it off afterwards is the work of ControllAnimMenu.
  vehicle().steeringWheelControl = true;
  lm().ControllAnimMenu();
  EXPECT_FALSE(vehicle().steeringWheelControl);
}

// The sound preferences are stored inverted: 1 means off and 0 means on. Off is clicked first so
// that the later 0 is a real change, and the engine's mute has to follow at once, while the level
// is still paused.
TEST_F(ExitTest, SoundButtonsOfTheSubPanel) {
  choose(1, 0);
  load(1);
  lm().PauseMenu1();
  click("Canvas/PausePanel/Card/Sound");
  ASSERT_TRUE(active(lm().soundMenuObj));
  click("Canvas/SoundPanel/Card/GameSoundOff");
  click("Canvas/SoundPanel/Card/VehicleSoundOff");
  EXPECT_EQ(prefInt(PrefKeys::GMusic), 1);
  EXPECT_EQ(prefInt(PrefKeys::VSound), 1);
  EXPECT_TRUE(vehicle().engineSound->mute());
  click("Canvas/SoundPanel/Card/GameSoundOn");
  click("Canvas/SoundPanel/Card/VehicleSoundOn");
  EXPECT_EQ(prefInt(PrefKeys::GMusic), 0);
  EXPECT_EQ(prefInt(PrefKeys::VSound), 0);
  EXPECT_FALSE(vehicle().engineSound->mute());
  click("Canvas/SoundPanel/Card/Back");
  EXPECT_FALSE(active(lm().soundMenuObj));
}

}  // namespace
}  // namespace level_test

namespace level_test {
namespace {

// The cases sit on both edges of each band of ten and fit 2 * (index / 10) + 1 in whole numbers:
// 19 gives 2 * 1 + 1 = 3, and 20 gives 5.
TEST_F(LevelTest, LevelButtonsStartTheFirstSceneOfTheBand) {
  struct Case {
    int index, scene;
  } cases[] = {{0, 1}, {9, 1}, {10, 3}, {19, 3}, {20, 5}, {29, 5}};
  for (const Case& c : cases) {
    freshEngine();
    choose(1, 0);
    // Scene 2 is not an expected result in any case, so a button that loads nothing fails the
    // check.
    load(2);
    hostCalls();
    // LoadLev works on a bare object, so the menu and its real buttons need not be loaded.
    GameObject& button = engine::GameObject::create("LevelButton");
    button.addComponent<LoadLev>().LoadLevel(c.index);
    frames(1);
    EXPECT_EQ(engine::world::scenes().activeBuildIndex(), c.scene) << c.index;
    EXPECT_EQ(hostCalls(), std::vector<std::string>{"EnterLevelAD"});
  }
}

}  // namespace
}  // namespace level_test
