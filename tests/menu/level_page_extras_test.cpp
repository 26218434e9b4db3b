// The career level page's extras: a play button on each level whose best run with the chosen
// vehicle is saved, which replays it; and pasting a level code, refused with the reason when
// it is bad.
#include "assists/BestRun.h"
#include "assists/ReplayRecorder.h"
#include "menu/LevelCodePaste.h"
#include "menu/menu_fixture.h"
#include "platform/input/clipboard.h"
#include "scenes/level_code.h"

namespace menutest {
namespace {

// The saved runs, the armed replay and the open page all hang on shared state, so tests built on
// this class set up preferences before toCareerPage() and read the outcome from the active scene.
class LevelPageExtrasTest : public MenuSceneTest {
 protected:
  // The pending replay is static and outlives the engine. Were it kept, the next test to load a
  // level could start as a replay. This runs before the base destructor tears the engine down.
  ~LevelPageExtrasTest() override { ReplayPlayer::pending().reset(); }
  void toCareerPage() {
    startMenu();
    dismissSplash();
    click("Canvas/Home/Buttons/Start");
    click("Canvas/VehicleSelection/Modes/Career");
    steps(3);
    ASSERT_TRUE(shown("Canvas/LevelPage"));
  }
  // Levels and vehicles count from zero here. The 200 steps are a marker that the test looks for
  // again after the text has been saved, read back and armed.
  static std::string savedRun(int level, int car) {
    ReplayRecording r;
    r.mode = 1, r.levelId = level, r.carId = car, r.buildIndex = 1, r.stepCount = 200, r.precision = 80;
    r.add(10, {{0.5f, 0, 0.25f}, false, true});
    return BestRun::toText(r);
  }
};

TEST_F(LevelPageExtrasTest, LevelsWithASavedBestRunOfTheChosenVehicleOfferItsReplay) {
  // The key takes mode, level and vehicle in that order, matching the fields inside the recording.
  // Level 0 is the button named Level1.
  PlayerPrefs::SetString(BestRun::key(1, 0, 0), savedRun(0, 0));
  PlayerPrefs::SetString(BestRun::key(1, 1, 2), savedRun(1, 2));  // the truck's, not shown for the car
  toCareerPage();
  EXPECT_TRUE(shown("Canvas/LevelPage/Levels/Level1/BestRun"));
  // Level2 does have a saved run, but for vehicle 2, while a fresh store has vehicle 0 chosen.
  // Level3 has no run at all.
  EXPECT_FALSE(shown("Canvas/LevelPage/Levels/Level2/BestRun"));
  EXPECT_FALSE(shown("Canvas/LevelPage/Levels/Level3/BestRun"));
  click("Canvas/LevelPage/Levels/Level1/BestRun");
  steps(3);
  EXPECT_EQ(engine::world::scenes().activeBuildIndex(), 1);
  ReplayPlayer* player = engine::world::findObjectOfType<ReplayPlayer>();
  ASSERT_NE(player, nullptr) << "the level plays as a replay";
  EXPECT_EQ(player->recording.stepCount, 200u);
}

TEST_F(LevelPageExtrasTest, ABadCodeOnTheClipboardIsRefusedOnThePage) {
  toCareerPage();
  engine::Clipboard::setText("not a level code");
  click("Canvas/LevelPage/LevelCode/Paste");
  // The expected text comes from the same table the page uses, so rewording the message does not
  // break this test.
  EXPECT_EQ(text("Canvas/LevelPage/LevelCode/Message"), LevelCode::message(LevelCodeError::NotACode));
  // Extra frames give a level load started by mistake the time to show up as a changed scene.
  steps(2);
  EXPECT_TRUE(shown("Canvas/LevelPage"));
  EXPECT_EQ(engine::world::scenes().activeBuildIndex(), 0);
}

}  // namespace
}  // namespace menutest

#include "level/CustomLevelRun.h"
#include "level/LevelManager.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

TEST_F(LevelPageExtrasTest, TodaysLevelPlaysWithoutTouchingTheCareerAndItsBestFillsTheCalendar) {
  toCareerPage();  // the clock stands at 2025-03-10, a Monday
  // Both are read after the page is open, so whatever the way here wrote is already included and
  // only the daily run can make a difference.
  const int coins = prefInt(PrefKeys::Tcoins), levelId = prefInt(PrefKeys::LevelID);
  click("Canvas/LevelPage/Daily/Play");
  steps(3);
  ASSERT_TRUE(CustomLevelRun::active());
  ASSERT_NE(LevelManager::StaticInstance.get(), nullptr);
  EXPECT_EQ(LevelLibrary::content().levels[0].title, "每日挑战 3月10日");
  // The run completes (as the recorder reports it), then the menu comes back.
  CustomLevelRun::noteCompleted(71, 30.0);
  // Higher precision wins first: 88 replaces 71. At equal precision the shorter time wins, so the
  // 26.0 s run below leaves 24.5 s standing.
  CustomLevelRun::noteCompleted(88, 24.5);
  CustomLevelRun::noteCompleted(88, 26.0);
  CustomLevelRun::end();
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), coins);
  EXPECT_EQ(prefInt(PrefKeys::LevelID), levelId);
  const auto best = CustomLevelRun::dayBest("2025-03-10");
  ASSERT_TRUE(best);
  EXPECT_EQ(best->precision, 88);
  EXPECT_DOUBLE_EQ(best->seconds, 24.5);

  // The menu is built anew here, and the splash shows only if this run has not yet finished with
  // it, hence the conditional dismissal.
  engine::world::scenes().loadSceneNow(0);
  steps(2);
  if (shown("Canvas/StartPrompt/Splash")) dismissSplash();
  click("Canvas/Home/Buttons/Start");
  click("Canvas/VehicleSelection/Modes/Career");
  steps(3);
  click("Canvas/LevelPage/Daily/Calendar");
  ASSERT_TRUE(shown("Canvas/LevelPage/DailyCalendar"));
  // The stored 24.5 s appears as 24 whole seconds.
  EXPECT_EQ(text("Canvas/LevelPage/DailyCalendar/Card/Day30/Text"), "3/10\n88分 24秒");
  EXPECT_TRUE(shown("Canvas/LevelPage/DailyCalendar/Card/Day30/Done"));
  // Thirty days ending on 10 March reach back 29 days: ten days to 28 February, then nineteen more
  // to 9 February.
  EXPECT_EQ(text("Canvas/LevelPage/DailyCalendar/Card/Day1/Text"), "2/9\n未完成") << "thirty days, today last";
  EXPECT_FALSE(shown("Canvas/LevelPage/DailyCalendar/Card/Day1/Done"));
  click("Canvas/LevelPage/DailyCalendar/Card/Close");
  EXPECT_FALSE(shown("Canvas/LevelPage/DailyCalendar"));
}

}  // namespace
}  // namespace menutest

