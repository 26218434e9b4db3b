// The desktop host shows adverts and pages as overlays and answers as a phone's host would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_system.h"
#include "platform/core/scene_manager.h"
#include "platform/host/desktop_host.h"
#include "platform/host/host_bridge.h"
#include "platform/input/input_system.h"
#include "platform/prefs/prefs_system.h"
#include "platform/text/utf8.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Stands for the game's "ADManager" and its other answer receivers: records every message.
class Receiver : public Behaviour {
  SPOTON_COMPONENT(Receiver, Behaviour)
 public:
  // One entry for each message in order of arrival. Handlers whose argument matters to a test add
  // it after the word.
  std::vector<std::string> got;
  void watched(std::string) { got.push_back("watched"); }
  void closed(std::string) { got.push_back("closed"); }
  void pause(std::string) { got.push_back("pause"); }
  void resume(std::string) { got.push_back("resume"); }
  void email(std::string v) { got.push_back("email " + v); }
  void policy(std::string v) { got.push_back("policy " + v); }
};
void Receiver::reflect(Reflector<Receiver>& r) {
  // These strings are the names the host addresses its answers to. A change on one side alone
  // would leave the messages without a handler.
  r.handler("Video_CallBack", &Receiver::watched)
      .handler("VideoClose_CallBack", &Receiver::closed)
      .handler("GamePause", &Receiver::pause)
      .handler("GameResume", &Receiver::resume)
      .handler("setEmail", &Receiver::email)
      .handler("setPolicy", &Receiver::policy);
}

// Counts the back-key releases the game sees.
class BackReader : public Behaviour {
  SPOTON_COMPONENT(BackReader, Behaviour)
 public:
  int seen = 0;
  // Adds one for each frame in which the release is visible, so a release the overlay has taken
  // must already be hidden when updates run.
  void onUpdate() override { seen += world::system<InputSystem>().keyUp("Escape") ? 1 : 0; }
};
void BackReader::reflect(Reflector<BackReader>&) {}

class DesktopHostTest : public testing_support::EngineTest {
 protected:
  DesktopHostTest() {
    // The placement and method names are the strings the tests pass to bridge().call. The setup is
    // handed over before the desktop host is chosen at the end of this constructor.
    DesktopHostSetup s;
    s.rewardedPlacements = {"Video"};
    s.interstitialPlacements = {"Interstitial"};
    s.bannerShowMethods = {"ShowBanner"};
    s.bannerHideMethods = {"HideBanner"};
    s.adverts = {{"A house advert", "its line", "car", {1, 1, 1, 1}}};
    // A first row of 40 letters and 30 numbered rows after it give the policy page more than it
    // can show, so that it can scroll.
    s.policyText = std::string(40, 'x');
    for (int i = 0; i < 30; ++i) s.policyText += "\nrow " + std::to_string(i);
    s.supportMailbox = "kefu";
    s.rewardedSeconds = 15;
    DesktopHost::configure(s);
    ads = &GameObject::create("ADManager").addComponent<Receiver>();
    GameObject::create("Listener").addComponent<AudioListener>();
    // A game screen with one button in the middle of the bottom edge.
    GameObject& canvas = GameObject::create("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    GameObject& b = GameObject::create("Play", &canvas);
    b.addComponent<RectTransform>().place({0, 0}, {640, 680}, {300, 80});
    b.addComponent<Image>();
    play = &b.addComponent<Button>();
    play->onClick.addListener([this] { ++playClicks; });
    // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be used
    // in a constructor.
    EXPECT_TRUE(bridge().setMode("desktop"));
  }
  // The setup is static and would outlive this fixture, so an empty one is put back for the next
  // test.
  ~DesktopHostTest() override { DesktopHost::configure({}); }

  HostBridge& bridge() { return world::system<HostBridge>(); }
  // The cast is on a reference, so it throws std::bad_cast if another host is chosen. Call it
  // while the mode is "desktop".
  DesktopHost& host() { return dynamic_cast<DesktopHost&>(bridge().host()); }
  // The path is relative to the overlay's root. The root is found even when inactive, and the
  // result is null when there is no root.
  GameObject* overlay(const std::string& path) {
    GameObject* root = world::findByName(DesktopHost::kRootName, true);
    return root ? root->findChild(path) : nullptr;
  }
  // A missing element comes back as a failed result that names the path, so the assertion reports
  // it and nothing dereferences null.
  ClickResult click(const std::string& path) {
    GameObject* o = overlay(path);
    if (!o) return {false, "no " + path};
    return world::system<UiSystem>().click(*o);
  }
  // False covers both a missing element and one that refuses clicks. A mistyped path would
  // therefore satisfy an EXPECT_FALSE, so tests pair it with a check that the element does become
  // clickable.
  bool clickable(const std::string& path) {
    GameObject* o = overlay(path);
    return o && world::system<UiSystem>().checkClickable(*o).ok;
  }
  // Runs frames of 0.1 s. Adding 0.5 before the cast rounds to the nearest count, so a product
  // that lands just under a whole number loses no frame: 0.6 gives 6.5, cut to 6.
  void seconds(float s) { steps(static_cast<int>(s * 10 + 0.5f), 0.1f); }
  bool silent() { return world::system<AudioSystem>().masterGain() == 0; }
  // Empties the list of the "ADManager" receiver alone. Receivers a test creates itself keep their
  // own.
  std::vector<std::string> taken() { return std::exchange(ads->got, {}); }

  Receiver* ads = nullptr;
  Button* play = nullptr;
  int playClicks = 0;
};

}  // namespace

