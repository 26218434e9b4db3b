/*
 * Keeps one surviving copy of the component, turns the stored "myconcent" number into a consent
 * string, and forwards banner requests to the host by name. Creation claims _instance or destroys
 * the duplicate; the first frame then publishes myAdmobInstance and reads the stored choice
 * through SaveErased. The banner calls keep no state here: showing looks up the NoAds preference
 * on each call, while hiding goes to the host regardless of it.
 */
#include "ads/adMobManager.h"

#include "platform/core/world_create.h"
#include "platform/host/host_bridge.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

namespace {

// Serves both the prompt's choice and the stored number, because 0 and 1 give the same result: an
// Unset choice (0) is stored as 1 and still reads back as "0", while 2 or any other number gives
// "1".
const char* consentFor(int value) { return value == 0 || value == 1 ? "0" : "1"; }

}  // namespace

engine::Handle<adMobManager> adMobManager::_instance;
engine::Handle<adMobManager> adMobManager::myAdmobInstance;

void adMobManager::reflect(engine::Reflector<adMobManager>& r) {
  r.field("consent", &adMobManager::consent)
      .field("value", &adMobManager::value)
      .field("adsAllowed", &adMobManager::adsAllowed)
      .staticField("_instance", &_instance)
      .staticField("myAdmobInstance", &myAdmobInstance)
      .handler("SetGameConsent", &adMobManager::SetGameConsent)
      .handler("SaveErased", &adMobManager::SaveErased)
      .handler("LoadBanner1", &adMobManager::LoadBanner1)
      .handler("showBannerView1", &adMobManager::showBannerView1)
      .handler("hideBannerView1", &adMobManager::hideBannerView1)
      .handler("LoadBanner2", &adMobManager::LoadBanner2)
      .handler("showBannerView2", &adMobManager::showBannerView2)
      .handler("hideBannerView2", &adMobManager::hideBannerView2)
      .handler("ShowInterAdPlay", &adMobManager::ShowInterAdPlay)
      .handler("ShowInterAdGarage", &adMobManager::ShowInterAdGarage)
      .handler("ShowInterAdExit", &adMobManager::ShowInterAdExit)
      .handler("ShowInterAdNext", &adMobManager::ShowInterAdNext)
      .handler("ShowInterAdRetry", &adMobManager::ShowInterAdRetry)
      .handler("ShowInterAdHome", &adMobManager::ShowInterAdHome)
      .handler("SetAdsOnOff", &adMobManager::SetAdsOnOff);
}

void adMobManager::resetSharedState() {
  _instance.reset();
  myAdmobInstance.reset();
}

void adMobManager::onCreate() {
  if (adMobManager* other = _instance.get(); other && other != this) {
    engine::destroy(gameObject());
    return;
  }
  _instance = this;
}

void adMobManager::SaveErased() {
  // With no stored choice this reads 0, so after the save is deleted consent returns to "0".
  value = PlayerPrefs::GetInt("myconcent", 0);
  consent = consentFor(value);
}

void adMobManager::onStart() {
  // Stops a duplicate that onCreate has marked for destruction from being kept across loads and
  // taking over myAdmobInstance.
  if (_instance.get() != this || gameObject().isDestroyPending()) return;
  engine::keepAcrossLoads(gameObject());
  myAdmobInstance = this;
  SaveErased();
  engine::Log::info("Ads requested");
}

namespace {

void showBanner(const char* name) {
  if (PlayerPrefs::GetInt(PrefKeys::NoAds) == 1) return;
  engine::HostBridge::callHost(adMobManager::kShowBannerMethod, {name});
}
void hideBanner(const char* name) { engine::HostBridge::callHost(adMobManager::kHideBannerMethod, {name}); }

}  // namespace

void adMobManager::showBannerView1() { showBanner("Banner1"); }
void adMobManager::hideBannerView1() { hideBanner("Banner1"); }
void adMobManager::showBannerView2() { showBanner("Banner2"); }
void adMobManager::hideBannerView2() { hideBanner("Banner2"); }

void adMobManager::SetGameConsent(int choice) {
  // Takes effect at once; value keeps the number last read until SaveErased runs again.
  consent = consentFor(choice);
  PlayerPrefs::SetInt("myconcent", choice == 0 || choice == 1 ? 1 : 2);
  engine::Log::info("Ads requested");
}
