#pragma once
// chart_Ads: interstitials of the second advertising network (InterstitialCache stands in for
// its client library). On its first frame it switches the network's automatic caching on and
// caches one for the default location; ShowAds shows a cached one unless the player bought
// "NoAds", and asks for the next one either way.
//
// One copy lives across scene loads; a duplicate destroys itself on creation.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class chart_Ads : public engine::Behaviour {
  SPOTON_COMPONENT(chart_Ads, engine::Behaviour)

 public:
  void ShowAds();

  void onCreate() override;
  void onStart() override;

  static engine::Handle<chart_Ads> chart_AdsInstance;
  static void resetSharedState();
};
