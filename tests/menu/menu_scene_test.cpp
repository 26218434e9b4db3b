// The menu scene as the program builds it: panel flow, first-run defaults, vehicles and garage,
// level pages, settings, start prompt and the info panel's bridges.
#include <gtest/gtest.h>

#include "assists/AssistsSettingsPage.h"
#include "assists/KeyBindings.h"
#include "economy/FuelSysFillView.h"
#include "economy/RewardedAdPanel.h"
#include "menu/GameManager.h"
#include "menu/GarageCarItem.h"
#include "localization/ChineseLocalization.h"
#include "menu/LevelSelect.h"
#include "scenes/level_content.h"
#include "menu/SoundManager.h"
#include "menu_fixture.h"
#include "platform/app/application.h"
#include "platform/app/camera.h"
#include "platform/app/display_system.h"
#include "platform/app/random.h"
#include "platform/audio/audio_listener.h"
#include "platform/input/input_system.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_tween.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

// Drives the menu both by clicks and by direct calls on its manager. Direct calls skip the event
// system, so they also work where a button is covered or its panel is closed. Indices passed to
// the code count from zero, while the names of level buttons count from one.
class MenuFlowTest : public MenuSceneTest {
 protected:
  GameManager& gm() { return component<GameManager>(); }
  // The tap is only queued here. The menu sees it when frames run, so a check made without these
  // steps would look at the state before the key.
  void backKey() {
    engine::world::system<engine::InputSystem>().queueKeyTap("Escape");
    steps(2);
  }
  // Light stand-ins for the level scenes, so a test sees which one the menu asked for.
  void stubLevelScenes() {
    // Call this after startMenu(), which registers the real scenes that these replace. Index 0 is
    // left alone, so the menu itself stays real. The lambda copies i because the builder runs long
    // after the loop has ended.
    for (int i = 1; i <= 6; ++i)
      engine::world::scenes().registerScene(i, "Level" + std::to_string(i),
                                  [i](engine::Engine& e) { engine::world::createObject(e, "Scene" + std::to_string(i)); });
  }
  // Level loads are asynchronous and take a fixed number of frames, with two more as margin. A
  // result of 0 means the menu is still active, which is how the tests show that nothing was
  // loaded.
  int sceneAfterLoad() {
    steps(engine::SceneManager::kAsyncLoadFrames + 2);
    return engine::world::scenes().activeBuildIndex();
  }
  // From home to a level page, the way a player goes.
  void toLevelPage(const char* modeButton) {
    // Needs the splash to be showing, so it belongs right after the first startMenu(); without the
    // splash its first click would fail.
    dismissSplash();
    click("Canvas/Home/Buttons/Start");
    click(std::string("Canvas/VehicleSelection/Modes/") + modeButton);
    steps(1);
  }
};

TEST_F(MenuFlowTest, AFreshStoreGetsTheFirstRunDefaultsAndTheLaunchAdvert) {
  startMenu();
  EXPECT_EQ(prefInt(PrefKeys::FirstRun), 3);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 200);
  EXPECT_EQ(prefInt(PrefKeys::Coins), 200);
  EXPECT_EQ(prefInt(PrefKeys::LevelNum), 1);
  EXPECT_EQ(prefInt(PrefKeys::LevelNumTM), 1);
  EXPECT_EQ(prefInt(PrefKeys::Controll), 1);
  EXPECT_EQ(prefInt(PrefKeys::CarUnlocked(0)), 3);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::SoundVol), 1.0f);
  EXPECT_EQ(prefInt(PrefKeys::Quality), 2);
  // HasKey is asked because prefInt() gives 0 both for a missing key and for a stored 0. The level
  // pages depend on the mode being truly absent until one is chosen.
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::Mode));
  // Looking empties the host's list of calls. A second look for another method of the same frame
  // would find nothing, so tests needing several names take the list once.
  EXPECT_TRUE(called("LaunchAD"));
  auto& display = engine::world::system<engine::DisplaySystem>();
  EXPECT_EQ(display.resolution().width, 1280);
  EXPECT_EQ(display.resolution().height, 720);
  EXPECT_TRUE(display.resolution().fullScreen);
  ASSERT_NE(engine::Camera::main(), nullptr);
  EXPECT_NEAR(engine::Camera::main()->aspect(), 16.0f / 9.0f, 1e-5);
  EXPECT_EQ(text("Canvas/Home/Header/Coins"), "200");
  EXPECT_EQ(text("Canvas/Home/Header/UserName"), "玩家");
  EXPECT_TRUE(shown("Canvas/StartPrompt/Splash"));

  // Later starts write nothing.
  setPrefInt(PrefKeys::Tcoins, 5);
  // Both values differ from the defaults of 200 and 1, so a second writing of the defaults would
  // be noticed.
  setPrefInt(PrefKeys::LevelNum, 7);
  engine::world::scenes().loadScene(0);
  // loadScene() takes effect as frames run, unlike loadSceneNow(), which other tests use to return
  // to the menu at once.
  steps(2);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 5);
  EXPECT_EQ(prefInt(PrefKeys::LevelNum), 7);
  EXPECT_EQ(text("Canvas/Home/Header/Coins"), "5");
}

