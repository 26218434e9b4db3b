// The game's menu with the desktop host answering: videos pay only when watched to the end, the
// overlay keeps the menu from being clicked, and deleting the account starts the game afresh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "economy/FuelSysMediator.h"
#include "menu_fixture.h"
#include "platform/audio/audio_system.h"
#include "platform/config/config.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/host/desktop_host.h"
#include "platform/prefs/prefs_system.h"
#include "scenes/desktop_host_content.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

namespace fs = std::filesystem;

// Plays the menu scene with the desktop host drawing its adverts and notices over it. A click in
// the menu asks for a video, the host pauses and mutes the game while its overlay is up, and
// closing the overlay decides whether the reward is paid. The tests follow this through the stored
// coins, the time scale and the master gain. openStore() must come first, since it starts the
// menu, removes the splash and switches to the desktop host.
class DesktopMenuTest : public MenuSceneTest {
 protected:
  DesktopMenuTest() { configureDesktopHost(engine::Config()); }
  // The configuration is static and outlives the fixture, so it is reset for the tests that
  // follow.
  ~DesktopMenuTest() override { engine::DesktopHost::configure({}); }

  void openStore() {
    startMenu();
    dismissSplash();
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(host().setMode("desktop"));
    click("Canvas/Home/Buttons/Store");
    steps(20);
    closeInterstitial();
  }
  // Menu transitions show an interstitial: it can be closed after 3 s.
  void closeInterstitial() {
    // The cast to a reference throws std::bad_cast if another host is active, so the desktop mode
    // must be set before. With no interstitial showing, the call does nothing.
    auto& desktop = dynamic_cast<engine::DesktopHost&>(host().host());
    if (desktop.showing() != engine::DesktopHost::Showing::Interstitial) return;
    EXPECT_FALSE(clickable("DesktopHost/Advert/Close"));
    seconds(3.1f);
    click("DesktopHost/Advert/Close");
    steps(2);
  }
  // Runs frames of 0.1 s. Adding 0.5 before the cut rounds to the nearest count, so 15.1 s gives
  // 151 frames even if the product falls slightly short.
  void seconds(float s) { steps(static_cast<int>(s * 10 + 0.5f), 0.1f); }
  bool soundOn() { return engine::world::system<engine::AudioSystem>().masterGain() > 0; }
  bool clickable(const std::string& path) { return engine::world::system<engine::UiSystem>().checkClickable(obj(path)).ok; }
};

TEST_F(DesktopMenuTest, AVideoWatchedToTheEndPaysOnceAndOneClosedEarlyPaysNothing) {
  // A video watched for 15.1 s can be closed and pays 5000; one left by the skip button after 6 s
  // pays nothing.
  struct Case {
    const char* how;
    float watchSeconds;
    const char* button;
    int paid;
  } cases[] = {{"to the end", 15.1f, "DesktopHost/Advert/Close", 5000}, {"skipped", 6, "DesktopHost/Advert/Skip", 0}};
  openStore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const int before = prefInt(PrefKeys::Tcoins);
    click("Canvas/CashStore/Card/Pack5/Watch");
    EXPECT_FALSE(soundOn()) << "the game is silent under the video";
    EXPECT_FALSE(clickable("Canvas/CashStore/Card/Back")) << "the overlay covers the menu";
    seconds(c.watchSeconds);
    // The video reaches its end although scaled time stands still, so it has to count real time.
    EXPECT_EQ(engine::Time::timeScale(), 0) << "the game is paused meanwhile";
    click(c.button);
    steps(2);
    EXPECT_EQ(prefInt(PrefKeys::Tcoins), before + c.paid);
    EXPECT_TRUE(soundOn());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // Longer than a whole video, so a second, late payment would be seen.
    seconds(20);
    EXPECT_EQ(prefInt(PrefKeys::Tcoins), before + c.paid) << "paid once";
    EXPECT_TRUE(clickable("Canvas/CashStore/Card/Back"));
  }
}

