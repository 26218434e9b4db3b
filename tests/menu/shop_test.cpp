// The video-reward cash store and the rewarded continue, skip and free cash.
#include <gtest/gtest.h>

#include "economy/Purchaser.h"
#include "economy/RewardedAdPanel.h"
#include "level/ParkingDestination.h"
#include "menu_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/ui/image.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

// Tests the cash store and the rewarded panel as single components, with the objects they point to
// made by hand instead of loaded from a scene. A test seeds preferences, triggers a request by
// button message or direct call, and reports the video through videoWatched(). The reward is then
// read back from preferences, texts and active flags. Coins, pack counts, unlocked levels and the
// panel's chosen button all live in preferences, which is why tests write those keys before the
// step that reads them.
class ShopTest : public MenuTest {
 protected:
  ShopTest() {
    readyAds();
    engine::GameObject& o = engine::GameObject::create("CashStore");
    shop = &o.addComponent<Purchaser>();
    // Index order is small, big, double, gold. Both text lists must keep it, because tests read
    // progress()[1] as the big pack.
    for (int i = 0; i < 4; ++i) {
      shop->coinAwardTexts.emplace_back(&engine::GameObject::create("Award" + std::to_string(i), &o).addComponent<engine::Text>());
      shop->progressTexts.emplace_back(&engine::GameObject::create("Progress" + std::to_string(i), &o).addComponent<engine::Text>());
    }
    shop->baseAwardText = &engine::GameObject::create("Base", &o).addComponent<engine::Text>();
    hidden = &engine::GameObject::create("FreeCash");
    badge = &engine::GameObject::create("NoAdsBadge");
    // The badge starts hidden and the free cash object visible, the reverse of what a completed
    // small pack must leave.
    badge->setActive(false);
    shop->toHideMenuObj.emplace_back(hidden);
    shop->toShowMenu = badge;
    setPrefInt(PrefKeys::Tcoins, 0);
    // Runs after all fields are wired, so the texts are already filled in when a test body starts.
    steps(1);
  }
  // One video for a pack, through its button, watched to the end.
  void watch(const char* handler) {
    // The handler is looked up by its name as text, so spellings such as BuyICarPack4 must match
    // the method exactly.
    shop->gameObject().sendMessage(handler);
    // A failed assert leaves only this helper, not the calling test, so the video is not reported
    // but the test's later checks still run.
    ASSERT_TRUE(called("GainShopAwardVideo"));
    videoWatched();
  }
  std::vector<std::string> progress() {
    std::vector<std::string> out;
    for (auto& t : shop->progressTexts) out.push_back(t->text());
    return out;
  }
  Purchaser* shop = nullptr;
  engine::GameObject* hidden = nullptr;
  engine::GameObject* badge = nullptr;
};

TEST_F(ShopTest, TheFirstFrameShowsTheAwardsAndTheCounts) {
  std::vector<std::string> awards;
  for (auto& t : shop->coinAwardTexts) awards.push_back(t->text());
  EXPECT_EQ(awards, (std::vector<std::string>{"20000", "30000", "60000", "80000"}));
  EXPECT_EQ(shop->baseAwardText->text(), "5000");
  EXPECT_EQ(progress(), (std::vector<std::string>{"0/3", "0/6", "0/9", "0/12"}));
}

TEST_F(ShopTest, TheVideoThatCompletesTheSmallPackPaysItsFullAwardAndSwapsTheMenu) {
  // The small pack needs three videos. With two already counted, the next one completes it.
  setPrefInt(PrefKeys::PackSmall, 2);
  watch("BuyCarPack1");
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 20000) << "the full award instead of the base award";
  // The fallback of -1 tells a count that was reset to a stored 0 from a key that is missing.
  EXPECT_EQ(prefInt(PrefKeys::PackSmall, -1), 0);
  EXPECT_EQ(prefInt(PrefKeys::NoAds), 1);
  EXPECT_EQ(prefInt(PrefKeys::IsPurchased), 1);
  EXPECT_FALSE(hidden->activeSelf());
  EXPECT_TRUE(badge->activeSelf());
}

TEST_F(ShopTest, TheGoldPackPaysElevenBaseAwardsThenItsFullAward) {
  for (int i = 0; i < 11; ++i) watch("BuyICarPack4");
  // Eleven base awards of 5000 make 55000. The twelfth video adds 80000 in place of a base award,
  // giving the 135000 checked below.
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 55000);
  EXPECT_EQ(prefInt(PrefKeys::PackGold), 11);
  watch("BuyICarPack4");
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 135000);
  EXPECT_EQ(prefInt(PrefKeys::PackGold, -1), 0);
  EXPECT_EQ(prefInt(PrefKeys::IsPurchased), 1);
  EXPECT_EQ(prefInt(PrefKeys::NoAds), 0) << "only the small pack removes adverts";
}