TEST_F(DesktopHostTest, ARewardedVideoPaysOnlyWhenClosedAfterItsCountdown) {
  ASSERT_TRUE(bridge().call("Video"));
  steps(1);
  EXPECT_EQ(taken(), std::vector<std::string>{"pause"});
  EXPECT_TRUE(silent());
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Rewarded);

  // Checked just under the 5 s at which skipping opens. The next checks fall near 14.5 s and 15.1
  // s, on either side of the 15 s countdown, where Skip gives way to Close.
  seconds(4.5f);
  EXPECT_FALSE(clickable("Advert/Skip")) << "no skip before 5 s";
  EXPECT_FALSE(clickable("Advert/Close"));
  seconds(10);
  EXPECT_TRUE(clickable("Advert/Skip"));
  EXPECT_FALSE(clickable("Advert/Close")) << "closable only when the countdown is over";
  seconds(0.6f);
  EXPECT_TRUE(clickable("Advert/Close"));
  EXPECT_FALSE(clickable("Advert/Skip"));
  EXPECT_TRUE(taken().empty()) << "nothing is sent while the video runs";

  // The click queues the answers and the next frame delivers them. The reward comes before the
  // close, and the resume last.
  ASSERT_TRUE(click("Advert/Close").ok);
  EXPECT_TRUE(taken().empty()) << "answers arrive between frames";
  steps(1);
  EXPECT_EQ(taken(), (std::vector<std::string>{"watched", "closed", "resume"}));
  EXPECT_FALSE(silent());
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Nothing);
}

TEST_F(DesktopHostTest, ClosingAVideoEarlySendsOnlyTheClose) {
  struct Case {
    const char* how;
    // Skipping needs more than 5 s, hence 5.5. The back key works from the start, so 1 s is
    // enough.
    float after;
  } cases[] = {{"skip", 5.5f}, {"back key", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    bridge().call("Video");
    seconds(c.after);
    // Drops the pause sent at the opening, leaving just what the early close sends.
    taken();
    if (std::string(c.how) == "skip") {
      ASSERT_TRUE(click("Advert/Skip").ok);
    } else {
      world::system<InputSystem>().queueKeyTap("Escape");
      // Two frames let the tap be read and close the video; the step after the branch delivers the
      // answers.
      steps(2);
    }
    steps(1);
    EXPECT_EQ(taken(), (std::vector<std::string>{"closed", "resume"}));
    EXPECT_FALSE(silent());
  }
}

TEST_F(DesktopHostTest, ChoosingAnotherHostMidVideoGivesTheGameBackWithoutAReward) {
  bridge().call("Video");
  // The 15 s countdown is over, so a click on Close would pay at this point. Changing the host is
  // not such a click, and no "watched" is sent.
  seconds(20);
  ASSERT_TRUE(bridge().setMode("scripted"));
  steps(1);
  EXPECT_EQ(taken(), (std::vector<std::string>{"pause", "closed", "resume"}));
  EXPECT_FALSE(silent());
  // Looked up by name because host() would throw now that another host is in place. The true
  // argument shows that the root is gone and not just hidden.
  EXPECT_EQ(world::findByName(DesktopHost::kRootName, true), nullptr);
}

TEST_F(DesktopHostTest, AnInterstitialIsClosableAfterThreeSecondsAndPaysNothing) {
  bridge().call("Interstitial");
  // With the next 0.2 s this brackets the 3 s mark: 2.9 s is too early, 3.1 s is enough.
  seconds(2.9f);
  EXPECT_FALSE(clickable("Advert/Close"));
  EXPECT_FALSE(clickable("Advert/Skip"));
  seconds(0.2f);
  ASSERT_TRUE(click("Advert/Close").ok);
  steps(1);
  EXPECT_EQ(taken(), (std::vector<std::string>{"pause", "closed", "resume"}));
}

TEST_F(DesktopHostTest, InterstitialsComeAtMostOncePerGapAndAHeldBackOneClosesAtOnce) {
  bridge().call("Interstitial");
  seconds(3.1f);
  ASSERT_TRUE(click("Advert/Close").ok);
  steps(1);
  taken();
  // Time under the advert does not count toward the gap; time in the game does.
  seconds(50);
  // About 50 s of the 60 s gap have passed, so this one is held back. It sends no pause, since
  // nothing was shown.
  bridge().call("Interstitial");
  steps(1);
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Nothing);
  EXPECT_EQ(taken(), (std::vector<std::string>{"closed"})) << "the game hears the slot close, its sound comes back";
  // A rewarded video is never held back, and its time is not the game's.
  bridge().call("Video");
  seconds(20);
  ASSERT_TRUE(click("Advert/Close").ok);
  // Game time since the last interstitial shown is now 50 + 10.1 = 60.1 s. The request held back
  // in between did not restart the gap, or just the 10.1 s would count.
  seconds(10.1f);
  taken();
  bridge().call("Interstitial");
  steps(1);
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Interstitial) << "60 s of game time since the last";
  // No cap at all.
  seconds(3.1f);
  ASSERT_TRUE(click("Advert/Close").ok);
  steps(1);
  // Takes a copy of the current setup and changes one field, so the placements set by the fixture
  // stay known to the host.
  DesktopHostSetup s = DesktopHost::setup();
  s.interstitialGapSeconds = 0;
  DesktopHost::configure(s);
  bridge().call("Interstitial");
  // Read without a step: the overlay is up as soon as the call returns, and just the messages wait
  // for a frame.
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Interstitial);
}

