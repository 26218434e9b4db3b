/*
 * Requests a rewarded video and, when its callback runs, pays the reward that the saved button
 * index selects: coins, continuing the failed level, or skipping it. The choice travels through
 * the saved preferences, so the callback can still read it when the panel no longer exists. The
 * level rewards work on the level manager, vehicle, goal and controls through separately checked
 * handles, so a missing object drops only the steps that need it.
 */
#include "economy/RewardedAdPanel.h"

#include <algorithm>

#include "ads/ADManager.h"
#include "ads/adMobManager.h"
#include "level/LevelManager.h"
#include "level/ParkingDestination.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/vehicle/steering_method.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

bool RewardedAdPanel::iscontinueads = false;

void RewardedAdPanel::reflect(engine::Reflector<RewardedAdPanel>& r) {
  r.field("buttonIndex", &RewardedAdPanel::buttonIndex)
      .field("levelFailedObj", &RewardedAdPanel::levelFailedObj)
      .field("controllObj", &RewardedAdPanel::controllObj)
      .field("progressBarImg", &RewardedAdPanel::progressBarImg)
      .field("parkDestObj", &RewardedAdPanel::parkDestObj)
      .staticField("iscontinueads", &iscontinueads)
      .handler("buttonIndexShow", &RewardedAdPanel::buttonIndexShow)
      .handler("ShowRewardedAd", &RewardedAdPanel::ShowRewardedAd)
      .handler("FreeCashMenu", &RewardedAdPanel::FreeCashMenu)
      .handler("ContinueLevel", &RewardedAdPanel::ContinueLevel)
      .handler("ShowSkipAds", &RewardedAdPanel::ShowSkipAds);
}

void RewardedAdPanel::onStart() {
  parkDestObj = engine::world::findObjectOfType<ParkingDestination>();
}

void RewardedAdPanel::buttonIndexShow(int index) {
  buttonIndex = index;
  // This saved copy is the one that decides the payment; PayReward does not look at the field.
  PlayerPrefs::SetInt(PrefKeys::Btnindex, index);
}

void RewardedAdPanel::ContinueLevel(bool isContinueBtn) { iscontinueads = isContinueBtn; }

void RewardedAdPanel::FreeCashMenu() {
  if (PlayerPrefs::GetInt(PrefKeys::NoAds) != 1) ShowRewardedAd();
}

void RewardedAdPanel::ShowRewardedAd() {
  // The panel may be gone when the advert ends, so the callback holds a handle and looks it up
  // then.
  engine::Handle<RewardedAdPanel> self(this);
  ADManager::ShowAD(
      ADName::GainShopAwardVideo,
      [self] {
        // Rewards 1 and 2 act on the level through the panel's own methods, so they are paid only
        // while the panel exists.
        if (RewardedAdPanel* panel = self.get()) {
          panel->PayReward();
        } else if (PlayerPrefs::GetInt(PrefKeys::Btnindex) == 0) {
          // The free cash needs nothing of the panel's scene: pay it even if the scene changed.
          PlayerPrefs::SetInt(PrefKeys::Tcoins, PlayerPrefs::GetInt(PrefKeys::Tcoins) + kFreeCash);
        }
      },
      {}, false);
}

void RewardedAdPanel::PayReward() {
  switch (PlayerPrefs::GetInt(PrefKeys::Btnindex)) {
    case 0:
      PlayerPrefs::SetInt(PrefKeys::Tcoins, PlayerPrefs::GetInt(PrefKeys::Tcoins) + kFreeCash);
      break;
    case 1:
      ContinueFailedLevel();
      break;
    case 2:
      SkipLevel();
      break;
    // An index outside 0..2 pays nothing.
    default:
      break;
  }
}

void RewardedAdPanel::ContinueFailedLevel() {
  if (engine::GameObject* failed = levelFailedObj.get()) failed->setActive(false);
  // One saved value serves two steps: the banner is hidden only for 1 and 2, while the steering
  // method is applied for every value.
  const int controll = PlayerPrefs::GetInt(PrefKeys::Controll);
  if (controll == 1 || controll == 2)
    if (adMobManager* ads = adMobManager::myAdmobInstance.get()) ads->hideBannerView2();
  if (LevelManager* level = LevelManager::StaticInstance.get())
    if (engine::VehicleController* v = level->PlayerSrObj.get()) engine::applySteeringMethod(*v, controll);
  engine::AudioListener::setPause(false);
  engine::Time::setTimeScale(1);
  if (engine::GameObject* controls = controllObj.get()) controls->setActive(true);
  if (engine::Image* bar = progressBarImg.get()) {
    bar->setFillAmount(kContinueEnergyFill);
    bar->setColor({0, 1, 0, 1});
  }
  if (ParkingDestination* goal = parkDestObj.get()) {
    const int level = PlayerPrefs::GetInt(PrefKeys::LevelIDTIME);
    if (level <= 9) {
      goal->seconds -= 5;
    } else {
      goal->tcounter = 0;
      goal->seconds += 10;
    }
    // In time challenge the bar above is the goal's time bar, which the goal refills every
    // frame from its driving time: bring that in line with the clock, so the bar shows the
    // time the continue really left instead of staying empty.
    if (GameState::Mode() == PlayMode::TimeChallenge && goal->MaxTime > 0) {
      // The step above can push seconds outside 0..59, so the total is what counts: 1 minute 3
      // seconds in level 4 becomes 1 minute and -2 seconds, which leaves 58. With a MaxTime of 90
      // the driving time is then set to 32. A total below zero counts as no time left, and more
      // time left than MaxTime gives a driving time of 0.
      const float left = std::max(goal->minutes * 60 + goal->seconds, 0.0f);
      goal->ActiveTime = std::clamp(goal->MaxTime - left, 0.0f, goal->MaxTime);
    }
  }
}

void RewardedAdPanel::SkipLevel() {
  // Other modes unlock nothing here but still move on. The unlock runs first, so it uses the level
  // number saved before NextLev is called.
  const PlayMode mode = GameState::Mode();
  if (mode == PlayMode::Career || mode == PlayMode::TimeChallenge)
    GameState::Unlock(mode, PlayerPrefs::GetInt(GameState::LevelKey(mode)));
  if (LevelManager* level = LevelManager::StaticInstance.get()) level->NextLev();
}
