// The fuel model, its gauges and the refill panel.
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "economy/FuelSysFillView.h"
#include "economy/FuelSysMediator.h"
#include "economy/FuelSysMetorView.h"
#include "economy/FuelSysViewFragment.h"
#include "economy/RoundMetorPart.h"
#include "economy/SliderMetorPart.h"
#include "gameui/ui_kit.h"
#include "menu_fixture.h"
#include "platform/ui/image.h"
#include "scenes/fuel_ui.h"
#include "state/CommonToast.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

using engine::DateTime;

// Checks the fuel model's rules through its calls and preferences, then the gauge and refill panel
// that display it. The fixture builds the model on first use, so a test can store fuel beforehand
// and see it loaded. Fuel writes reach the gauge through OnFuelUpdate, while videos and coin
// refills go through the panel's buttons or the model directly. A window of unlimited fuel depends
// on a stored start time and the test clock, so tests open, age or damage it by writing that
// preference or moving the clock.
class FuelTest : public MenuTest {
 protected:
  FuelTest() {
    registerEconomyTemplates(*eng);
    readyAds();
  }
  // Builds the model only when none exists, then runs a frame so it can start up. Calling it again
  // returns the same object, so it is used freely within a test; stored fuel has to be written
  // before the first call.
  FuelSysMediator& model() {
    if (!FuelSysMediator::Instance()) {
      buildFuelModel(*eng);
      steps(1);
    }
    return *FuelSysMediator::Instance();
  }
  // The returned panel is valid only until it is closed, because closing destroys it. Each new
  // look at the panel needs another call.
  FuelSysFillView& openPanel() {
    model().OpenFillFuelPanel();
    steps(1);
    return *model().view;
  }
  // Opens or ages a window without any video: the model reads the start as decimal ticks from this
  // preference. The video count is left as it was.
  void startWindowAt(const DateTime& start) {
    PlayerPrefs::SetString(PrefKeys::InfiFuelStartTime, std::to_string(start.ticks()));
  }
  int toastCount() { return static_cast<int>(engine::world::findObjectsOfType<CommonToast>().size()); }
  std::string toastText() {
    auto toasts = engine::world::findObjectsOfType<CommonToast>();
    return toasts.empty() ? "" : toasts.back()->gameObject().getComponentInChildren<engine::Text>()->text();
  }
  // One entry for each track node in order, then one for the end node. With two nodes, {false,
  // true, false} means the marker stands on the second.
  static std::vector<bool> markers(FuelSysFillView& v) {
    std::vector<bool> out;
    for (auto& f : v.fragments) out.push_back(f->carrierImage->gameObject().activeSelf());
    out.push_back(v.endPoint->carrierImage->gameObject().activeSelf());
    return out;
  }
};

TEST_F(FuelTest, AFreshStoreHasAFullTankAndNoWindow) {
  FuelSysMediator& m = model();
  EXPECT_FLOAT_EQ(m.CurrentFuel(), 100);
  EXPECT_FALSE(m.InfiFuel());
  EXPECT_EQ(m.FillFuelMoney(), 0);
  EXPECT_FALSE(m.CanAddFuel());
  // The largest tick value stands for a window that was never started.
  EXPECT_EQ(m.InfiFuelStartTime().ticks(), DateTime::kMaxTicks);
  EXPECT_FALSE(PlayerPrefs::HasKey(PrefKeys::InfinityFuel)) << "a read outside a window writes nothing";
}

TEST_F(FuelTest, PriceEnoughnessAndTitleFollowTheFuelLeft) {
  struct Case {
    float fuel;
    int money;
    bool enough;
    const char* title;
  } cases[] = {{75, 125, true, "补充燃油"}, {25, 375, true, "补充燃油"}, {10, 450, false, "燃油不足"}, {0, 500, false, "燃油不足"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fuel);
    model().CurrentFuel(c.fuel);
    EXPECT_EQ(model().FillFuelMoney(), c.money);
    EXPECT_EQ(model().IsEnoughForNextTask(), c.enough);
    FuelSysFillView& v = openPanel();
    EXPECT_EQ(v.title->text(), c.title);
    // The old panel has to be gone before the next case, so that its title is set up from the new
    // fuel level.
    v.OnClosePress();
    steps(1);
  }
}