TEST_F(DesktopMenuTest, TwoVideosAskedInARowPayOnlyTheSecond) {
  openStore();
  int first = 0, second = 0;
  ADManager::ShowAD(ADName::FreeModeVideo, [&first] { ++first; }, {}, false);
  // The first video is still running when the second is asked for. Its reward is dropped, not paid
  // later, and one close is enough to bring the sound back.
  seconds(3);
  ADManager::ShowAD(ADName::BuyFuelVideo, [&second] { ++second; }, {}, false);
  seconds(15.1f);
  click("DesktopHost/Advert/Close");
  steps(2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(soundOn());
}

TEST_F(DesktopMenuTest, DeletingTheAccountLeavesNothingOnDiskAndStartsAsOnAFirstRun) {
  // The process id keeps test runs side by side apart, and remove_all() clears what an earlier run
  // with the same id left.
  const fs::path dir = fs::path(testing::TempDir()) / ("spoton_menu_erase_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_TRUE(engine::world::system<engine::PrefsSystem>().open(dir));
  // The log goes into the same directory as the store, so the search at the end covers both.
  ASSERT_TRUE(engine::Log::openFile((dir / "spoton.log").string()));
  openStore();
  click("Canvas/CashStore/Card/Back");
  steps(30);
  closeInterstitial();
  // Taken before anything is played, this is the list of keys and values allowed after the
  // deletion.
  const engine::Json firstRun = engine::world::system<engine::PrefsSystem>().store().toJson();

  // Play a little: coins, a bought vehicle, a level, an achievement, a marker in the log.
  setPrefInt(PrefKeys::Tcoins, 123456);
  // The same marker goes into a preference, an achievement and the log, so one byte search finds
  // remains of any of them.
  PlayerPrefs::SetString("PlayerNote", "OLD-SAVE-MARKER");
  engine::world::system<engine::PrefsSystem>().store().unlockAchievement("OLD-SAVE-MARKER-ACHIEVEMENT");
  engine::Log::info("OLD-SAVE-MARKER");
  steps(2);

  click("Canvas/Home/Buttons/Info");
  steps(20);
  closeInterstitial();
  ASSERT_TRUE(shown("Canvas/Info/Card/DeleteAccount")) << "the host keeps the deletion button";
  click("Canvas/Info/Card/DeleteAccount");
  EXPECT_TRUE(shown("Canvas/Info/Card/DeletePop"));
  click("Canvas/Info/Card/DeletePop/Yes");
  steps(30);
  engine::Log::openFile("");

  engine::PrefsStore& store = engine::world::system<engine::PrefsSystem>().store();
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 200);
  EXPECT_TRUE(store.unlockedAchievements().empty());
  const engine::Json now = store.toJson();
  // An empty store would pass the loop below without a single comparison.
  EXPECT_FALSE(now.empty());
  for (const auto& [key, value] : now.items()) {
    ASSERT_TRUE(firstRun.contains(key)) << key << " is not a first-run key";
    EXPECT_EQ(value, firstRun[key]) << key;
  }
  EXPECT_EQ(text("Canvas/Home/Header/Coins"), "200") << "the menu was built again at once";
  // Written out first, so the files searched hold the store as it is now.
  store.save();
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("OLD-SAVE-MARKER"), std::string::npos) << entry.path();
  }
  EXPECT_TRUE(fs::exists(dir / "prefs.db"));
  closeInterstitial();  // the fresh menu's own advert goes over the notice, which then comes back
  click("DesktopHost/Page/Card/Close");
  EXPECT_EQ(engine::Time::timeScale(), 1);
  fs::remove_all(dir);
}