TEST_F(MenuFlowTest, EveryEnglishTextOfTheMenuIsTranslatedIntoChinese) {
  startMenu();
  steps(15);  // the applier has run its passes
  int checked = 0;
  // Passing true takes in the texts of hidden panels, which make up much of the menu at this
  // point.
  for (engine::Text* t : engine::world::findObjectsOfType<engine::Text>(true)) {
    const std::string& s = t->text();
    if (s.empty() || s == "Spot On Parking") continue;  // the game's own name stays as it is
    bool ascii = true;
    // The bytes must be read as unsigned. Chinese characters are UTF-8 bytes from 0x80 up, which a
    // signed char would hold as negative numbers and so count as ASCII.
    for (unsigned char ch : s) ascii &= ch < 0x80;
    // Pure digits such as "200" need no translation. A single other ASCII character, as in "0:45",
    // makes the text count as untranslated, while mixed text such as "巴士 1" passes through its
    // Chinese part.
    bool number = s.find_first_not_of("0123456789") == std::string::npos;
    EXPECT_TRUE(!ascii || number) << t->gameObject().path() << ": \"" << s << "\"";
    ++checked;
  }
  // Guards against a loop that passes because it found few or no texts.
  EXPECT_GT(checked, 100);
  EXPECT_EQ(text("Canvas/Info/Card/Rights"), "版权所有 @ Spot On Studio 2026");
  EXPECT_EQ(text("Canvas/Info/Card/Version"), "版本 " + engine::Application::version());
  EXPECT_EQ(text("Canvas/Home/Buttons/Start/Text"), "开始");
}

TEST_F(MenuFlowTest, EveryButtonIsBoundToSomething) {
  startMenu();
  for (engine::Button* b : engine::world::findObjectsOfType<engine::Button>(true)) {
    const std::string path = b->gameObject().path();
    // The host-page bridges install their clicks when first shown.
    if (path.find("Canvas/Info/Card/") == 0) continue;
    // Bindings made with the scene and callbacks added by code both count; a button needs at least
    // one of either kind.
    EXPECT_GT(b->onClick.bindingCount() + b->onClick.callbackCount(), 0u) << path;
  }
}

TEST_F(MenuFlowTest, TheBackKeyClosesOnlyTheTopPanel) {
  startMenu();
  dismissSplash();
  gm().OptionMenu();
  // Opened over the settings, so the first back key must take this one and leave the settings for
  // the second.
  gm().CashStoreShow();
  backKey();
  EXPECT_FALSE(shown("Canvas/CashStore"));
  EXPECT_TRUE(shown("Canvas/Settings"));
  backKey();
  EXPECT_FALSE(shown("Canvas/Settings"));
  EXPECT_TRUE(shown("Canvas/Home"));

  click("Canvas/Home/Buttons/Start");
  // Now three layers deep: home, vehicle selection, garage. Each key press must go back by exactly
  // one of them.
  gm().GotoGarageMenu();
  backKey();
  EXPECT_FALSE(shown("Canvas/Garage"));
  EXPECT_TRUE(shown("Canvas/VehicleSelection"));
  backKey();
  EXPECT_TRUE(shown("Canvas/Home"));
}

TEST_F(MenuFlowTest, TheBackKeyClosesTheRefillPanelBeforeAnythingElse) {
  startMenu();
  dismissSplash();
  ASSERT_TRUE(FuelSysMediator::Instance());
  FuelSysMediator::Instance()->OpenFillFuelPanel();
  steps(1);
  // The refill panel is found by its component rather than by a path, and closing it must make
  // that component disappear from the default search.
  ASSERT_TRUE(engine::world::findObjectOfType<FuelSysFillView>());
  backKey();
  EXPECT_FALSE(engine::world::findObjectOfType<FuelSysFillView>());
  EXPECT_FALSE(shown("Canvas/ExitDialog"));
  EXPECT_TRUE(shown("Canvas/Home"));
  backKey();
  EXPECT_TRUE(shown("Canvas/ExitDialog")) << "with the panel gone the chain goes on as before";
}

TEST_F(MenuFlowTest, TheBackKeyOnHomeOpensTheExitDialogWithoutANewPictureOrAdvert) {
  startMenu();
  dismissSplash();
  // Called only to empty the list, so the later check for no calls covers the back key alone and
  // not the launch advert.
  hostCalls();
  backKey();
  EXPECT_TRUE(shown("Canvas/ExitDialog"));
  EXPECT_FALSE(shown("Canvas/Home"));
  EXPECT_TRUE(shown("Canvas/ExitDialog/Card/Picture1")) << "the scene's own first choice";
  EXPECT_TRUE(hostCalls().empty());
  backKey();  // and closes it again
  EXPECT_TRUE(shown("Canvas/Home"));

  for (int round = 0; round < 8; ++round) {
    // Fixed seeds 1, 8, 15 and so on to 50 vary the picture from round to round while keeping
    // every run of the test the same.
    engine::Random::initState(static_cast<uint32_t>(round * 7 + 1));
    click("Canvas/Home/Exit");
    EXPECT_TRUE(called("EnterLevelAD"));
    // Each visible picture adds one to the sum. Counting all five shows that the picture of an
    // earlier round was switched off again.
    int visible = 0;
    for (int i = 1; i <= 5; ++i) visible += shown("Canvas/ExitDialog/Card/Picture" + std::to_string(i));
    EXPECT_EQ(visible, 1);
    EXPECT_TRUE(shown("Canvas/ExitDialog/Card/Picture" + std::to_string(gm().rang)));
    EXPECT_TRUE(logged("rang" + std::to_string(gm().rang)));
    // Closes the dialog so that the exit button on home can be clicked in the next round.
    click("Canvas/ExitDialog/Card/Cancel");
  }
}

