#include "economy/RewardedAdPanel.h"

#include "platform/ui/image.h"

void RewardedAdPanel::reflect(engine::Reflector<RewardedAdPanel>& r) {
  r.field("buttonIndex", &RewardedAdPanel::buttonIndex)
      .field("levelFailedObj", &RewardedAdPanel::levelFailedObj)
      .field("controllObj", &RewardedAdPanel::controllObj)
      .field("progressBarImg", &RewardedAdPanel::progressBarImg)
      .handler("ShowSkipAds", &RewardedAdPanel::ShowSkipAds);
}
