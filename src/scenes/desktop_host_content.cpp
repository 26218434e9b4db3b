/*
 * Fills one DesktopHostSetup value from compile-time constants, the menu's garage data, page files
 * and the configuration, then passes it to the desktop host. configureDesktopHost() is a thin step
 * over desktopHostSetup(), which does the work in a single pass. Prices, garage entries and the
 * level count are read from the game's own definitions, so the adverts follow them. Numeric
 * settings are range-checked, and a rejected one is logged and not applied. Building the setup
 * also sets the engine's safe-area insets, so it is more than a pure conversion.
 */
#include "scenes/desktop_host_content.h"

#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "ads/ADName.h"
#include "ads/InterstitialCache.h"
#include "ads/adMobManager.h"
#include "menu/GameManager.h"
#include "platform/config/config.h"
#include "platform/core/asset_paths.h"
#include "platform/core/log.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"
#include "scenes/menu_content.h"

namespace {

// A page text of assets/pages/; a missing file is logged and the page says so.
std::string pageText(const char* fileName) {
  // The first candidate that opens wins and later ones are not tried. An empty file counts as
  // found, so it gives an empty page without the error below.
  for (const auto& path : engine::assetCandidates(std::string("pages/") + fileName)) {
    std::ifstream in(path);
    if (!in) continue;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  engine::Log::error(std::string("pages/") + fileName + " was not found in the content folders; the page shows nothing");
  return {};
}

std::string coins(int amount) { return std::to_string(amount) + " 金币"; }

}  // namespace

std::string vehicleDisplayName(const std::string& name) {
  // Built once, on the first call. Keys must match exactly: "sports car" is translated, while
  // "Sports Car" comes back as it went in.
  static const std::map<std::string, std::string, std::less<>> names = {
      {"car", "轿车"}, {"bus", "大巴"}, {"truck", "卡车"}, {"suv", "越野车"}, {"van", "面包车"}, {"sports car", "跑车"}};
  auto it = names.find(name);
  return it == names.end() ? name : it->second;
}

engine::DesktopHostSetup desktopHostSetup(const engine::Config& config) {
  engine::DesktopHostSetup s;
  // The placements whose reward the game waits for are the videos; every other one is an
  // interstitial, as is the second network's interstitial.
  for (ADName n : {ADName::GainShopAwardVideo, ADName::FreeModeVideo, ADName::BuyFuelVideo})
    s.rewardedPlacements.emplace_back(ADNameText(n));
  // Relies on the order of ADName: everything from LevelSelectAD up to kADNameCount lands here, so
  // a rewarded name added in that range would be listed as an interstitial too.
  for (int i = static_cast<int>(ADName::LevelSelectAD); i < kADNameCount; ++i)
    s.interstitialPlacements.emplace_back(ADNameText(static_cast<ADName>(i)));
  s.interstitialPlacements.emplace_back(InterstitialCache::kHostMethod);
  s.bannerShowMethods.emplace_back(adMobManager::kShowBannerMethod);
  s.bannerHideMethods.emplace_back(adMobManager::kHideBannerMethod);

  s.brand = "精准泊车 Spot On Parking";
  const int levels = LevelContent::kLevelCount;
  const engine::Color blue{0.35f, 0.60f, 1.0f, 1}, orange{1.0f, 0.70f, 0.25f, 1}, green{0.40f, 0.85f, 0.50f, 1};
  s.adverts.push_back({"驾驶大巴，挑战窄路倒车", "大巴售价 " + coins(GameManager::kBusPrice) + "，在车辆选择页解锁", "bus", orange});
  s.adverts.push_back({"卡车入库，一寸不差", "卡车售价 " + coins(GameManager::kTruckPrice) + "，车身更长，转弯更难", "truck", green});
  // One advert per garage entry, its accent lightened by 0.2 a channel: 0.5 becomes 0.7.
  for (const GarageEntry& g : menuContent().garage)
    s.adverts.push_back({"车库新车：" + vehicleDisplayName(g.name), "只需 " + coins(g.price) + "，在车库中挑选你的座驾", g.icon,
                         {g.color.r + 0.2f, g.color.g + 0.2f, g.color.b + 0.2f, 1}});
  s.adverts.push_back({"生涯模式 " + std::to_string(levels) + " 关等你挑战", "停得越快，星星越多，金币越多", "trophy", orange});
  s.adverts.push_back({"限时挑战：和时间赛跑", "在限定时间内停进车位，看看你能闯到第几关", "clock", blue});
  s.adverts.push_back({"小技巧：慢一点更准", "倒车时先看后视镜和倒车线，轻点油门，随时刹车", "car", blue});

  s.agreementText = pageText("user_agreement.txt");
  s.policyText = pageText("privacy_policy.txt");
  s.moreGames = {
      {"生涯模式", std::to_string(levels) + " 个关卡，从空旷停车场到狭窄车位，每关按用时评一到三星：一分钟内三星，一分半内两星，两分钟内一星。", "trophy"},
      {"限时挑战", "同样的关卡，更紧的时间：在倒计时结束前停进车位。", "clock"},
      {"自由驾驶", "白天、夜晚和冬季三种天气，没有时间限制，随意练车。", "car"},
      {"车库", "越野车、面包车、跑车等多款车辆，用金币解锁。", "bus"},
  };

  const std::string mailbox = config.getString("host.support_mailbox", "kefu");
  // Without an '@', find() gives npos and substr() keeps the whole text; "help@host" becomes
  // "help".
  s.supportMailbox = mailbox.substr(0, mailbox.find('@'));
  const int seconds = config.getInt("host.rewarded_seconds", 15);
  if (seconds >= 1 && seconds <= 120) {
    s.rewardedSeconds = static_cast<float>(seconds);
  } else {
    engine::Log::error("host.rewarded_seconds = " + std::to_string(seconds) + " is outside 1..120; using 15");
  }
  // Must follow the rewardedSeconds check, since it caps the skip delay at the final length: a 5
  // second video can never have a skip delay above 5.
  s.skipAfterSeconds = std::min(s.skipAfterSeconds, s.rewardedSeconds);
  const int inset = config.getInt("ui.safe_area_inset", 0);
  if (inset >= 0 && inset <= 200) {
    // Takes effect at once through the engine, not through the returned setup.
    engine::setSafeAreaInsets({static_cast<float>(inset), 0, static_cast<float>(inset), 0});
  } else {
    engine::Log::error("ui.safe_area_inset = " + std::to_string(inset) + " is outside 0..200; using 0");
  }
  const int gap = config.getInt("host.interstitial_gap_seconds", 60);
  // Zero is accepted here, unlike the video length, which must be at least 1.
  if (gap >= 0 && gap <= 600) {
    s.interstitialGapSeconds = static_cast<float>(gap);
  } else {
    engine::Log::error("host.interstitial_gap_seconds = " + std::to_string(gap) + " is outside 0..600; using 60");
  }
  return s;
}

void configureDesktopHost(const engine::Config& config) { engine::DesktopHost::configure(desktopHostSetup(config)); }