// The fuel model outlives the scenes: after the deletion it holds what a first run holds, and
// the first fuel used saves what a first run's does, not the old save's nearly empty tank.
TEST_F(DesktopMenuTest, DeletingTheAccountLeavesNoOldFuelInMemory) {
  auto fuelAfterUse = [this](bool deleteFirst) {
    startMenu();
    dismissSplash();
    EXPECT_TRUE(host().setMode("desktop"));
    FuelSysMediator* fuel = FuelSysMediator::Instance();
    EXPECT_NE(fuel, nullptr);
    if (!fuel) return -1.0f;
    if (deleteFirst) {
      fuel->CurrentFuel(3);  // the old save, almost empty
      click("Canvas/Home/Buttons/Info");
      steps(20);
      closeInterstitial();
      click("Canvas/Info/Card/DeleteAccount");
      click("Canvas/Info/Card/DeletePop/Yes");
      steps(30);
      closeInterstitial();
      fuel = FuelSysMediator::Instance();
      EXPECT_NE(fuel, nullptr);
      if (!fuel) return -1.0f;
    }
    fuel->ConsumeFuel();  // an engine start
    steps(2);
    return PlayerPrefs::GetFloat(PrefKeys::FuelSave, -1);
  };
  const float afterDeletion = fuelAfterUse(true);
  ASSERT_GE(afterDeletion, 0);
  EXPECT_FLOAT_EQ(FuelSysMediator::Instance()->currentFuel, afterDeletion);
  eng.reset();
  resetSharedState();
  eng.renew();
  configureDesktopHost(engine::Config());
  const float firstRun = fuelAfterUse(false);
  EXPECT_FLOAT_EQ(afterDeletion, firstRun) << "as on a first run";
  EXPECT_GT(afterDeletion, 3.0f);
}


// On a phone wider than 16:9 (2340 x 1080, 19.5:9) the screen reaches past the 1280 x 720 box
// on both sides: every dim, backdrop, advert and page must still cover all of it, or bright
// strips of the scene show at the sides.
class WideScreenMenuTest : public DesktopMenuTest {
 protected:
  WideScreenMenuTest() { engine::setScreenRect(engine::canvasViewport({2340, 1080}).screenIn({2340, 1080})); }
  ~WideScreenMenuTest() override { engine::setScreenRect({{0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}}); }

  static bool covers(const engine::Rect& r, const engine::Rect& s) {
    return r.min.x <= s.min.x + 0.5f && r.min.y <= s.min.y + 0.5f && r.max().x >= s.max().x - 0.5f &&
           r.max().y >= s.max().y - 0.5f;
  }
  // Whatever is drawn over the whole 16:9 box is drawn over the whole screen.
  void expectNoStrips(const char* when) {
    const engine::Rect box{{0, 0}, {engine::kCanvasWidth, engine::kCanvasHeight}};
    const engine::Rect screen = engine::screenRect();
    for (const auto& w : engine::world::system<engine::UiSystem>().drawOrder())
      if (covers(w.rect, box)) EXPECT_TRUE(covers(w.rect, screen)) << when << ": " << w.object->path();
  }
  engine::Rect rectOf(const std::string& path) { return obj(path).getComponent<engine::RectTransform>()->canvasRect(); }
};

TEST_F(WideScreenMenuTest, DimsAdvertsAndPagesCoverTheWholeWideScreen) {
  const engine::Rect screen = engine::screenRect();
  ASSERT_NEAR(screen.min.x, -140, 0.5f) << "2340 x 1080 shows 140 canvas units past each side of the box";
  startMenu();
  dismissSplash();
  expectNoStrips("home");
  click("Canvas/Home/Exit");
  steps(10);
  ASSERT_TRUE(obj("Canvas/ExitDialog").activeInHierarchy());
  EXPECT_TRUE(covers(rectOf("Canvas/ExitDialog"), screen));
  expectNoStrips("exit dialog");
  // A centred card stays centred: only fills reach out.
  const engine::Rect card = rectOf("Canvas/ExitDialog/Card");
  EXPECT_NEAR(card.center().x, engine::kCanvasWidth / 2, 0.5f);
}

TEST_F(WideScreenMenuTest, TheAdvertOverlayCoversTheWholeWideScreen) {
  const engine::Rect screen = engine::screenRect();
  startMenu();
  dismissSplash();
  ASSERT_TRUE(host().setMode("desktop"));
  click("Canvas/Home/Buttons/Store");
  steps(20);
  auto& desktop = dynamic_cast<engine::DesktopHost&>(host().host());
  ASSERT_NE(desktop.showing(), engine::DesktopHost::Showing::Nothing);
  EXPECT_TRUE(covers(rectOf("DesktopHost/Advert"), screen));
  expectNoStrips("advert");
  closeInterstitial();
  expectNoStrips("store");
}

}  // namespace
}  // namespace menutest