TEST_F(MenuFlowTest, QuittingFromTheExitDialogEndsTheProgram) {
  startMenu();
  dismissSplash();
  click("Canvas/Home/Exit");
  click("Canvas/ExitDialog/Card/Quit");
  // Only the request is recorded, which lets the test go on and read it.
  EXPECT_TRUE(engine::world::quitRequested());
}

TEST_F(MenuFlowTest, FreeDrivingLoadsTheWeathersSceneAndAnUnknownWeatherStaysInTheMenu) {
  startMenu();
  stubLevelScenes();
  // The advert is asked for before the weather is judged, so an unknown weather still calls the
  // host although no scene follows.
  gm().FreeMode(4);
  EXPECT_TRUE(called("FreeModeVideo"));
  EXPECT_EQ(sceneAfterLoad(), 0);
  struct Case {
    // Weather 2 leads to scene 3 and weather 3 to scene 2; the numbers are not interchangeable.
    int weather, scene;
  } cases[] = {{1, 1}, {2, 3}, {3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weather);
    // Each case starts from a newly built menu, so gm() must be asked again rather than kept
    // across rounds.
    engine::world::scenes().loadSceneNow(0);
    steps(1);
    gm().FreeMode(c.weather);
    EXPECT_EQ(sceneAfterLoad(), c.scene);
  }
}

TEST_F(MenuFlowTest, TheModePageOpensOnlyWhenItsVideoIsWatchedAndLeavesItsLastAnimationAlone) {
  startMenu();
  dismissSplash();
  click("Canvas/Home/Buttons/Start");
  click("Canvas/VehicleSelection/Modes/FreeMode");
  // Time alone must not open the page; it waits for the host to report the video.
  steps(10);
  EXPECT_TRUE(shown("Canvas/VehicleSelection")) << "no video watched, no mode page";
  videoWatched();
  EXPECT_TRUE(shown("Canvas/ModeSelection"));
  EXPECT_FALSE(shown("Canvas/VehicleSelection"));
  auto& anims = gm().modeAnim;
  ASSERT_EQ(anims.size(), 3u);
  // Opening starts the first two animations and skips the third.
  for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(anims[i]->isPlaying()) << i;
  EXPECT_FALSE(anims[2]->isPlaying());
  EXPECT_EQ(gm().HomeMode, GameManager::MenuMode::ModeSelection);
  steps(5);
  // The third is started by hand, so that Back is seen to reverse all three even though opening
  // leaves the last one out.
  anims[2]->playForward();
  steps(2);
  click("Canvas/ModeSelection/Back");
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(anims[i]->isBackwards()) << i;
  EXPECT_TRUE(shown("Canvas/VehicleSelection"));
}

TEST_F(MenuFlowTest, ComingHomeFromALevelShowsTheInterstitialOnceAndClearsTheFlags) {
  // These are static, so they can be set before the menu exists, just as a finished level would
  // leave them for the menu that loads next.
  LevelManager::isFromLevelComptHome = true;
  LevelManager::isFromLevelComptNext = true;
  LevelManager::isFromLevelComptRetry = true;
  startMenu();
  EXPECT_FALSE(LevelManager::isFromLevelComptHome);
  EXPECT_FALSE(LevelManager::isFromLevelComptNext);
  EXPECT_FALSE(LevelManager::isFromLevelComptRetry);
  int shows = 0;
  // The log line equal to the network's name stands for one showing, so the sum counts showings.
  for (auto& l : logTexts()) shows += l == InterstitialCache::kNetworkName;
  EXPECT_EQ(shows, 1);
  // Without clearing, the line from the first start would still be in the log and hide whether the
  // second start showed anything.
  engine::Log::clearCaptured();
  engine::world::scenes().loadScene(0);
  steps(2);
  EXPECT_FALSE(logged(InterstitialCache::kNetworkName));
}

// ---- vehicles -----------------------------------------------------------------------------------

TEST_F(MenuFlowTest, TheBusIsBoughtAtABalanceEqualToItsPrice) {
  startMenu();
  // Exactly the price of the bus. The purchase goes through and leaves 40000 - 40000 = 0. It is
  // set after the start because a fresh store receives 200 coins then.
  setPrefInt(PrefKeys::Tcoins, 40000);
  gm().VehicleSel(1);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 0);
  EXPECT_EQ(prefInt(PrefKeys::BusBuy), 1);
  EXPECT_EQ(prefInt(PrefKeys::CarID), 1);
  // activeSelf() reads the marker's own switch. The vehicle panel is closed here, so shown() would
  // be false whatever the marker says.
  EXPECT_FALSE(obj("Canvas/VehicleSelection/Cards/Bus/Lock").activeSelf());
  EXPECT_TRUE(obj("Canvas/VehicleSelection/Cards/Bus/Chosen").activeSelf());
  EXPECT_FALSE(obj("Canvas/VehicleSelection/Cards/Car/Chosen").activeSelf());
  EXPECT_FALSE(shown("Canvas/CashStore"));
}

