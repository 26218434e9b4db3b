// A level pasted as a code: a refused code changes nothing; an accepted one plays in a level
// scene with no way on into the career, pays nothing, unlocks nothing and writes nothing, and
// the career's layout and save are back when the run ends. A level the solver finds no way
// into is given up before the player starts.
#include <nlohmann/json.hpp>

#include "autodrive/CustomLevelCheck.h"
#include "autodrive/level_solver.h"
#include "level/CustomLevelRun.h"
#include "level/level_fixture.h"
#include "menu/LevelCodePaste.h"
#include "platform/input/clipboard.h"
#include "platform/core/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/prefs/prefs_system.h"
#include "scenes/level_code.h"

namespace level_test {
namespace {

class CustomRunTest : public LevelTest {
 protected:
  CustomRunTest() {
    LevelLibrary::reset();
    choose(1, 7, 1);  // the player's own choice: career level 7 with the bus
    PlayerPrefs::SetInt(PrefKeys::Tcoins, 500);
    PlayerPrefs::SetInt(PrefKeys::LevelNum, 8);
    GameObject& page = world::createObject(*eng, "Page");
    paste = &page.addComponent<LevelCodePaste>();
    GameObject& msg = world::createObject(*eng, "Message", &page);
    paste->message = &msg.addComponent<Text>();
  }
  ~CustomRunTest() override { CustomLevelRun::end(); }

  static LevelLayout openLot() {
    LevelLayout l;
    l.title = "空地";
    l.hint = "开进车位";
    l.bay = {{10, 60}, 90};
    l.neighbours = false;
    l.startL = {{-0.5f, -3.5f}, 0};
    l.timeLimitSeconds = 60;
    return l;
  }
  void pasteAndLoad(const std::string& clip) {
    Clipboard::setText(clip);
    paste->PasteLevelCode();
    frames(3);
  }
  std::string message() { return paste->message->text(); }
  std::string stageText() { return object("Canvas/HUD/StageText").getComponent<Text>()->text(); }
  // Every key of the save but the player's settings, as JSON text by key.
  std::map<std::string, std::string> progress() {
    std::map<std::string, std::string> out;
    const nlohmann::json all = eng->system<PrefsSystem>().store().toJson();
    for (const auto& [key, value] : all.items())
      if (!PrefKeys::IsSetting(key)) out[key] = value.dump();
    return out;
  }
  // What a player changes on the pause panel: the game's sound off, the other steering method.
  void changeSettingsOnThePausePanel() {
    lm().PauseMenu1();
    frames(20);
    lm().gameSoundToOFF();
    lm().ControllMenu();
    lm().ResumeMenu();
    frames(3);
  }

  LevelCodePaste* paste = nullptr;
};

TEST_F(CustomRunTest, ARefusedCodeSaysWhyAndChangesNothing) {
  const std::string before = PlayerPrefs::GetString("x");
  pasteAndLoad("SPOT-thisIsNotAValidCode");
  EXPECT_EQ(message(), LevelCode::message(LevelCodeError::Damaged));
  EXPECT_FALSE(CustomLevelRun::active());
  EXPECT_FALSE(PlayerPrefs::InScratch());
  EXPECT_EQ(LevelLibrary::customIndex(), -1);
  EXPECT_EQ(world::findObjectOfType<LevelManager>(), nullptr) << "no level was loaded";
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 7);
}

TEST_F(CustomRunTest, APastedLevelPlaysParksAndLeavesTheSaveAsItWasButForTheSettingsChanged) {
  PlayerPrefs::SetInt(PrefKeys::Controll, 1);
  const auto before = progress();
  const LevelLayout lot = openLot();
  pasteAndLoad("  " + LevelCode::encode(lot) + "\n");
  ASSERT_TRUE(CustomLevelRun::active()) << message();
  ASSERT_NE(LevelManager::StaticInstance.get(), nullptr);
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 0) << "played in level 0's place";
  EXPECT_EQ(stageText(), "自定义关卡") << "not career level 1";
  changeSettingsOnThePausePanel();
  auto* check = world::findObjectOfType<CustomLevelCheck>();
  ASSERT_NE(check, nullptr);
  frames(2);
  EXPECT_TRUE(check->checked && check->plannable);
  // The bay is the code's, laid out for the bus.
  const BuiltLevel built = LevelLibrary::built(0, 1);
  EXPECT_NEAR(built.bay.place.position.x, 10, 1e-4);

  autodrive::LevelSolver solver(*eng);
  const autodrive::SolveReport r = solver.solve(120);
  ASSERT_TRUE(r.completed) << r.note;
  seconds(1.5f);  // the complete panel rates and pays
  EXPECT_TRUE(active(lm().levcomptObj));
  EXPECT_FALSE(object("Canvas/CompletePanel/Card/Next").activeSelf()) << "no next level after a code's level";