TEST_F(ShopTest, EveryPackKeepsItsOwnCountAndTheBasePackCountsNothing) {
  struct Case {
    const char* handler;
    std::string_view key;
    int need;
    int full;
  } cases[] = {{"BuyCarPack2", PrefKeys::PackBig, 6, 30000}, {"BuyICarPack3", PrefKeys::PackDouble, 9, 60000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler);
    setPrefInt(PrefKeys::Tcoins, 0);
    for (int i = 0; i < c.need; ++i) watch(c.handler);
    // The last video pays the full award instead of the base one: 5 * 5000 + 30000 = 55000 for the
    // big pack, 8 * 5000 + 60000 = 100000 for the double pack.
    EXPECT_EQ(prefInt(PrefKeys::Tcoins), (c.need - 1) * 5000 + c.full);
  }
  setPrefInt(PrefKeys::Tcoins, 0);
  watch("BuyBasePack");
  watch("BuyBasePack");
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 10000);
  // Completed packs have gone back to zero and the base pack has no count, so no key may hold
  // anything here.
  for (auto key : {PrefKeys::PackSmall, PrefKeys::PackBig, PrefKeys::PackDouble, PrefKeys::PackGold})
    EXPECT_EQ(prefInt(key), 0) << key;
  EXPECT_EQ(prefInt(PrefKeys::NoAds), 0);
}

TEST_F(ShopTest, ProgressIsShownAgainWhenTheRewardIsPaid) {
  // Calls the handler directly instead of using watch(), because the check needs the moment
  // between the request and the payment.
  shop->BuyCarPack2();
  EXPECT_EQ(progress()[1], "0/6") << "requested, not yet watched";
  videoWatched();
  EXPECT_EQ(progress()[1], "1/6") << "no stale count once the video is paid";
}

TEST_F(ShopTest, NothingIsPaidUntilTheHostReportsTheVideo) {
  shop->BuyCarPack1();
  steps(5);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 0);
  EXPECT_EQ(prefInt(PrefKeys::PackSmall), 0);
}

TEST_F(ShopTest, AnUnknownProductIsLoggedAndPaysNothing) {
  shop->GetFullVideoAward("05pack_none");
  EXPECT_TRUE(logged("CompleteTestPurchase: FAIL. Unrecognized product: 05pack_none"));
  shop->GetFullVideoAward("01PACK_SMALL");  // compared exactly
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 0);
  EXPECT_EQ(prefInt(PrefKeys::IsPurchased), 0);
}

// ---- rewarded panel -----------------------------------------------------------------------------

class RewardedTest : public MenuTest {
 protected:
  // Sets up the state of a failed level: the failed object active and the controls hidden, so a
  // continue has to flip both. No goal exists yet; tests that need a clock add one with
  // withGoal().
  RewardedTest() {
    readyAds();
    failed = &engine::GameObject::create("LevelFailed");
    controls = &engine::GameObject::create("Controls");
    controls->setActive(false);
    engine::GameObject& bar = engine::GameObject::create("EnergyBar");
    barImage = &bar.addComponent<engine::Image>();
    engine::GameObject& o = engine::GameObject::create("RewardedAdPanel");
    panel = &o.addComponent<RewardedAdPanel>();
    panel->levelFailedObj = failed;
    panel->controllObj = controls;
    panel->progressBarImg = barImage;
  }
  void withGoal(float seconds, int tcounter) {
    goal = &engine::GameObject::create("Goal").addComponent<ParkingDestination>();
    // The goal gets its first frame before the two fields are written, so nothing it sets up then
    // can replace the test's values.
    steps(1);
    goal->seconds = seconds;
    goal->tcounter = tcounter;
  }
  // Runs one whole reward: stores the button index, requests the video and reports it watched. The
  // indices used are 0 for free cash, 1 for continue and 2 for skip.
  void reward(int index) {
    panel->buttonIndexShow(index);
    panel->ShowRewardedAd();
    ASSERT_TRUE(called("GainShopAwardVideo"));
    videoWatched();
  }
  engine::GameObject* failed = nullptr;
  engine::GameObject* controls = nullptr;
  engine::Image* barImage = nullptr;
  RewardedAdPanel* panel = nullptr;
  ParkingDestination* goal = nullptr;
};