TEST_F(FuelTest, ConsumingStopsAtEmptyIsSavedAndSkippedDuringAWindow) {
  model().CurrentFuel(10);
  model().ConsumeFuel();
  EXPECT_FLOAT_EQ(model().CurrentFuel(), 0);
  // The default of -1 separates a saved 0 from a value that was never saved.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(PrefKeys::FuelSave, -1), 0);
  model().CurrentFuel(80);
  // With a window running, an engine start costs nothing and the tank stays at 80.
  startWindowAt(now());
  model().ConsumeFuel();
  EXPECT_FLOAT_EQ(model().CurrentFuel(), 80);
  EXPECT_TRUE(model().IsEnoughForNextTask());
}

TEST_F(FuelTest, WritesAreClampedAndReachSubscribersInOrder) {
  std::vector<std::string> seen;
  // Subscribers receive the current fuel, the amount needed for a task and the tank size. Nothing
  // is sent on subscribing, so the first entry comes from the write of 150, already clamped to
  // 100.
  model().OnFuelUpdate.add([&](float c, float n, float m) { seen.push_back("a " + std::to_string(int(c)) + " " + std::to_string(int(n)) + " " + std::to_string(int(m))); });
  int second = model().OnFuelUpdate.add([&](float c, float, float) { seen.push_back("b " + std::to_string(int(c))); });
  model().CurrentFuel(150);
  model().CurrentFuel(-20);
  // Only "b" is removed, so the write of 30 must reach "a" alone.
  model().OnFuelUpdate.remove(second);
  model().CurrentFuel(30);
  EXPECT_EQ(seen, (std::vector<std::string>{"a 100 25 100", "b 100", "a 0 25 100", "b 0", "a 30 25 100"}));
}

TEST_F(FuelTest, TheStoredFuelIsLoadedOnCreationAndASecondModelRemovesItself) {
  // Stored before the model exists, since the saved level is loaded when the model is created.
  PlayerPrefs::SetFloat(PrefKeys::FuelSave, 40);
  FuelSysMediator& first = model();
  EXPECT_FLOAT_EQ(first.CurrentFuel(), 40);
  buildFuelModel(*eng);
  // The second model needs a frame to find the first one and remove itself.
  steps(1);
  EXPECT_EQ(FuelSysMediator::Instance(), &first);
  EXPECT_EQ(engine::world::findObjectsOfType<FuelSysMediator>(true).size(), 1u);
}

TEST_F(FuelTest, ADamagedStoredFuelIsBroughtIntoTheTankWithAWarning) {
  struct Case {
    float stored;
    // Values that are not finite give a full tank, while finite ones are clamped to the nearer
    // end: -50 becomes 0 and 1e30 becomes 100.
    float loaded;
  } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 100},
               {std::numeric_limits<float>::infinity(), 100},
               {-50, 0},
               {1e30f, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    engine::Log::clearCaptured();
    // Both the shared instance and the old objects have to go. Otherwise model() would return the
    // earlier model and the damaged value would never be loaded.
    FuelSysMediator::resetSharedState();
    for (FuelSysMediator* old : engine::world::findObjectsOfType<FuelSysMediator>(true)) engine::destroy(old->gameObject());
    steps(1);
    PlayerPrefs::SetFloat(PrefKeys::FuelSave, c.stored);
    FuelSysMediator& m = model();
    EXPECT_FLOAT_EQ(m.CurrentFuel(), c.loaded);
    // A price worked out from NaN could not be converted to an int, so this also shows that the
    // repaired level is the one used.
    EXPECT_EQ(m.FillFuelMoney(), static_cast<int>(m.unitFuelPrice * (m.maxFuel - c.loaded)));
    EXPECT_TRUE(logged("\"FuelSave\""));
  }
}

TEST_F(FuelTest, TheWindowRunsForTwentyFourHoursOfDeviceTimeFromItsStart) {
  struct Case {
    int64_t startSecondsAgo;
    bool running;
  } cases[] = {{0, true}, {24 * 3600 - 1, true}, {24 * 3600, false}, {-60, false} /* clock set back before the start */};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startSecondsAgo);
    startWindowAt(now().addSeconds(int64_t{-c.startSecondsAgo}));
    // Reset for each case, so a 1 found afterwards was written by the InfiFuel() read and not left
    // by an earlier case.
    PlayerPrefs::SetInt(PrefKeys::InfinityFuel, 0);
    EXPECT_EQ(model().InfiFuel(), c.running);
    EXPECT_EQ(prefInt(PrefKeys::InfinityFuel), c.running ? 1 : 0);
  }
}

