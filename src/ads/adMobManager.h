#pragma once
// adMobManager: the first advertising provider. Its interstitial operations are empty in this
// build (adverts go through ADManager) and its banners are shown by the host; it also keeps the
// player's advertising-consent choice ("myconcent": 1 after Unset or Accept, 2 after Deny).
//
// Callers reach it through myAdmobInstance, which is set on its first frame (so it is empty
// during the first frame of the scene that creates it). One copy lives across scene loads; a
// duplicate destroys itself on creation.
#include <cstdint>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

enum class GDPRConsent : int32_t { Unset = 0, Accept = 1, Deny = 2 };

// The event arguments of the provider's ad-closed notifications (none are used).
struct AdClosedEventArgs {};

class adMobManager : public engine::Behaviour {
  SPOTON_COMPONENT(adMobManager, engine::Behaviour)

 public:
  std::string consent = "0";  // "1" after a denial, "0" otherwise
  int32_t value = 0;          // "myconcent" as read on the first frame
  bool adsAllowed = true;
  // Identifiers set in the scene; no operation reads them.
  std::string appID;
  std::string bannerID1, bannerID2;
  std::string interstitialPlayID, interstitialHomeID, interstitialGarageID, interstitialExitID, interstitialNextID,
      interstitialRetryID;

  // Button handler of the consent prompt.
  void SetGameConsent(int value);

  // The banners are the host's: showing one asks the host for kShowBannerMethod with the
  // banner's name ("Banner1" on the menu, "Banner2" in a level), unless the player bought
  // "NoAds"; hiding asks for kHideBannerMethod. Loading needs nothing here.
  static constexpr const char* kShowBannerMethod = "ShowBanner";
  static constexpr const char* kHideBannerMethod = "HideBanner";
  void LoadBanner1() {}
  void showBannerView1();
  void hideBannerView1();
  void LoadBanner2() {}
  void showBannerView2();
  void hideBannerView2();
  void ShowInterAdPlay() {}
  void ShowInterAdGarage() {}
  void ShowInterAdExit() {}
  void ShowInterAdNext() {}
  void ShowInterAdRetry() {}
  void ShowInterAdHome() {}
  void SetAdsOnOff() {}
  void HandleOnAdClosedPlay(const void* sender, const AdClosedEventArgs& args) { (void)sender, (void)args; }
  void HandleOnAdClosedHome(const void* sender, const AdClosedEventArgs& args) { (void)sender, (void)args; }
  void HandleOnAdClosedGarage(const void* sender, const AdClosedEventArgs& args) { (void)sender, (void)args; }
  void HandleOnAdClosedExit(const void* sender, const AdClosedEventArgs& args) { (void)sender, (void)args; }
  void HandleOnAdClosedNext(const void* sender, const AdClosedEventArgs& args) { (void)sender, (void)args; }
  void HandleOnAdClosedRetry(const void* sender, const AdClosedEventArgs& args) { (void)sender, (void)args; }

  // Reads the stored consent (on start, and again once the save has been deleted).
  void SaveErased();
  void onCreate() override;
  void onStart() override;

  static engine::Handle<adMobManager> _instance;
  static engine::Handle<adMobManager> myAdmobInstance;
  static void resetSharedState();
};