TEST_F(DesktopHostTest, ASecondVideoTakesThePlaceOfTheFirstAndAnInterstitialWaitsItsTurnOut) {
  bridge().call("Video");
  seconds(10);
  bridge().call("Video");
  bridge().call("Interstitial");  // not shown over a running video
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Rewarded);
  // The second video has run 10 s of its 15. Had the first one's clock gone on, it would stand at
  // 20 s and Close would be open. The further 5.1 s end the new countdown.
  seconds(10);
  EXPECT_FALSE(clickable("Advert/Close")) << "the countdown started again";
  seconds(5.1f);
  ASSERT_TRUE(click("Advert/Close").ok);
  steps(1);
  EXPECT_EQ(taken(), (std::vector<std::string>{"pause", "watched", "closed", "resume"}))
      << "one pause, one reward, one close";
}

TEST_F(DesktopHostTest, TheOverlayTakesEveryClickAndTheBackKeyMeantForTheGame) {
  // Shows that the button can be clicked before the video, so the refusal below is the overlay's
  // doing.
  ASSERT_TRUE(world::system<UiSystem>().checkClickable(play->gameObject()).ok);
  bridge().call("Video");
  steps(1);
  ClickResult r = world::system<UiSystem>().click(play->gameObject());
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("cover"), std::string::npos) << r.error;
  // The same spot again by the pointer's route: a press and release on the button's centre go
  // through the input queue and not through a direct click call.
  world::system<InputSystem>().queuePointer(PointerAction::Down, {640, 680});
  world::system<InputSystem>().queuePointer(PointerAction::Up, {640, 680});
  steps(2);
  EXPECT_EQ(playClicks, 0);


  // The back key that closes the overlay is not seen by the game below.
  BackReader& reader = GameObject::create("Reader").addComponent<BackReader>();
  // The first tap closes the video and must stay hidden from the reader. The second, with no
  // overlay up, shows that the reader does count a release.
  world::system<InputSystem>().queueKeyTap("Escape");
  steps(3);
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Nothing);
  EXPECT_EQ(reader.seen, 0);
  world::system<InputSystem>().queueKeyTap("Escape");
  steps(3);
  EXPECT_EQ(reader.seen, 1) << "with nothing up the game has its back key";
}

TEST_F(DesktopHostTest, PageQueriesKeepTheButtonsAndTheMailboxFillsTheEmailLine) {
  Receiver& mail = GameObject::create("Email").addComponent<Receiver>();
  Receiver& policy = GameObject::create("Policy").addComponent<Receiver>();
  // The first two arguments name the object and the handler that get the answer, so each receiver
  // is found by its object's name. The third comes back unchanged when no mailbox is set, as the
  // last check shows.
  bridge().call("SetEmail", {"Email", "setEmail", "-1"});
  bridge().call("SetPolicy", {"Policy", "setPolicy", "-1"});
  steps(1);
  EXPECT_EQ(mail.got, std::vector<std::string>{"email kefu"});
  EXPECT_EQ(policy.got, std::vector<std::string>{"policy 1"});

  DesktopHostSetup s = DesktopHost::setup();
  s.supportMailbox.clear();
  DesktopHost::configure(s);
  bridge().call("SetEmail", {"Email", "setEmail", "-1"});
  steps(1);
  EXPECT_EQ(mail.got.back(), "email -1") << "no address configured: the line hides";
}