TEST_F(FuelTest, ADamagedStartTimeReadsAsNeverStartedAndIsReportedOnce) {
  // The texts include one that starts with digits but has letters after them, and one too large
  // for a 64-bit tick count. Neither may be read in part.
  for (const char* damaged : {"garbage", "123abc", "", "99999999999999999999999"}) {
    SCOPED_TRACE(damaged);
    engine::Log::clearCaptured();
    PlayerPrefs::SetString(PrefKeys::InfiFuelStartTime, damaged);
    EXPECT_FALSE(model().InfiFuel());
    EXPECT_EQ(model().InfiFuelStartTime().ticks(), DateTime::kMaxTicks);
    EXPECT_FALSE(model().InfiFuel());
    int warnings = 0;
    // The comparison adds 1 for each matching log line. Three reads of the same damaged text may
    // leave only one warning, while each new text is reported again.
    for (auto& l : engine::Log::captured()) warnings += l.text.find("InfiFuelStartTime") != std::string::npos;
    EXPECT_EQ(warnings, 1);
  }
}

TEST_F(FuelTest, TwoVideosStartTheWindowAndTheCountStopsAtFiveThenResets) {
  FuelSysMediator& m = model();
  m.CurrentFuel(10);
  m.BuyFuelWithAD();
  EXPECT_TRUE(called("BuyFuelVideo"));
  EXPECT_EQ(m.InfiFuelVideoCount(), 0) << "nothing before the host reports the video";
  // The reward comes with the host's report and not with the request: one video fills the tank
  // from 10 to 100 and counts once, but does not open the window.
  videoWatched();
  EXPECT_EQ(m.InfiFuelVideoCount(), 1);
  EXPECT_FLOAT_EQ(m.CurrentFuel(), 100);
  EXPECT_FALSE(m.InfiFuel());
  m.BuyFuelWithAD();
  videoWatched();
  EXPECT_EQ(m.InfiFuelVideoCount(), 2);
  EXPECT_TRUE(m.InfiFuel());
  EXPECT_EQ(m.InfiFuelStartTime(), now());
  EXPECT_EQ(m.RemainInfiFuelStr(), "24:0:0");

  // After the window a single counted video restarts it, until the count reaches 5.
  for (int count = 3; count <= 5; ++count) {
    // One second past the end is enough to close the window. Its expiry at counts 2, 3 and 4 keeps
    // the count, so the next video opens a new window at once.
    setClock(m.InfiFuelEndTime().addSeconds(int64_t{1}).formatIso().c_str());
    EXPECT_FALSE(m.InfiFuel());
    m.BuyFuelWithAD();
    videoWatched();
    EXPECT_EQ(m.InfiFuelVideoCount(), count);
    EXPECT_TRUE(m.InfiFuel());
  }
  m.BuyFuelWithAD();  // asked for directly: the panel would refuse it during the window
  videoWatched();
  EXPECT_EQ(m.InfiFuelVideoCount(), 5) << "the count never goes past 5";
  setClock(m.InfiFuelEndTime().addSeconds(int64_t{1}).formatIso().c_str());
  EXPECT_FALSE(m.InfiFuel());
  EXPECT_EQ(m.InfiFuelVideoCount(), 0) << "a window that ended at 5 starts the count again";
  EXPECT_EQ(prefInt(PrefKeys::InfinityFuel), 0);
  // The count is back at 0, so this video only raises it to 1, one short of a window.
  m.BuyFuelWithAD();
  videoWatched();
  EXPECT_FALSE(m.InfiFuel()) << "two videos are needed again";
}

TEST_F(FuelTest, TheRemainingTimeShowsWholeHoursMinutesAndSecondsWithoutPadding) {
  auto span = [](int64_t h, int64_t m, int64_t s) {
    return h * DateTime::kTicksPerHour + m * DateTime::kTicksPerMinute + s * DateTime::kTicksPerSecond;
  };
  EXPECT_EQ(FormatFuelSpan(span(23, 5, 9)), "23:5:9");
  // Hours are not carried into days, so 26 hours stay 26.
  EXPECT_EQ(FormatFuelSpan(span(26, 0, 0)), "26:0:0");
  // The leftover ticks are just short of a whole second and are cut off, not rounded up.
  EXPECT_EQ(FormatFuelSpan(span(0, 0, 0) + 9'999'999), "0:0:0");
  FuelSysMediator& m = model();
  // 24:00:00 less 1:54:51 leaves 22:05:09, which is shown without padding as 22:5:9.
  startWindowAt(now().addSeconds(int64_t{-(3600 + 60 * 54 + 51)}));  // 1:54:51 ago
  EXPECT_EQ(m.RemainInfiFuelStr(), "22:5:9");
  EXPECT_DOUBLE_EQ(m.RemainInfiFuelSeconds(), 22 * 3600 + 5 * 60 + 9);
}