TEST_F(MenuFlowTest, APurchaseThatCannotBePaidOpensTheCashStoreAndChangesNothing) {
  startMenu();
  struct Case {
    // The bus is refused one coin below its price of 40000. The garage vehicle is refused at
    // exactly its price, since the two kinds of purchase compare differently.
    int vehicle, coins;
  } cases[] = {{1, 39999}, {2, 79999}, {3, 40000}};
  GarageCarItem& item = *gm().extraCarItem.front();
  ASSERT_EQ(item.carID, 3);
  // Overrides the scene's price of 60000, so that the same 40000 that buys the bus can be shown to
  // fail here.
  item.price = 40000;  // a garage vehicle needs a balance above its price
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    // Closes the store left open by the previous case; otherwise its visibility would prove
    // nothing about this one.
    gm().CashStoreHide();
    setPrefInt(PrefKeys::Tcoins, c.coins);
    gm().VehicleSel(c.vehicle);
    EXPECT_TRUE(shown("Canvas/CashStore"));
    EXPECT_EQ(prefInt(PrefKeys::Tcoins), c.coins);
    EXPECT_EQ(prefInt(PrefKeys::CarID), 0);
  }
  EXPECT_FALSE(item.CarBought());
  // One coin above the price is the smallest balance that buys it, leaving 40001 - 40000 = 1.
  setPrefInt(PrefKeys::Tcoins, 40001);
  gm().VehicleSel(3);
  EXPECT_TRUE(item.CarBought());
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 1);
}

TEST_F(MenuFlowTest, AnOwnedTruckIsChosenAgainForNothing) {
  // Stored before the start because ownership must already show on the first frame.
  setPrefInt(PrefKeys::TruckBuy, 1);
  startMenu();
  EXPECT_FALSE(obj("Canvas/VehicleSelection/Cards/Truck/Lock").activeSelf()) << "owned on the first frame already";
  // Far too little to buy the truck, so choosing it can succeed only by way of ownership.
  setPrefInt(PrefKeys::Tcoins, 10);
  gm().VehicleSel(2);
  EXPECT_EQ(prefInt(PrefKeys::CarID), 2);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 10);
  EXPECT_TRUE(obj("Canvas/VehicleSelection/Cards/Truck/Chosen").activeSelf());
}

TEST_F(MenuFlowTest, ChoosingAGarageVehicleLeavesTheBusMarkerUntilTheNextMenuStart) {
  setPrefInt(PrefKeys::BusBuy, 1);
  setPrefInt(PrefKeys::CarID, 1);
  // The garage vehicle is owned too, so choosing it below costs nothing and the markers are the
  // only thing under test.
  PlayerPrefs::SetInt(PrefKeys::CarBought(3), 1);
  startMenu();
  const std::string card = "Canvas/Garage/Card/Vehicle3";
  EXPECT_FALSE(obj(card + "/Lock").activeSelf());
  EXPECT_FALSE(obj(card + "/Chosen").activeSelf());
  gm().VehicleSel(3);
  EXPECT_EQ(prefInt(PrefKeys::CarID), 3);
  EXPECT_TRUE(obj(card + "/Chosen").activeSelf());
  EXPECT_TRUE(obj("Canvas/VehicleSelection/Cards/Bus/Chosen").activeSelf()) << "markers are set before the garage";
  // A new start sets the markers from the stored choice again, which clears the bus marker that
  // was left behind.
  engine::world::scenes().loadScene(0);
  steps(2);
  for (const char* v : {"Car", "Bus", "Truck"})
    EXPECT_FALSE(obj(std::string("Canvas/VehicleSelection/Cards/") + v + "/Chosen").activeSelf()) << v;
  EXPECT_TRUE(obj(card + "/Chosen").activeSelf());
  EXPECT_EQ(text(card + "/Price/Text"), "60000");
}

// ---- level pages --------------------------------------------------------------------------------

TEST_F(MenuFlowTest, AFreshCareerPageOpensOnlyTheFirstLevelAndShowsStoredStars) {
  // A store marked as already started keeps the first-run defaults from overwriting the values set
  // here.
  setPrefInt(PrefKeys::FirstRun, 3);
  setPrefInt(PrefKeys::LevelNum, 1);
  // Stars are stored by level counted from zero, so entry 3 belongs to the button Level4 and entry
  // 25 to Level26.
  setPrefInt(PrefKeys::LevelStars(3), 2);
  setPrefInt(PrefKeys::LevelStars(25), 3);
  startMenu();
  toLevelPage("Career");
  ASSERT_TRUE(shown("Canvas/LevelPage"));
  const std::string grid = "Canvas/LevelPage/Levels/";
  for (int i = 1; i <= 30; ++i) {
    SCOPED_TRACE(i);
    const std::string b = grid + "Level" + std::to_string(i);
    EXPECT_EQ(obj(grid + "Lock" + std::to_string(i)).activeSelf(), i > 1);
    EXPECT_EQ(obj(b).getComponent<engine::Image>()->sprite(), i == 1 ? "pill" : "button");
    EXPECT_EQ(obj(b + "/Number").getComponent<engine::Text>()->color(),
              i == 1 ? (engine::Color{0, 0, 0, 1}) : (engine::Color{1, 1, 1, 1}));
  }
  EXPECT_TRUE(obj(grid + "Level4/Stars2").activeSelf());
  EXPECT_FALSE(obj(grid + "Level4/Stars0").activeSelf());
  // Three stars are stored for this level, yet the page goes on showing none.
  EXPECT_TRUE(obj(grid + "Level26/Stars0").activeSelf()) << "levels from 20 on keep the scene's pictures";
  EXPECT_FALSE(obj(grid + "Level26/Stars3").activeSelf());
  // Uses the event system directly because the fixture's click() treats a refused click as a test
  // failure, and a refusal is what is wanted here.
  EXPECT_FALSE(engine::world::system<engine::UiSystem>().click(obj(grid + "Level2")).ok) << "a lock covers a closed level";
}