// A page file with bytes that are no UTF-8 (cut sequences, stray continuation bytes, 0xFF) is
// laid out as the same text with U+FFFD in their place: each row is valid and as wide as it is
// measured, so no row is drawn over its neighbours or the tabs.
TEST_F(DesktopHostTest, APageWithInvalidUtf8IsLaidOutWithReplacementCharacters) {
  // Covers a three-byte character cut after two bytes, long runs of stray continuation and lead
  // bytes, bytes that occur nowhere in UTF-8, and an overlong pair. Valid rows stand at both ends.
  const std::string bad = "第一行\xE4\xB8\n" + std::string(120, '\x80') + "\n\xFF\xFE tail \xC0\xAF end\n" +
                          std::string(60, '\xE4') + "\n最后一行";
  std::string replaced;
  for (size_t i = 0; i < bad.size();) {
    size_t at = i;
    const char32_t cp = engine::utf8::decodeAt(bad, i);
    // decodeAt moves i past what it read. A replacement that used one byte marks a bad byte; a
    // real U+FFFD in the text takes three bytes and is copied as it stands. The cut pair E4 B8
    // thus becomes two replacements.
    replaced += cp == engine::utf8::kReplacement && i - at == 1 ? std::string("\xEF\xBF\xBD") : bad.substr(at, i - at);
  }
  // Opens the agreement page with the given text and reads its rows until a line number has no
  // object. The page is closed again so that the second call starts from the same state.
  auto rowsOf = [this](const std::string& text) {
    DesktopHostSetup s = DesktopHost::setup();
    s.agreementText = text;
    DesktopHost::configure(s);
    EXPECT_TRUE(bridge().call("UserAgree"));
    steps(1);
    std::vector<std::string> rows;
    for (int i = 0; GameObject* line = overlay("Page/Card/Lines/Line" + std::to_string(i)); ++i)
      rows.push_back(line->getComponent<Text>()->text());
    EXPECT_TRUE(click("Page/Card/Close").ok);
    steps(1);
    return rows;
  };
  const std::vector<std::string> got = rowsOf(bad), want = rowsOf(replaced);
  // Two empty lists would compare equal, and got[0] is read below, so the test stops here if no
  // row was found.
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got, want);
  for (const std::string& row : got) EXPECT_TRUE(engine::utf8::isValid(row)) << row;
  EXPECT_EQ(got[0], "第一行\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST_F(DesktopHostTest, ThePolicyPageScrollsAndClosesWithTheGamePausedMeanwhile) {
  ASSERT_TRUE(bridge().call("Policy"));
  steps(1);
  EXPECT_EQ(taken(), std::vector<std::string>{"pause"});
  // Reads the row afresh at each call, as scrolling and changing tabs replace its text. It may be
  // called just while the page is up, since the lookup is not checked for null.
  auto firstRow = [this] { return overlay("Page/Card/Lines/Line0")->getComponent<Text>()->text(); };
  const std::string top = firstRow();
  EXPECT_EQ(top, std::string(40, 'x')) << "a long row is wrapped, not cut";
  EXPECT_FALSE(clickable("Page/Card/Up"));
  ASSERT_TRUE(click("Page/Card/Down").ok);
  EXPECT_NE(firstRow(), top);
  EXPECT_TRUE(clickable("Page/Card/Up"));
  ASSERT_TRUE(click("Page/Card/Tabs/Agreement").ok);
  // The fixture sets no agreement text, so the tab shows the placeholder for an empty page.
  EXPECT_EQ(firstRow(), "（暂无内容）");
  ASSERT_TRUE(click("Page/Card/Close").ok);
  steps(1);
  // Scrolling and changing tabs sent nothing; the pause from the opening held until this one
  // resume.
  EXPECT_EQ(taken(), std::vector<std::string>{"resume"});
}

