/*
 * Offers four coin packs and a base pack in exchange for watched videos. A button handler passes
 * its pack's goods key to the inherited WatchVideo; the overrides here supply the number of videos
 * a pack needs and pay the base or full award into the saved coin balance. The texts are matched
 * to packs by position, in the order PackKeys gives, and the same goods keys select the award, the
 * video count and the purchase branch.
 */
#include "economy/Purchaser.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/reflect_json.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/text.h"
#include "state/PrefKeys.h"

const std::string Purchaser::kProductIDCar1Consumable = std::string(PrefKeys::PackSmall);
const std::string Purchaser::kProductIDCar2Consumable = std::string(PrefKeys::PackBig);
const std::string Purchaser::kProductIDCar3Consumable = std::string(PrefKeys::PackDouble);
const std::string Purchaser::kProductIDCar4Consumable = std::string(PrefKeys::PackGold);
const std::string Purchaser::kProductNameCar1Consumable = std::string(PrefKeys::PackSmall);
const std::string Purchaser::kProductNameCar2Consumable = std::string(PrefKeys::PackBig);
const std::string Purchaser::kProductNameCar3Consumable = std::string(PrefKeys::PackDouble);
const std::string Purchaser::kProductNameCar4Consumable = std::string(PrefKeys::PackGold);

// onStart and CompleteTestPurchase read this map with at(), which throws on a missing key, so each
// product id needs an entry. A further pack also has to be added to videosNeeded, PackKeys and the
// branches of CompleteTestPurchase.
const std::map<std::string, int> Purchaser::rewardDic = {
    {std::string(PrefKeys::PackSmall), 20000},
    {std::string(PrefKeys::PackBig), 30000},
    {std::string(PrefKeys::PackDouble), 60000},
    {std::string(PrefKeys::PackGold), 80000},
};

namespace {

// The -1 cannot be a real count, which lets GetVideoNeed tell an unknown key from a pack.
int videosNeeded(const std::string& key) {
  if (key == PrefKeys::PackSmall) return 3;
  if (key == PrefKeys::PackBig) return 6;
  if (key == PrefKeys::PackDouble) return 9;
  if (key == PrefKeys::PackGold) return 12;
  return -1;
}

// Adds to the stored balance instead of replacing it: 1200 coins and a base award of 5000 give
// 6200.
void addCoins(int amount) { PlayerPrefs::SetInt(PrefKeys::Tcoins, PlayerPrefs::GetInt(PrefKeys::Tcoins) + amount); }

}  // namespace

void Purchaser::reflect(engine::Reflector<Purchaser>& r) {
  r.field("toHideMenuObj", &Purchaser::toHideMenuObj)
      .field("toShowMenu", &Purchaser::toShowMenu)
      .field("baseAwardText", &Purchaser::baseAwardText)
      .field("coinAwardTexts", &Purchaser::coinAwardTexts)
      .field("progressTexts", &Purchaser::progressTexts)
      .staticField("baseReward", [] { return baseReward; })
      .staticField("kProductIDCar1Consumable", &kProductIDCar1Consumable)
      .staticField("kProductIDCar2Consumable", &kProductIDCar2Consumable)
      .staticField("kProductIDCar3Consumable", &kProductIDCar3Consumable)
      .staticField("kProductIDCar4Consumable", &kProductIDCar4Consumable)
      .staticField("rewardDic", [] { return engine::Json(rewardDic); })
      .handler("BuyCarPack1", &Purchaser::BuyCarPack1)
      .handler("BuyCarPack2", &Purchaser::BuyCarPack2)
      .handler("BuyICarPack3", &Purchaser::BuyICarPack3)
      .handler("BuyICarPack4", &Purchaser::BuyICarPack4)
      .handler("BuyBasePack", &Purchaser::BuyBasePack)
      .handler("InitializePurchasing", &Purchaser::InitializePurchasing)
      .handler("BuyConsumable", &Purchaser::BuyConsumable)
      .handler("BuyNonConsumable", &Purchaser::BuyNonConsumable)
      .handler("BuySubscription", &Purchaser::BuySubscription)
      .handler("RemoveAds", &Purchaser::RemoveAds)
      .handler("RefreshProgressTexts", &Purchaser::RefreshProgressTexts);
}