TEST_F(MenuFlowTest, CareerLevelsLoadTheFirstSceneOfTheirBand) {
  struct Case {
    // Both ends of each band of ten: 0 to 9 load scene 1, 10 to 19 scene 3, and 20 to 29 scene 5.
    int level, scene;
  } cases[] = {{0, 1}, {9, 1}, {10, 3}, {19, 3}, {20, 5}, {29, 5}};
  startMenu();
  stubLevelScenes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    engine::world::scenes().loadSceneNow(0);
    steps(1);
    // Mode and open count must be stored before the page opens, because the page reads them as it
    // is shown.
    setPrefInt(PrefKeys::Mode, 1);
    setPrefInt(PrefKeys::LevelNum, 30);
    gm().SeltoLevelMenu();
    steps(1);
    obj("Canvas/LevelPage/Levels").getComponent<LevelSelect>()->LoadLevel(c.level);
    EXPECT_EQ(prefInt(PrefKeys::LevelID), c.level);
    // The indicator is checked before frames run, while the asynchronous load is still under way.
    EXPECT_TRUE(shown("Canvas/Loading"));
    EXPECT_EQ(sceneAfterLoad(), c.scene);
  }
}

TEST_F(MenuFlowTest, TimeChallengeRefusesLevelsAtOrAboveItsOpenCount) {
  setPrefInt(PrefKeys::FirstRun, 3);
  // Three open levels are 0, 1 and 2, so 3 is the first one refused.
  setPrefInt(PrefKeys::LevelNumTM, 3);
  startMenu();
  stubLevelScenes();
  toLevelPage("TimeChallenge");
  EXPECT_EQ(prefInt(PrefKeys::Mode), 2);
  EXPECT_EQ(obj("Canvas/LevelPageTime/Levels/Level5").findChild("Stars3"), nullptr)
      << "the time challenge shows no career stars";
  LevelSelect& page = *obj("Canvas/LevelPageTime/Levels").getComponent<LevelSelect>();
  EXPECT_EQ(page.OpenLevelCount(), 3);
  page.LoadLevel(3);
  // A refused level must not be stored as the chosen one either, and HasKey tells a missing entry
  // from level 0.
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::LevelIDTIME));
  EXPECT_EQ(sceneAfterLoad(), 0);
  // The button Level3 is level 2, the last open one, which shows that the limit does not shut out
  // one too many.
  click("Canvas/LevelPageTime/Levels/Level3");
  EXPECT_EQ(prefInt(PrefKeys::LevelIDTIME), 2);
  EXPECT_EQ(sceneAfterLoad(), 1);
}

// Each level button's parts sit side by side inside it: the number (wide enough for its digits),
// the par time, the stars and the best run's play button, none over another, on both pages.
TEST_F(MenuFlowTest, ALevelButtonsNumberParTimeStarsAndPlayButtonDoNotOverlap) {
  setPrefInt(PrefKeys::FirstRun, 3);
  setPrefInt(PrefKeys::LevelNum, 30);
  startMenu();
  toLevelPage("Career");
  auto rectOf = [&](const std::string& path) { return obj(path).getComponent<engine::RectTransform>()->canvasRect(); };
  // Two boxes are apart when one lies wholly to a side of, above or below the other. The half unit
  // forgives rounding: a box ending at 40.3 still counts as apart from one starting at 40.
  auto apart = [](const engine::Rect& a, const engine::Rect& b) {
    return a.max().x <= b.min.x + 0.5f || b.max().x <= a.min.x + 0.5f || a.max().y <= b.min.y + 0.5f || b.max().y <= a.min.y + 0.5f;
  };
  // The same half unit of tolerance applies on all four sides.
  auto within = [](const engine::Rect& in, const engine::Rect& out) {
    return in.min.x >= out.min.x - 0.5f && in.min.y >= out.min.y - 0.5f && in.max().x <= out.max().x + 0.5f && in.max().y <= out.max().y + 0.5f;
  };
  for (const char* pageName : {"LevelPage", "LevelPageTime"})
    for (int i = 1; i <= 30; ++i) {
      const std::string button = std::string("Canvas/") + pageName + "/Levels/Level" + std::to_string(i);
      std::vector<std::string> parts = {"Number", "Par"};
      // Stars and the replay button exist only on the career page. The name is wrapped in a
      // std::string so that the text is compared and not the pointers.
      if (std::string(pageName) == "LevelPage") parts.insert(parts.end(), {"Stars0", "BestRun"});
      const engine::Rect whole = rectOf(button);
      for (size_t a = 0; a < parts.size(); ++a) {
        const engine::Rect ra = rectOf(button + "/" + parts[a]);
        EXPECT_TRUE(within(ra, whole)) << button << ": " << parts[a] << " sticks out";
        // Starting at a + 1 takes each pair once: four parts give six pairs, two parts give one.
        for (size_t b = a + 1; b < parts.size(); ++b)
          EXPECT_TRUE(apart(ra, rectOf(button + "/" + parts[b]))) << button << ": " << parts[a] << " lies over " << parts[b];
      }
      const auto* number = obj(button + "/Number").getComponent<engine::Text>();
      // Allows 0.6 of the font size for each digit, so two digits at size 30 need a box at least
      // 36 wide. size() counts bytes, which equals the digits for plain numbers.
      EXPECT_GE(rectOf(button + "/Number").size.x, 0.6f * number->fontSize() * static_cast<float>(number->text().size()))
          << button << ": the number's box is narrower than its digits";
    }
}

