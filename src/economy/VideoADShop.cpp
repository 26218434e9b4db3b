/*
 * Asks ADManager for the shop reward video and pays inside the callback handed over with the
 * request. The subclass supplies the awards and the needed count, while this code keeps the
 * counter in the preferences. The shop can be gone when the callback runs, so it holds a handle
 * and checks it first.
 */
#include "economy/VideoADShop.h"

#include "ads/ADManager.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/prefs/player_prefs.h"

void VideoADShop::reflect(engine::Reflector<VideoADShop>&) {}

void VideoADShop::WatchVideo(const std::string& goods_key) {
  engine::Handle<VideoADShop> self(this);
  ADManager::ShowAD(
      ADName::GainShopAwardVideo,
      [self, goods_key] {
        VideoADShop* shop = self.get();
        if (!shop) {
          engine::Log::warning("a shop video for \"" + goods_key + "\" was watched after the shop closed; nothing is paid");
          return;
        }
        // With a need of 3, a stored 1 becomes 2 and pays the base award; a stored 2 becomes 3,
        // pays the full award and stores 0.
        int count = shop->GetVideoWatched(goods_key) + 1;
        if (count < shop->GetVideoNeed(goods_key)) {
          shop->GetBaseVideoAward();
        } else {
          shop->GetFullVideoAward(goods_key);
          count = 0;
        }
        shop->SetVideoWatched(goods_key, count);
        // Runs last so that a refresh reads the new counter.
        shop->OnVideoRewardPaid();
      },
      {}, false);
}

void VideoADShop::WatchVideo() {
  engine::Handle<VideoADShop> self(this);
  ADManager::ShowAD(
      ADName::GainShopAwardVideo,
      [self] {
        VideoADShop* shop = self.get();
        if (!shop) {
          engine::Log::warning("a shop video was watched after the shop closed; nothing is paid");
          return;
        }
        shop->GetBaseVideoAward();
        shop->OnVideoRewardPaid();
      },
      {}, false);
}

int VideoADShop::GetVideoWatched(const std::string& goods_key) { return PlayerPrefs::GetInt(goods_key, 0); }

void VideoADShop::SetVideoWatched(const std::string& goods_key, int value) {
  PlayerPrefs::SetInt(goods_key, value);
  PlayerPrefs::Save();
}