// Fixes the order that the text lists follow: index 0 is pack 1, index 3 is pack 4. The list is
// built on the first call, when a scene is already running, so the constants it copies have been
// initialised by then.
const std::vector<std::string>& Purchaser::PackKeys() {
  static const std::vector<std::string> keys{kProductIDCar1Consumable, kProductIDCar2Consumable,
                                             kProductIDCar3Consumable, kProductIDCar4Consumable};
  return keys;
}

void Purchaser::onStart() {
  // Stops at the shorter of the two lists, so a scene may wire fewer than four texts, and texts
  // beyond the fourth are left alone. Empty slots are skipped without shifting the packs after
  // them.
  for (size_t i = 0; i < coinAwardTexts.size() && i < PackKeys().size(); ++i)
    if (engine::Text* t = coinAwardTexts[i].get()) t->setText(std::to_string(rewardDic.at(PackKeys()[i])));
  if (engine::Text* t = baseAwardText.get()) t->setText(std::to_string(baseReward));
  RefreshProgressTexts();
}

// Reads the counts afresh on each call and keeps none of its own, so it can be called at any time.
// Pack 3 with four videos counted reads "4/9".
void Purchaser::RefreshProgressTexts() {
  for (size_t i = 0; i < progressTexts.size() && i < PackKeys().size(); ++i)
    if (engine::Text* t = progressTexts[i].get())
      t->setText(std::to_string(GetVideoWatched(PackKeys()[i])) + "/" + std::to_string(GetVideoNeed(PackKeys()[i])));
}

void Purchaser::BuyCarPack1() {
  WatchVideo(kProductIDCar1Consumable);
  RefreshProgressTexts();
}
void Purchaser::BuyCarPack2() {
  WatchVideo(kProductIDCar2Consumable);
  RefreshProgressTexts();
}
void Purchaser::BuyICarPack3() {
  WatchVideo(kProductIDCar3Consumable);
  RefreshProgressTexts();
}
void Purchaser::BuyICarPack4() {
  WatchVideo(kProductIDCar4Consumable);
  RefreshProgressTexts();
}
// The base pack is requested without a goods key. It is not in PackKeys either, so it has no
// progress text.
void Purchaser::BuyBasePack() {
  WatchVideo();
  RefreshProgressTexts();
}

void Purchaser::GetBaseVideoAward() { addCoins(baseReward); }

// Goods keys and product ids are the same strings, so the key can be passed on as it is.
void Purchaser::GetFullVideoAward(const std::string& goods_key) { CompleteTestPurchase(goods_key); }

int Purchaser::GetVideoNeed(const std::string& goods_key) {
  int need = videosNeeded(goods_key);
  if (need < 0) {
    engine::Log::error("the cash store has no pack \"" + goods_key + "\"");
    return 0;
  }
  return need;
}

// Pays by exact match of the id. "02pack_big" misses the first branch, adds 30000 in the second
// and sets the purchase flag; an id that matches none changes no saved value and is only logged.
void Purchaser::CompleteTestPurchase(const std::string& productId) {
  if (productId == kProductIDCar1Consumable) {
    addCoins(rewardDic.at(productId));
    PlayerPrefs::SetInt(PrefKeys::IsPurchased, 1);
    // RewardedAdPanel::FreeCashMenu reads this flag and requests no more videos once it is 1.
    PlayerPrefs::SetInt(PrefKeys::NoAds, 1);
    if (engine::GameObject* show = toShowMenu.get()) show->setActive(true);
    for (const auto& h : toHideMenuObj)
      if (engine::GameObject* o = h.get()) o->setActive(false);
  } else if (productId == kProductIDCar2Consumable || productId == kProductIDCar3Consumable ||
             productId == kProductIDCar4Consumable) {
    addCoins(rewardDic.at(productId));
    PlayerPrefs::SetInt(PrefKeys::IsPurchased, 1);
  } else {
    engine::Log::info("CompleteTestPurchase: FAIL. Unrecognized product: " + productId);
  }
}