  CustomLevelRun::end();
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 500);
  EXPECT_EQ(prefInt(PrefKeys::LevelNum), 8);
  EXPECT_EQ(prefInt(PrefKeys::LevelStars(0)), 0);
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 7);
  EXPECT_EQ(prefInt(PrefKeys::CarID), 1);
  EXPECT_EQ(progress(), before) << "nothing of the career moved";
  EXPECT_EQ(prefInt(PrefKeys::GMusic), 1) << "the sound switched off during the run stays off";
  EXPECT_EQ(prefInt(PrefKeys::Controll), 2) << "and so does the steering chosen";
  EXPECT_EQ(LevelLibrary::customIndex(), -1);
  EXPECT_NE(LevelLibrary::built(0, 1).bay.place.position.x, 10.0f);
}

TEST_F(CustomRunTest, ADaysLevelParkedKeepsItsBestForThatDayAndTheSettingsChangedAndNothingElse) {
  PlayerPrefs::SetInt(PrefKeys::Controll, 1);
  auto before = progress();
  std::string why;
  ASSERT_TRUE(CustomLevelRun::startDaily(openLot(), "2027-01-08", &why)) << why;
  frames(3);
  EXPECT_EQ(stageText(), "每日挑战");
  changeSettingsOnThePausePanel();
  autodrive::LevelSolver solver(*eng);
  ASSERT_TRUE(solver.solve(120).completed);
  frames(3);
  seconds(1.5f);  // the complete panel rates and pays
  lm().RetryLev();  // and again: still the day's level, still saving nothing
  frames(30);
  EXPECT_TRUE(CustomLevelRun::active());
  EXPECT_EQ(stageText(), "每日挑战");
  CustomLevelRun::end();
  EXPECT_EQ(prefInt(PrefKeys::GMusic), 1);
  EXPECT_EQ(prefInt(PrefKeys::Controll), 2);
  auto after = progress();
  EXPECT_EQ(after.erase(CustomLevelRun::dailyKey("2027-01-08")), 1u);
  EXPECT_EQ(after, before) << "the day's best is the one thing kept";
  const auto best = CustomLevelRun::dayBest("2027-01-08");
  ASSERT_TRUE(best) << "the recorder reported the parked run";
  EXPECT_GT(best->precision, 50);
  EXPECT_GT(best->seconds, 2.0);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 500);
  EXPECT_FALSE(CustomLevelRun::dayBest("2027-01-07"));
}

TEST_F(CustomRunTest, ALevelWithNoWayInIsGivenUpBeforeThePlayerStarts) {
  LevelLayout walled = openLot();
  for (auto [from, to] : {std::pair{engine::Vec2(-0.8f, -0.9f), engine::Vec2(0.8f, -0.9f)}, {{0.8f, -0.9f}, {0.8f, 0.9f}},
                          {{0.8f, 0.9f}, {-0.8f, 0.9f}}, {{-0.8f, 0.9f}, {-0.8f, -0.9f}}}) {
    FeatureSpec w;
    w.kind = ObstacleKind::Wall;
    w.run = true;
    w.from = from, w.to = to;
    walled.features.push_back(w);
  }
  pasteAndLoad(LevelCode::encode(walled));
  frames(5);
  EXPECT_FALSE(CustomLevelRun::active());
  EXPECT_EQ(world::scenes().activeBuildIndex(), 0) << "back to the menu";
  EXPECT_FALSE(CustomLevelRun::takeRefusal().empty());
  EXPECT_EQ(prefInt(PrefKeys::LevelID), 7);
  EXPECT_EQ(LevelLibrary::customIndex(), -1);
}

}  // namespace
}  // namespace level_test

namespace level_test {
namespace {

TEST_F(CustomRunTest, ThePausePanelCopiesTheLevelAsACodeThatPastesBackToTheSameLevel) {
  choose(1, 13, 0);
  load(LevelManager::SceneForLevel(13));
  frames(3);
  lm().PauseMenu1();
  frames(20);
  Clipboard::setText("");
  click("Canvas/PausePanel/Card/ShareCode");
  const LevelCodeResult r = LevelCode::decode(Clipboard::text());
  ASSERT_TRUE(r.ok()) << r.detail;
  EXPECT_EQ(levelLayoutJson(*r.layout), levelLayoutJson(LevelLibrary::content().levels[13]));
  EXPECT_EQ(object("Canvas/PausePanel/Card/ShareCode/Text").getComponent<Text>()->text(), "已复制");
}

}  // namespace
}  // namespace level_test