TEST_F(MenuFlowTest, EachLevelButtonShowsTheParTimeOfTheChosenVehicle) {
  setPrefInt(PrefKeys::FirstRun, 3);
  setPrefInt(PrefKeys::LevelNumTM, 30);
  setPrefInt(PrefKeys::CarID, 0);
  startMenu();
  toLevelPage("TimeChallenge");
  const LevelContent& levels = LevelLibrary::content();
  // The expected text is computed from the level and the vehicle's footprint, so it follows
  // changes to the level content. The cast drops fractions of a second.
  auto par = [&](int level, int vehicle) {
    return ChineseLocalization::FormatParTime(static_cast<int>(parSecondsFor(levels.levels[static_cast<size_t>(level)], vehicleFootprint(vehicle))));
  };
  // The last check relies on the two vehicles having different times; with equal ones it could
  // pass on text left over from the car.
  ASSERT_GT(parSecondsFor(levels.levels[29], vehicleFootprint(1)), parSecondsFor(levels.levels[29], vehicleFootprint(0)));
  EXPECT_EQ(text("Canvas/LevelPageTime/Levels/Level1/Par"), par(0, 0));
  EXPECT_EQ(text("Canvas/LevelPageTime/Levels/Level30/Par"), par(29, 0));
  // The bus chosen in between: the page shown again says the bus's times.
  setPrefInt(PrefKeys::CarID, 1);
  engine::GameObject& page = obj("Canvas/LevelPageTime");
  // Changing the stored vehicle does not by itself redraw an open page. Hiding and showing it
  // makes it read the choice again.
  page.setActive(false);
  page.setActive(true);
  EXPECT_EQ(text("Canvas/LevelPageTime/Levels/Level30/Par"), par(29, 1));
}

TEST_F(MenuFlowTest, StartingALevelWithoutAModeShowsTheIndicatorAndLoadsNothing) {
  startMenu();
  stubLevelScenes();
  // Opens the page directly, passing by the mode buttons that would have stored a mode.
  gm().SeltoLevelMenu();
  steps(1);
  LevelSelect& page = *obj("Canvas/LevelPage/Levels").getComponent<LevelSelect>();
  EXPECT_EQ(page.OpenLevelCount(), 0) << "no mode: the page read nothing";
  page.NoMOde();
  EXPECT_TRUE(shown("Canvas/Loading"));
  // The indicator above is shown although no load follows, so the menu is still the active scene
  // after the usual wait.
  EXPECT_EQ(sceneAfterLoad(), 0);
}

// ---- settings -----------------------------------------------------------------------------------

// Esc (the phone's back) closes the topmost page only: the keys page, then the assists page,
// then the settings beneath; a key wait cancelled with Esc leaves every page open.
TEST_F(MenuFlowTest, TheBackKeyClosesOnlyTheTopmostSettingsPage) {
  startMenu();
  dismissSplash();
  click("Canvas/Home/Buttons/Settings");
  click("Canvas/Settings/Card/Assists");
  ASSERT_TRUE(shown("Canvas/AssistsSettings"));
  backKey();
  EXPECT_FALSE(shown("Canvas/AssistsSettings"));
  EXPECT_TRUE(shown("Canvas/Settings")) << "the settings beneath stay";
  EXPECT_FALSE(shown("Canvas/ExitDialog"));
  backKey();
  EXPECT_FALSE(shown("Canvas/Settings"));
  EXPECT_FALSE(shown("Canvas/ExitDialog"));

  click("Canvas/Home/Buttons/Settings");
  click("Canvas/Settings/Card/Assists");
  click("Canvas/AssistsSettings/Card/Keys");
  ASSERT_TRUE(shown("Canvas/KeySettings"));
  AssistsSettingsPage& page = component<AssistsSettingsPage>();
  // A key slot is addressed by one number, action times slots per action plus the slot. This one
  // is therefore the first slot of the horn, the same one read back below as index 0.
  page.WaitForKey(static_cast<int>(KeyBindings::Action::Horn) * KeyBindings::kSlots);
  ASSERT_TRUE(page.waiting());
  backKey();
  // More frames than the key itself needs, so that a page closing late would still be caught.
  steps(2);
  EXPECT_FALSE(page.waiting()) << "Esc cancels the wait";
  EXPECT_TRUE(shown("Canvas/KeySettings")) << "and nothing else";
  EXPECT_TRUE(shown("Canvas/AssistsSettings"));
  EXPECT_TRUE(shown("Canvas/Settings"));
  // Escape must not be stored as the new key, so the horn keeps its earlier one.
  EXPECT_EQ(KeyBindings::current().keys(KeyBindings::Action::Horn)[0], "H");
  backKey();
  EXPECT_FALSE(shown("Canvas/KeySettings"));
  EXPECT_TRUE(shown("Canvas/AssistsSettings"));
  backKey();
  EXPECT_FALSE(shown("Canvas/AssistsSettings"));
  EXPECT_TRUE(shown("Canvas/Settings"));
  EXPECT_FALSE(shown("Canvas/ExitDialog"));
}

