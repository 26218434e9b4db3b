#pragma once
// The operations of a shop that pays for watched videos, in the order the shop declares them.
#include <string>

class IVideoADShop {
 public:
  virtual ~IVideoADShop() = default;
  virtual int GetVideoWatched(const std::string& goods_key) = 0;
  virtual void SetVideoWatched(const std::string& goods_key, int value) = 0;
  virtual void WatchVideo(const std::string& goods_key) = 0;
  virtual int GetVideoNeed(const std::string& goods_key) = 0;
  virtual void GetBaseVideoAward() = 0;
  virtual void GetFullVideoAward(const std::string& goods_key) = 0;
};
