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

class LevelPageExtrasTest : public MenuSceneTest {
 protected:
  ~LevelPageExtrasTest() override { ReplayPlayer::pending().reset(); }
  void toCareerPage() {
    startMenu();
    dismissSplash();
    click("Canvas/Home/Buttons/Start");
    click("Canvas/VehicleSelection/Modes/Career");
    steps(3);
    ASSERT_TRUE(shown("Canvas/LevelPage"));
  }
  static std::string savedRun(int level, int car) {
    ReplayRecording r;
    r.mode = 1, r.levelId = level, r.carId = car, r.buildIndex = 1, r.stepCount = 200, r.precision = 80;
    r.add(10, {{0.5f, 0, 0.25f}, false, true});
    return BestRun::toText(r);
  }
};

TEST_F(LevelPageExtrasTest, LevelsWithASavedBestRunOfTheChosenVehicleOfferItsReplay) {
  PlayerPrefs::SetString(BestRun::key(1, 0, 0), savedRun(0, 0));
  PlayerPrefs::SetString(BestRun::key(1, 1, 2), savedRun(1, 2));  // the truck's, not shown for the car
  toCareerPage();
  EXPECT_TRUE(shown("Canvas/LevelPage/Levels/Level1/BestRun"));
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
  EXPECT_EQ(text("Canvas/LevelPage/LevelCode/Message"), LevelCode::message(LevelCodeError::NotACode));
  steps(2);
  EXPECT_TRUE(shown("Canvas/LevelPage"));
  EXPECT_EQ(engine::world::scenes().activeBuildIndex(), 0);
}

}  // namespace
}  // namespace menutest