TEST_F(MenuFlowTest, SettingsWithoutASteeringKeyChooseTouchArrows) {
  // With the first run already done, the defaults are not written and the steering entry stays
  // missing. A fresh store would have received 1 instead.
  setPrefInt(PrefKeys::FirstRun, 3);  // an old store: no "controll" at all
  PlayerPrefs::SetFloat(PrefKeys::SoundVol, 0.5f);
  setPrefInt(PrefKeys::Quality, 3);
  startMenu();
  dismissSplash();
  click("Canvas/Home/Buttons/Settings");
  EXPECT_TRUE(called("OptionAD"));
  // By the time the settings are open the missing entry has been filled with 2, the touch arrows,
  // and stored.
  EXPECT_EQ(prefInt(PrefKeys::Controll), 2);
  EXPECT_TRUE(obj("Canvas/Settings/Card/Arrows/On").activeSelf());
  EXPECT_FALSE(obj("Canvas/Settings/Card/Arrows/Off").activeSelf());
  EXPECT_FALSE(obj("Canvas/Settings/Card/Wheel/On").activeSelf());
  // Each steering choice has an On and an Off picture, and the two must change together whenever
  // another choice is made.
  EXPECT_TRUE(obj("Canvas/Settings/Card/Tilt/Off").activeSelf());
  EXPECT_FLOAT_EQ(obj("Canvas/Settings/Card/Volume").getComponent<engine::Slider>()->value(), 0.5f);
  EXPECT_EQ(obj("Canvas/Settings/Card/Best").getComponent<engine::Image>()->color(), SoundManager::kHighlight);

  click("Canvas/Settings/Card/Tilt");
  EXPECT_EQ(prefInt(PrefKeys::Controll), 3);
  EXPECT_TRUE(obj("Canvas/Settings/Card/Tilt/On").activeSelf());
  EXPECT_TRUE(obj("Canvas/Settings/Card/Arrows/Off").activeSelf());
}

TEST_F(MenuFlowTest, QualityButtonsStoreAndApplyTheLevelAndHighlightOnlyKnownOnes) {
  startMenu();
  dismissSplash();
  click("Canvas/Home/Buttons/Settings");
  auto colour = [&](const char* b) { return obj(std::string("Canvas/Settings/Card/") + b).getComponent<engine::Image>()->color(); };
  // The first run stored level 2, which is this button.
  EXPECT_EQ(colour("Good"), SoundManager::kHighlight);
  click("Canvas/Settings/Card/Fantastic");
  EXPECT_EQ(prefInt(PrefKeys::Quality), 5);
  EXPECT_EQ(engine::world::system<engine::DisplaySystem>().qualityLevel(), 5);
  EXPECT_EQ(colour("Fantastic"), SoundManager::kHighlight);
  EXPECT_NE(colour("Good"), SoundManager::kHighlight);
  // Level 4 is stored and applied like any other, but no button's colour follows it. The highlight
  // therefore stays on the button for 5, and the stored value and the colours differ from here on.
  component<SoundManager>().SetQualityLevel(4);
  EXPECT_EQ(prefInt(PrefKeys::Quality), 4);
  EXPECT_EQ(engine::world::system<engine::DisplaySystem>().qualityLevel(), 4);
  EXPECT_EQ(colour("Fantastic"), SoundManager::kHighlight) << "an unknown level leaves the colours";
}

// Each starts a new run (a fresh engine at the platform's default level) over a store from an
// earlier run.
TEST_F(MenuFlowTest, TheStoredQualityHoldsInANewRun) {
  setPrefInt(PrefKeys::FirstRun, 3);
  setPrefInt(PrefKeys::Quality, 5);
  startMenu();
  // No settings page was opened, so the start of the menu alone must have applied the stored
  // level.
  EXPECT_EQ(engine::world::system<engine::DisplaySystem>().qualityLevel(), 5);
}

TEST_F(MenuFlowTest, AStoredQualityNoLevelHasIsLeftAlone) {
  setPrefInt(PrefKeys::FirstRun, 3);
  setPrefInt(PrefKeys::Quality, 17);
  startMenu();
  // The engine keeps its default level 2 rather than being forced to the nearest one it has.
  EXPECT_EQ(engine::world::system<engine::DisplaySystem>().qualityLevel(), 2);
}

TEST_F(MenuFlowTest, TheVolumeSliderMutesAtOnce) {
  startMenu();
  gm().OptionMenu();
  steps(1);
  obj("Canvas/Settings/Card/Volume").getComponent<engine::Slider>()->setValue(0);
  // The fallback of -1 tells a stored 0 from an entry that was never written. No frame runs
  // between the slider and these checks, so the change must act within the call.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::SoundVol, -1), 0);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
}

