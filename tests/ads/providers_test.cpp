// The consent keeper (adMobManager) and the second network's interstitials (chart_Ads).
#include "ads_fixture.h"
#include "platform/core/world_create.h"
#include "platform/prefs/player_prefs.h"

namespace {

class ProvidersTest : public adstest::AdsTest {};

}  // namespace

TEST_F(ProvidersTest, TheConsentChoiceIsStoredAndReadBackOnTheNextStart) {
  struct Case {
    int choice;
    int stored;
    const char* consent;
  };
  const Case cases[] = {{0, 1, "0"}, {1, 1, "0"}, {2, 2, "1"}, {-3, 2, "1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    adMobManager::resetSharedState();
    auto& first = engine::GameObject::create("AdMob").addComponent<adMobManager>();
    EXPECT_FALSE(adMobManager::myAdmobInstance);  // only from its first frame on
    steps(1);
    EXPECT_EQ(adMobManager::myAdmobInstance.get(), &first);
    first.SetGameConsent(c.choice);
    EXPECT_EQ(PlayerPrefs::GetInt("myconcent"), c.stored);
    EXPECT_EQ(first.consent, c.consent);
    EXPECT_TRUE(loggedExactly("Ads requested"));

    // A restart: a new component reads the stored choice.
    engine::destroy(first.gameObject());
    steps(1);
    adMobManager::resetSharedState();
    auto& next = engine::GameObject::create("AdMob").addComponent<adMobManager>();
    steps(1);
    EXPECT_EQ(next.value, c.stored);
    EXPECT_EQ(next.consent, c.consent);
    engine::destroy(next.gameObject());
    steps(1);
  }
  PlayerPrefs::SetInt("myconcent", -1);  // a stored value other than 0 or 1 counts as a denial
  adMobManager::resetSharedState();
  auto& odd = engine::GameObject::create("AdMob").addComponent<adMobManager>();
  steps(1);
  EXPECT_EQ(odd.consent, "1");
}

TEST_F(ProvidersTest, OneProviderEachSurvivesAndACopyGoes) {
  auto& admob = engine::GameObject::create("AdMob").addComponent<adMobManager>();
  auto& chart = engine::GameObject::create("Chart").addComponent<chart_Ads>();
  steps(1);
  engine::Handle<adMobManager> admobCopy(&engine::GameObject::create("AdMob").addComponent<adMobManager>());
  engine::Handle<chart_Ads> chartCopy(&engine::GameObject::create("Chart").addComponent<chart_Ads>());
  steps(1);
  EXPECT_FALSE(admobCopy);
  EXPECT_FALSE(chartCopy);
  EXPECT_EQ(adMobManager::myAdmobInstance.get(), &admob);
  EXPECT_EQ(chart_Ads::chart_AdsInstance.get(), &chart);
  EXPECT_EQ(admob.gameObject().scene(), engine::kPersistentScene);
  EXPECT_EQ(chart.gameObject().scene(), engine::kPersistentScene);
}

TEST_F(ProvidersTest, InterstitialsShowOnceCachedAndNeverWithNoAds) {
  auto& chart = engine::GameObject::create("Chart").addComponent<chart_Ads>();
  hostCalls();

  chart.ShowAds();  // before the first frame nothing is cached: nothing shown, caching asked
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_TRUE(loggedExactly(InterstitialCache::kNetworkName));
  steps(1);
  EXPECT_TRUE(InterstitialCache::getAutoCacheAds());
  chart.ShowAds();  // still caching
  EXPECT_TRUE(hostCalls().empty());

  steps(60);  // more than a second of real time
  ASSERT_TRUE(InterstitialCache::hasInterstitial());
  chart.ShowAds();
  auto calls = host().scripted()->takeCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (engine::HostCall{"ShowInterstitial", {"Default"}}));
  EXPECT_FALSE(InterstitialCache::hasInterstitial());  // used up; the next one is on its way
  steps(60);
  EXPECT_TRUE(InterstitialCache::hasInterstitial());

  PlayerPrefs::SetInt("NoAds", 1);
  engine::Log::clearCaptured();
  chart.ShowAds();
  EXPECT_TRUE(hostCalls().empty());
  EXPECT_FALSE(logged(InterstitialCache::kNetworkName));
  EXPECT_TRUE(InterstitialCache::hasInterstitial());

  // A show no host takes keeps the interstitial.
  PlayerPrefs::SetInt("NoAds", 0);
  host().setMode("absent");
  chart.ShowAds();
  EXPECT_TRUE(InterstitialCache::hasInterstitial());
}