TEST_F(DesktopHostTest, TheBannerKeepsClearOfEveryControl) {
  bridge().call("ShowBanner", {"Banner1"});
  steps(1);
  ASSERT_TRUE(host().bannerShown());
  // Looked up again at each call because the banner moves during the test.
  auto bannerRect = [this] { return overlay("Banner")->getComponent<RectTransform>()->canvasRect(); };
  auto overlaps = [](Rect a, Rect b) {
    // Strict comparisons, so rectangles that just share an edge do not count as overlapping.
    return a.min.x < b.max().x && b.min.x < a.max().x && a.min.y < b.max().y && b.min.y < a.max().y;
  };
  const Rect button = play->gameObject().getComponent<RectTransform>()->canvasRect();
  EXPECT_FALSE(overlaps(bannerRect(), button));
  EXPECT_GT(bannerRect().min.y, 600) << "beside the button on the bottom edge";

  // Controls along the whole bottom edge: the banner goes to the top.
  play->gameObject().getComponent<RectTransform>()->place({0, 0}, {640, 680}, {1280, 80});
  // Gives the host several frames to notice the moved control; the test does not fix the frame in
  // which the banner changes place.
  steps(20);
  ASSERT_TRUE(host().bannerShown());
  EXPECT_LT(bannerRect().max().y, 100);
  EXPECT_FALSE(overlaps(bannerRect(), play->gameObject().getComponent<RectTransform>()->canvasRect()));

  // An overlay hides it; hiding it by name takes it away.
  bridge().call("Interstitial");
  steps(1);
  EXPECT_FALSE(host().bannerShown());
  seconds(3.1f);
  click("Advert/Close");
  steps(1);
  // No second ShowBanner was sent: the request outlasts the overlay, and the banner returns by
  // itself.
  EXPECT_TRUE(host().bannerShown());
  bridge().call("HideBanner", {"Banner1"});
  EXPECT_FALSE(host().bannerShown());
}

TEST_F(DesktopHostTest, DeletingTheAccountLeavesNothingOfTheOldSaveAndRebuildsTheFirstScene) {
  // The process id keeps test runs side by side out of each other's directory, and remove_all
  // clears what an earlier run with the same id may have left.
  const fs::path dir = fs::path(testing::TempDir()) / ("spoton_erase_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_TRUE(world::system<PrefsSystem>().open(dir));
  // The log goes into the save's directory so that the scan at the end covers it too.
  ASSERT_TRUE(Log::openFile((dir / "spoton.log").string()));
  int builds = 0;
  // The first scene writes its first-run default when the key is missing, as the menu does.
  world::scenes().registerScene(0, "First", [&builds](Engine&) {
    ++builds;
    PrefsStore& store = world::system<PrefsSystem>().store();
    // The default is written just when the key is missing, so reading 200 later shows that the old
    // 98765 was gone before the scene was rebuilt.
    if (!store.hasKey("Coins")) store.setInt("Coins", 200);
  });
  eng.start(0);
  steps(1);
  PrefsStore& old = world::system<PrefsSystem>().store();
  old.setInt("Coins", 98765);
  old.setString("Name", "OLD-SAVE-MARKER");
  old.unlockAchievement("OLD-SAVE-MARKER-ACHIEVEMENT");
  steps(1);
  old.setString("Unwritten", "OLD-SAVE-MARKER-PENDING");  // still pending when the save goes
  Log::info("OLD-SAVE-MARKER in the log");
  // Plays the part of a damaged save set aside earlier. It holds old data too, so the erase has to
  // take it along.
  std::ofstream(dir / "prefs.db.corrupt-20250101-120000") << "OLD-SAVE-MARKER";

  ASSERT_TRUE(bridge().call("CleanPackageData"));
  steps(2);
  Log::openFile("");

  EXPECT_EQ(builds, 2) << "the first scene is built again at once";
  // The store is fetched again and the earlier reference left alone, as the erase may have
  // replaced the object behind it.
  PrefsStore& fresh = world::system<PrefsSystem>().store();
  // A store living in memory alone would leave no marker on disk either, so the file must be in
  // use for the scan to mean something.
  EXPECT_FALSE(fresh.inMemoryOnly());
  EXPECT_EQ(fresh.getInt("Coins"), 200);
  EXPECT_FALSE(fresh.hasKey("Name"));
  EXPECT_FALSE(fresh.hasKey("Unwritten"));
  EXPECT_TRUE(fresh.unlockedAchievements().empty());
  // Writes out the new store first, so the scan sees the file with its new content.
  fresh.save();
  // Searches the raw bytes of each file, which also finds old text left in unused parts that the
  // store's own calls would not show. The name check catches set-aside copies whatever they
  // contain.
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("OLD-SAVE-MARKER"), std::string::npos) << entry.path();
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
  }
  EXPECT_EQ(host().showing(), DesktopHost::Showing::Page) << "the player is told what happened";
  fs::remove_all(dir);
}