// ---- start prompt -------------------------------------------------------------------------------

TEST_F(MenuFlowTest, TheSplashShowsOncePerRunForTenSeconds) {
  startMenu();
  stubLevelScenes();
  // A frame lasts 0.02 s, so 480 frames stop just short of the ten seconds and the 25 below bring
  // the total to 10.1 s.
  steps(480);  // 9.6 s
  EXPECT_TRUE(shown("Canvas/StartPrompt/Splash"));
  // The entry is written by the time-out and not by the splash appearing.
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::Splashads));
  steps(25);
  EXPECT_FALSE(shown("Canvas/StartPrompt/Splash"));
  EXPECT_EQ(prefInt(PrefKeys::Splashads), 1);
  // This static flag outlives scene loads, which is what keeps the splash away when the menu is
  // loaded again below.
  EXPECT_TRUE(StartPromp::startup);
  engine::world::scenes().loadScene(1);
  steps(2);
  EXPECT_EQ(prefInt(PrefKeys::Splashads), 0) << "leaving the menu";
  engine::world::scenes().loadScene(0);
  steps(2);
  EXPECT_FALSE(shown("Canvas/StartPrompt/Splash"));
  EXPECT_TRUE(logged("Splash:0"));
}

TEST_F(MenuFlowTest, APromptButtonEndsTheWaitingWithoutTheTimeOutsMarker) {
  startMenu();
  click("Canvas/StartPrompt/Splash/Card/Yes_sure");
  EXPECT_TRUE(StartPromp::startup);
  EXPECT_FALSE(shown("Canvas/StartPrompt/Splash"));
  // 600 frames are 12 s, past the ten-second limit, so a countdown still running after the button
  // would have written the entry by now.
  steps(600);
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::Splashads));
}

// ---- info ---------------------------------------------------------------------------------------

TEST_F(MenuFlowTest, TheInfoPanelRegistersItsBridgesWithTheHostWhenShown) {
  startMenu();
  dismissSplash();
  // Empties the list, so that only calls caused by opening the panel are examined.
  hostCalls();
  click("Canvas/Home/Buttons/Info");
  // Taken once and searched several times, because asking called() for each name would lose the
  // rest after the first look.
  std::vector<std::string> calls = hostCalls();
  for (const char* m : {"InfoAD", "SetUserAgree", "SetPolicy", "SetMoreGame", "SetEmail", "SetZhuxiao"})
    EXPECT_NE(std::find(calls.begin(), calls.end(), m), calls.end()) << m;
  EXPECT_FALSE(shown("Canvas/Info/Card/UserAgreement")) << "the agreement button hides itself";
  click("Canvas/Info/Card/DeleteAccount");
  EXPECT_TRUE(shown("Canvas/Info/Card/DeletePop"));
  click("Canvas/Info/Card/DeletePop/Yes");
  EXPECT_TRUE(called("CleanPackageData"));
  EXPECT_FALSE(shown("Canvas/Info/Card/DeletePop"));
  // The host addresses a game object by name and a method on it. The message is given a frame
  // before the text is read.
  host().sendToGame("Email", "setEmail", std::string("abc"));
  steps(1);
  // rfind() from position 0 tests only the beginning, so the label may carry more text after the
  // address.
  EXPECT_EQ(text("Canvas/Info/Card/Email").rfind("客服邮箱：abc", 0), 0u);
  click("Canvas/Info/Card/Back");
  EXPECT_FALSE(shown("Canvas/Info"));
}

TEST_F(MenuFlowTest, TheFreeCashButtonPaysForAVideo) {
  startMenu();
  dismissSplash();
  click("Canvas/Home/FreeCash");
  ASSERT_TRUE(called("GainShopAwardVideo"));
  videoWatched();
  // The 200 coins of the first run plus 5000 for the video.
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 5200);
  EXPECT_EQ(text("Canvas/Home/Header/Coins"), "5200");
}

TEST_F(MenuFlowTest, TheShowroomShowsTheChosenVehicleModel) {
  startMenu();
  engine::GameObject& showroom = obj("Showroom/Turntable/Car");
  // Collects names rather than a count, so a wrong model and a second one left switched on both
  // make the comparison fail.
  auto shownModels = [&] {
    std::vector<std::string> on;
    for (engine::GameObject* c : showroom.children())
      if (c->activeSelf()) on.push_back(c->name());
    return on;
  };
  steps(1);
  EXPECT_EQ(shownModels(), std::vector<std::string>{"Vehicle0"});
  // Only the stored choice changes and no menu method is called, so the showroom has to notice it
  // by itself within a frame.
  engine::PlayerPrefs::SetInt(PrefKeys::CarID, 2);
  steps(1);
  EXPECT_EQ(shownModels(), std::vector<std::string>{"Vehicle2"}) << "the truck after choosing it";
  engine::PlayerPrefs::SetInt(PrefKeys::CarID, 99);
  steps(1);
  // Just the number is checked; which vehicle stands in for an unknown choice is left open.
  EXPECT_EQ(shownModels().size(), 1u) << "an unknown choice still shows one vehicle";
}

}  // namespace
}  // namespace menutest
