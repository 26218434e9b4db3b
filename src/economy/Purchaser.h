#pragma once
// Purchaser: the cash store's packs, paid for with watched videos instead of money.
//
//   pack  goods key         full award  videos  extra effect of the full award
//   1     "01pack_small"    20000       3       "NoAds" = 1, menu objects swapped
//   2     "02pack_big"      30000       6
//   3     "03pack_double"   60000       9
//   4     "04pack_gold"     80000       12
// Every other video for a pack, and every video of the base pack, pays 5000 into "Tcoins".
// Any full award also sets "isPurchased" = 1.
//
// The progress texts ("2/6") are refreshed right after a video is requested and again when
// its reward is paid, so the panel never shows the count from before the last video.
//
// The handlers of the money store the game once had (InitializePurchasing, BuyConsumable, ...)
// are kept with no effect so old scene bindings still resolve.
#include <map>
#include <string>
#include <vector>

#include "economy/VideoADShop.h"

namespace engine {
class Text;
}

class Purchaser : public VideoADShop {
  SPOTON_COMPONENT(Purchaser, VideoADShop)

 public:
  // The id and the display name of each pack are the same string.
  static const std::string kProductIDCar1Consumable, kProductIDCar2Consumable, kProductIDCar3Consumable,
      kProductIDCar4Consumable;
  static const std::string kProductNameCar1Consumable, kProductNameCar2Consumable, kProductNameCar3Consumable,
      kProductNameCar4Consumable;
  // Full award by goods key.
  static const std::map<std::string, int> rewardDic;
  static constexpr int baseReward = 5000;

  std::vector<engine::Handle<engine::GameObject>> toHideMenuObj;  // hidden by the pack-1 award
  engine::Handle<engine::GameObject> toShowMenu;                  // shown by it
  engine::Handle<engine::Text> baseAwardText;
  std::vector<engine::Handle<engine::Text>> coinAwardTexts;  // packs 1-4
  std::vector<engine::Handle<engine::Text>> progressTexts;   // packs 1-4

  // ---- button handlers ---------------------------------------------------------------------
  void BuyCarPack1();
  void BuyCarPack2();
  void BuyICarPack3();
  void BuyICarPack4();
  void BuyBasePack();
  // No effect.
  void InitializePurchasing() {}
  void BuyConsumable() {}
  void BuyNonConsumable() {}
  void BuySubscription() {}
  void RemoveAds() {}
  void OnInitialized(const void* controller, const void* extensions) { (void)controller, (void)extensions; }
  void OnInitializeFailed(const std::string& error) { (void)error; }
  void ProcessPurchase(const std::string& args) { (void)args; }
  void OnPurchaseFailed(const std::string& product, const std::string& failureReason) { (void)product, (void)failureReason; }

  // ---- the shop ----------------------------------------------------------------------------
  void GetBaseVideoAward() override;
  void GetFullVideoAward(const std::string& goods_key) override;
  // Videos a pack needs; an unknown key is logged and needs 0 (so its video pays nothing).
  int GetVideoNeed(const std::string& goods_key) override;
  void RefreshProgressTexts();

  void onStart() override;

 protected:
  void OnVideoRewardPaid() override { RefreshProgressTexts(); }

 private:
  void CompleteTestPurchase(const std::string& productId);
  void BuyProductID(const std::string& productId) { CompleteTestPurchase(productId); }
  static const std::vector<std::string>& PackKeys();
};
