#include "platform/host/desktop_host.h"

#include <algorithm>
#include <array>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace engine {
namespace {

// Placements whose reward the game waits for; the others are plain interstitials.
constexpr std::array<std::string_view, 3> kRewardedPlacements = {"GainShopAwardVideo", "FreeModeVideo", "BuyFuelVideo"};
constexpr std::array<std::string_view, 10> kInterstitialPlacements = {
    "LevelSelectAD", "GarageAD", "ShopPageAD", "BackToMainAD", "OptionAD",
    "InfoAD",        "CrashAD",  "EnterLevelAD", "LaunchAD",   "AutoAD"};
constexpr std::array<std::string_view, 4> kPages = {"UserAgree", "Policy", "MoreGame", "CleanPackageData"};

template <size_t N>
bool among(const std::array<std::string_view, N>& list, std::string_view s) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

bool DesktopHost::call(const HostCall& c) {
  const std::string& m = c.method;
  if (among(kRewardedPlacements, m)) {
    Log::info("desktop host: rewarded advert " + m + " counted as watched");
    pending_.push_back({"ADManager", "Video_CallBack", ""});
    pending_.push_back({"ADManager", "VideoClose_CallBack", ""});
    return true;
  }
  if (among(kInterstitialPlacements, m) || m == "ShowInterstitial") {
    Log::info("desktop host: advert " + m + " closed");
    pending_.push_back({"ADManager", "VideoClose_CallBack", ""});
    return true;
  }
  if (m == "SetUserAgree" || m == "SetPolicy" || m == "SetEmail" || m == "SetMoreGame" || m == "SetZhuxiao") {
    // The desktop build has none of these pages to offer: "-1" hides the bridge's object.
    if (c.args.size() >= 2) pending_.push_back({c.args[0], c.args[1], "-1"});
    return true;
  }
  if (among(kPages, m)) {
    Log::info("desktop host: the page for " + m + " is not available on desktop");
    return true;
  }
  return false;
}

void DesktopHost::beginFrame() {
  auto replies = std::move(pending_);
  pending_.clear();
  for (auto& r : replies) engine_.queueMessage(r.object, r.method, r.arg);
}

}  // namespace engine