#include <nlohmann/json.hpp>

#include "assists/SolverDemo.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_system.h"

namespace menutest {
namespace {

class LevelPageDemoTest : public LevelPageExtrasTest {
 protected:
  // Ends the demonstration even when a failed assertion leaves the test early. It runs while the
  // engine still exists, because the base destructor resets it later.
  ~LevelPageDemoTest() override { SolverDemo::end(); }
  // The whole store as one string, so a comparison notices any key that was added, removed or
  // changed.
  std::string save() { return eng->system<engine::PrefsSystem>().store().toJson().dump(); }
};

TEST_F(LevelPageDemoTest, ShowMeThenALevelPlaysTheSolversDriveOfItAndTheSaveIsUntouched) {
  startMenu();  // the first run's defaults, then a player fifteen levels in with the bus
  PlayerPrefs::SetInt(PrefKeys::LevelNum, 15);
  PlayerPrefs::SetInt(PrefKeys::CarID, 1);
  PlayerPrefs::SetInt(PrefKeys::BusBuy, 1);
  dismissSplash();
  click("Canvas/Home/Buttons/Start");
  click("Canvas/VehicleSelection/Modes/Career");
  steps(3);
  ASSERT_TRUE(shown("Canvas/LevelPage"));
  // Taken after the navigation, so that the mode stored on the way here does not count as a change
  // made by the demonstration.
  const std::string before = save();

  click("Canvas/LevelPage/ShowMe/Button");
  EXPECT_EQ(text("Canvas/LevelPage/ShowMe/Button/Text"), "取消");
  click("Canvas/LevelPage/ShowMe/Button");  // a second press disarms it
  EXPECT_EQ(text("Canvas/LevelPage/ShowMe/Button/Text"), "示范");
  click("Canvas/LevelPage/ShowMe/Button");
  // Level14 is level 13 counted from zero, which lies in the band 10 to 19 and therefore loads
  // scene 3.
  click("Canvas/LevelPage/Levels/Level14");
  steps(3);
  ASSERT_EQ(engine::world::scenes().activeBuildIndex(), 3);
  SolverDemo* demo = engine::world::findObjectOfType<SolverDemo>();
  ASSERT_NE(demo, nullptr) << "the level plays as the demonstration";
  // The level reads as 13 while the demonstration runs, yet the store compared at the end must
  // equal the earlier snapshot.
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 13);
  steps(2);
  EXPECT_TRUE(demo->planned && demo->found);
  EXPECT_GT(demo->pieces, 10) << "its way drawn on the ground";
  EXPECT_GE(demo->turnMarks, 1) << "the bay is backed into";
  auto* car = engine::world::findObjectOfType<engine::VehicleController>();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->vehicleIndex, 1) << "with the chosen vehicle";
  demo->SetSpeed4();
  auto* lm = LevelManager::StaticInstance.get();
  ASSERT_NE(lm, nullptr);
  bool parked = false;
  // The bound turns a drive that never parks into a failure instead of an endless loop.
  for (int i = 0; i < 3000 && !parked; ++i) {
    steps(1);
    parked = lm->levcomptObj && lm->levcomptObj->activeInHierarchy();
  }
  ASSERT_TRUE(parked) << "the solver parks the bus";
  steps(60);
  EXPECT_TRUE(shown("Canvas/CompletePanel/Card/Retry")) << "the player may drive it next";
  EXPECT_FALSE(shown("Canvas/CompletePanel/Card/Next")) << "but not jump to a level not yet open";
  EXPECT_TRUE(shown("Canvas/CompletePanel/Card/NoRewards"));

  // Looked up afresh, since many frames have run since the first pointer was taken.
  demo = engine::world::findObjectOfType<SolverDemo>();
  ASSERT_NE(demo, nullptr);
  demo->ExitDemo();
  steps(3);
  ASSERT_EQ(engine::world::scenes().activeBuildIndex(), 0);
  steps(5);
  // Checked before comparing, because a store still in scratch would not show what is really
  // saved.
  EXPECT_FALSE(PlayerPrefs::InScratch());
  EXPECT_EQ(save(), before) << "the demonstration paid, unlocked and wrote nothing";
}

}  // namespace
}  // namespace menutest