// ---- views --------------------------------------------------------------------------------------

TEST_F(FuelTest, TheDialTurnsTheShorterWayAndBothPartsFillByTheTank) {
  engine::GameObject& o = engine::GameObject::create("Dial");
  auto& dial = o.addComponent<RoundMetorPart>();
  engine::GameObject& needle = engine::GameObject::create("Needle", &o);
  auto& fillImg = o.addComponent<engine::Image>();
  dial.pin = &needle;
  dial.metorImg = &fillImg;
  dial.minAngle = 0;
  // A sweep from 0 to 270 is taken the short way, as 0 to -90. Half a tank therefore gives -45,
  // and levels outside the tank stop at the ends.
  dial.maxAngle = 270;
  struct Case {
    float fuel;
    float angle;
  } cases[] = {{50, -45}, {100, -90}, {0, 0}, {150, -90}, {-10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fuel);
    dial.OnFuelUpdate(c.fuel, 25, 100);
    // The transform reports angles without a sign, so the expected one is brought into the same
    // range: -45 is compared as 315.
    EXPECT_NEAR(needle.transform().localEulerAngles().z, engine::math::normalizeDegrees(c.angle), 1e-3);
    EXPECT_FLOAT_EQ(fillImg.fillAmount(), std::clamp(c.fuel / 100, 0.0f, 1.0f));
  }
  dial.minAngle = 30;
  dial.maxAngle = 90;  // a plain 60-degree sweep stays as it is
  EXPECT_FLOAT_EQ(dial.NeedleAngle(1), 90);
  auto& bar = engine::GameObject::create("Bar").addComponent<SliderMetorPart>();
  bar.metorImg = &fillImg;
  // 30 of 120 is 0.25: the fill uses the tank size passed in, not a fixed 100.
  bar.OnFuelUpdate(30, 25, 120);
  EXPECT_FLOAT_EQ(fillImg.fillAmount(), 0.25f);
}

