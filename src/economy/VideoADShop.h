#pragma once
// VideoADShop: the counting behind a shop that sells goods for watched videos.
//
// Each good has a key whose counter (an int in the preference store, absent = 0) counts the
// videos watched toward it. Every watched video pays the base award, except the one that
// completes the count: it pays the good's full award instead and the counter starts again at
// 0. The counter is saved at once (which also saves the coin change). WatchVideo() without a
// key pays the base award only and counts nothing.
//
// Nothing is paid or counted until the host reports the video watched (ADManager's
// Video_CallBack); then OnVideoRewardPaid() runs so a shop can refresh what it shows.
#include <string>

#include "economy/IVideoADShop.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class VideoADShop : public engine::Behaviour, public IVideoADShop {
  SPOTON_COMPONENT(VideoADShop, engine::Behaviour)

 public:
  void WatchVideo(const std::string& goods_key) override;
  void WatchVideo();
  int GetVideoWatched(const std::string& goods_key) override;

  int GetVideoNeed(const std::string& goods_key) override = 0;
  void GetBaseVideoAward() override = 0;
  void GetFullVideoAward(const std::string& goods_key) override = 0;

 protected:
  // Writes the counter and saves the store.
  void SetVideoWatched(const std::string& goods_key, int value) override;
  // After a watched video has been paid (and, for a good, counted and saved).
  virtual void OnVideoRewardPaid() {}
};