TEST_F(RewardedTest, FreeCashIsRefusedAfterTheSmallPackButADirectRequestStillPays) {
  steps(1);
  // This is the flag that a completed small pack sets. It stops the FreeCashMenu route, while
  // ShowRewardedAd still makes its request.
  setPrefInt(PrefKeys::NoAds, 1);
  setPrefInt(PrefKeys::Tcoins, 100);
  panel->buttonIndexShow(0);
  panel->FreeCashMenu();
  EXPECT_TRUE(hostCalls().empty());
  reward(0);
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 5100);
  EXPECT_EQ(prefInt(PrefKeys::Btnindex), 0);
}

TEST_F(RewardedTest, TheRewardIsTheOneStoredWhenTheVideoEnds) {
  steps(1);
  setPrefInt(PrefKeys::Tcoins, 0);
  panel->buttonIndexShow(1);
  panel->ShowRewardedAd();
  // Written between the request for a continue and the end of its video, so the index must be read
  // at payment, not at request.
  setPrefInt(PrefKeys::Btnindex, 0);  // another button chose free cash meanwhile
  videoWatched();
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 5000);
  // The failed object is still up, so the continue that was first requested did not run as well.
  EXPECT_TRUE(failed->activeSelf());
  setPrefInt(PrefKeys::Btnindex, 7);
  panel->ShowRewardedAd();
  videoWatched();
  EXPECT_EQ(prefInt(PrefKeys::Tcoins), 5000) << "an unknown index pays nothing";
}

TEST_F(RewardedTest, ContinuingATimedOutLevelTwelveAddsTenSecondsAndArmsTheTimeOutAgain) {
  setPrefInt(PrefKeys::Mode, 2);
  setPrefInt(PrefKeys::LevelIDTIME, 12);
  withGoal(0, 1);
  engine::Time::setTimeScale(0);
  engine::AudioListener::setPause(true);
  reward(1);
  EXPECT_FALSE(failed->activeSelf());
  EXPECT_TRUE(controls->activeSelf());
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1);
  EXPECT_FALSE(engine::AudioListener::isPaused());
  EXPECT_FLOAT_EQ(barImage->fillAmount(), 0.34f);
  EXPECT_EQ(barImage->color(), (engine::Color{0, 1, 0, 1}));
  // Goes from 1 back to 0, which lets the time-out happen again once the added seconds are used
  // up.
  EXPECT_EQ(goal->tcounter, 0);
  EXPECT_GT(goal->seconds, 9.9f);
}

TEST_F(RewardedTest, ContinuingLevelFiveTakesFiveSecondsAndLeavesTheTimeOutSpent) {
  setPrefInt(PrefKeys::Mode, 1);  // the test reads the time-challenge key whatever the mode
  setPrefInt(PrefKeys::LevelIDTIME, 5);
  withGoal(30, 1);
  reward(1);
  EXPECT_EQ(goal->tcounter, 1);
  // 30 seconds less 5 leaves 25; the extra 0.1 is tolerance.
  EXPECT_LT(goal->seconds, 25.1f);
}

TEST_F(RewardedTest, SkippingUnlocksTheNextLevelOnlyFromTheHighestOpenOne) {
  steps(1);
  // Id 4 is level 5, so with 5 unlocked it is the highest open level and the count becomes 6. With
  // 8 unlocked nothing changes. Id 29 is level 30, where the count stays at 30, and mode 3 unlocks
  // nothing.
  struct Case {
    int mode, level, unlocked, expected;
  } cases[] = {{1, 4, 5, 6}, {1, 4, 8, 8}, {2, 9, 10, 11}, {1, 29, 30, 30}, {3, 4, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " level " << c.level);
    setPrefInt(PrefKeys::Mode, c.mode);
    // The keys of the mode not under test get id 0 and number 1, so a skip that used the wrong
    // pair would leave the expected count unreached.
    setPrefInt(PrefKeys::LevelID, c.mode == 2 ? 0 : c.level);
    setPrefInt(PrefKeys::LevelIDTIME, c.mode == 2 ? c.level : 0);
    setPrefInt(PrefKeys::LevelNum, c.mode == 2 ? 1 : c.unlocked);
    setPrefInt(PrefKeys::LevelNumTM, c.mode == 2 ? c.unlocked : 1);
    reward(2);
    EXPECT_EQ(prefInt(c.mode == 2 ? PrefKeys::LevelNumTM : PrefKeys::LevelNum), c.expected);
  }
}

}  // namespace
}  // namespace menutest
