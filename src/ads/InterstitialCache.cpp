/*
 * Stores, for each location, the time at which its interstitial becomes ready. Readiness is worked
 * out by comparing that time with the clock on every query, so no timer or callback is involved.
 */
#include "ads/InterstitialCache.h"

#include <map>

#include "platform/engine.h"
#include "platform/host/host_bridge.h"

namespace {

struct Slot {
  double readyAtUnscaledSeconds = 0;
};

bool gAutoCache = false;
std::map<std::string, Slot>& slots() {
  static std::map<std::string, Slot> s;
  return s;
}

double now() {
  return engine::world::currentOrNull() ? engine::world::time().unscaledTimeSeconds : 0;
}

}  // namespace

void InterstitialCache::setAutoCacheAds(bool on) { gAutoCache = on; }
bool InterstitialCache::getAutoCacheAds() { return gAutoCache; }

void InterstitialCache::cacheInterstitial(const std::string& location) {
  // An existing entry keeps its time: cached at 10.0 it is ready at 11.0, and a second call at
  // 10.5 does not delay it.
  if (slots().count(location)) return;
  slots()[location] = Slot{now() + kCacheSeconds};
}

bool InterstitialCache::hasInterstitial(const std::string& location) {
  auto it = slots().find(location);
  return it != slots().end() && now() >= it->second.readyAtUnscaledSeconds;
}

void InterstitialCache::showInterstitial(const std::string& location) {
  if (!hasInterstitial(location)) return;
  if (!engine::HostBridge::callHost(kHostMethod, {location})) return;
  // Must precede the recaching, which returns early while the location still has an entry.
  slots().erase(location);
  if (gAutoCache) cacheInterstitial(location);
}

void InterstitialCache::reset() {
  gAutoCache = false;
  slots().clear();
}
