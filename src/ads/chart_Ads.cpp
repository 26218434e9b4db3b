/*
 * Drives InterstitialCache from a single component that stays alive between scenes. onCreate
 * settles which copy survives, onStart turns on automatic caching and requests the first
 * interstitial, and ShowAds shows what is cached before requesting another for the same default
 * location.
 */
#include "ads/chart_Ads.h"

#include "ads/InterstitialCache.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"

engine::Handle<chart_Ads> chart_Ads::chart_AdsInstance;

void chart_Ads::reflect(engine::Reflector<chart_Ads>& r) {
  r.staticField("chart_AdsInstance", &chart_AdsInstance)
      .staticField("cached", [] { return InterstitialCache::hasInterstitial(); })
      .handler("ShowAds", &chart_Ads::ShowAds);
}

void chart_Ads::resetSharedState() { chart_AdsInstance.reset(); }

void chart_Ads::onCreate() {
  if (chart_Ads* other = chart_AdsInstance.get(); other && other != this) {
    engine::destroy(gameObject());
    return;
  }
  engine::keepAcrossLoads(gameObject());
  chart_AdsInstance = this;
}

void chart_Ads::onStart() {
  if (chart_AdsInstance.get() != this || gameObject().isDestroyPending()) return;
  InterstitialCache::setAutoCacheAds(true);
  InterstitialCache::cacheInterstitial(InterstitialCache::kDefaultLocation);
}

void chart_Ads::ShowAds() {
  // This returns before the caching request as well, so a player with NoAds set causes no further
  // request from here.
  if (PlayerPrefs::GetInt("NoAds", 0) == 1) return;
  engine::Log::info(InterstitialCache::kNetworkName);
  if (InterstitialCache::hasInterstitial(InterstitialCache::kDefaultLocation))
    InterstitialCache::showInterstitial(InterstitialCache::kDefaultLocation);
  InterstitialCache::cacheInterstitial(InterstitialCache::kDefaultLocation);
}