TEST_F(FuelTest, AGaugeFollowsTheModelShowsTheWindowAndOpensThePanel) {
  // The model is created before the gauge, so the copy that comes with the gauge is the second one
  // and gives way, and the first frame has a level of 50 to show.
  model().CurrentFuel(50);
  engine::GameObject& hud = gameui::canvas(*eng, "HUD");
  engine::GameObject& gauge = buildFuelGauge(*eng, hud);
  steps(1);
  EXPECT_EQ(engine::world::findObjectsOfType<FuelSysMediator>(true).size(), 1u) << "the gauge's own model copy removed itself";
  auto& view = *gauge.getComponent<FuelSysMetorView>();
  auto* ring = gauge.findChild("Dial/Fill")->getComponent<engine::Image>();
  EXPECT_FLOAT_EQ(ring->fillAmount(), 0.5f) << "the first frame shows the model's value";
  // The needle sweeps over the top (left at empty, up at half, right at full), where the ring's
  // half-round fill ends.
  auto needleAngle = [&gauge] {
    float z = gauge.findChild("Dial/Needle")->transform().localEulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  EXPECT_NEAR(needleAngle(), 0, 0.5f);
  EXPECT_EQ(ring->fillMethod(), engine::FillMethod::Radial180);
  model().CurrentFuel(0);
  EXPECT_NEAR(needleAngle(), 90, 0.5f);
  model().CurrentFuel(100);
  EXPECT_NEAR(needleAngle(), -90, 0.5f);
  model().CurrentFuel(25);
  EXPECT_NEAR(needleAngle(), 45, 0.5f);
  EXPECT_FLOAT_EQ(ring->fillAmount(), 0.25f) << "later writes arrive through the event";
  EXPECT_EQ(view.infiFuelText->text(), "");

  startWindowAt(now());
  // 51 frames of 0.02 s make 1.02 s, just over the routine's one-second wait.
  steps(51);  // a second of real time later the text routine looks again
  // The hour may be 24 or 23, because the time left drops below 24:0:0 as soon as a second of the
  // window has passed.
  EXPECT_TRUE(std::regex_match(view.infiFuelText->text(), std::regex("无限燃油:2[34]:[0-9]+:[0-9]+")))
      << view.infiFuelText->text();

  ASSERT_TRUE(engine::world::system<engine::UiSystem>().click(gauge).ok);
  EXPECT_TRUE(model().view);
  engine::destroy(gauge);
  steps(1);
  model().CurrentFuel(90);  // no subscriber left to call into a destroyed gauge
  // The gauge has to unsubscribe when destroyed; a callback left in the list would run on an
  // object that no longer exists.
  EXPECT_EQ(model().OnFuelUpdate.size(), 0u);
}

TEST_F(FuelTest, AFullTankRefusesCoinsButStillTakesAVideoTowardTheWindow) {
  FuelSysFillView& v = openPanel();
  v.buyFuelBtn->press();
  EXPECT_EQ(toastCount(), 1);
  EXPECT_EQ(toastText(), "燃油已满!");
  EXPECT_FALSE(called("BuyFuelVideo"));
  v.buyFuelWithADBtn->press();
  EXPECT_TRUE(called("BuyFuelVideo"));
  // The panel stays open throughout, so its marker must move to node 1 when the video is reported,
  // without being reopened.
  videoWatched();
  EXPECT_EQ(model().InfiFuelVideoCount(), 1);
  EXPECT_EQ(markers(v), (std::vector<bool>{false, true, false}));
}

TEST_F(FuelTest, ARunningWindowRefusesBothRefillsAndShowsItsTimeOnThePanel) {
  model().CurrentFuel(20);
  // Set before the panel opens, so it starts with the countdown and the marker on the end node.
  startWindowAt(now());
  FuelSysFillView& v = openPanel();
  v.buyFuelBtn->press();
  v.buyFuelWithADBtn->press();
  // Each refused button shows its own toast, and neither the tank nor the advert host is touched.
  EXPECT_EQ(toastCount(), 2);
  EXPECT_FALSE(called("BuyFuelVideo"));
  EXPECT_FLOAT_EQ(model().CurrentFuel(), 20);
  EXPECT_TRUE(std::regex_match(v.infiFuelText->text(), std::regex("2[34]:[0-9]+:[0-9]+"))) << v.infiFuelText->text();
  EXPECT_EQ(markers(v).back(), true) << "the marker stands on the end node while the window runs";
}

TEST_F(FuelTest, CoinRefillFillsUpAndUpdatesThePriceText) {
  model().CurrentFuel(75);
  FuelSysFillView& v = openPanel();
  EXPECT_EQ(v.buyFuelText->text(), "购买燃油\r\n<size=40><color=green>125</color></size>");
  // With no window running the label names the offer instead of a countdown.
  EXPECT_EQ(v.infiFuelText->text(), "24小时无限燃油");
  const int coins = prefInt(PrefKeys::Tcoins);
  v.buyFuelBtn->press();
  EXPECT_FLOAT_EQ(model().CurrentFuel(), 100);
  EXPECT_EQ(v.buyFuelText->text(), "购买燃油\r\n<size=40><color=green>0</color></size>");
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), coins) << "the coin refill only shows a price";
}

TEST_F(FuelTest, TheTrackNumbersItsNodesOnceAndMarksTheVideoCount) {
  struct Case {
    int count;
    bool windowEnded;
    std::vector<bool> marks;
  } cases[] = {{0, false, {true, false, false}}, {1, false, {false, true, false}}, {3, true, {false, false, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    PlayerPrefs::SetInt(PrefKeys::InfiFuelVideoCount, c.count);
    // 30 hours is beyond the 24-hour window. The stored start would carry over to later cases, so
    // the only case that sets it comes last.
    if (c.windowEnded) startWindowAt(now().addHours(-30));
    FuelSysFillView& v = openPanel();
    // The second build must reuse the nodes: adding new ones would break the size check below and
    // the numbering 0, 1, 2.
    v.OnUpdateView();  // rebuilding again only re-marks
    ASSERT_EQ(v.fragments.size(), 2u);
    EXPECT_EQ(v.fragments[0]->progressLable->text(), "0");
    EXPECT_EQ(v.fragments[1]->progressLable->text(), "1");
    EXPECT_EQ(v.endPoint->progressLable->text(), "2");
    EXPECT_EQ(markers(v), c.marks);
    v.closeBtn->press();
    // The panel is gone only after a frame, so the view is checked after this step.
    steps(1);
    EXPECT_FALSE(model().view) << "close destroys the panel";
  }
}

}  // namespace
}  // namespace menutest
