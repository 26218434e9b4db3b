#pragma once
// Advert placements. The enumerator's text is the name of the host activity's method that
// shows the placement, sent unchanged (ADNameText), so renaming one breaks the host.
#include <cstdint>
#include <optional>
#include <string_view>

enum class ADName : int32_t {
  None = 0,
  GainShopAwardVideo = 1,
  FreeModeVideo = 2,
  BuyFuelVideo = 3,
  LevelSelectAD = 4,
  GarageAD = 5,
  ShopPageAD = 6,
  BackToMainAD = 7,
  OptionAD = 8,
  InfoAD = 9,
  CrashAD = 10,
  EnterLevelAD = 11,
  LaunchAD = 12,
  AutoAD = 13,
};

inline constexpr int kADNameCount = 14;

// "None", "GainShopAwardVideo", ...; "" for a value outside the enumeration (no host method
// has that name).
std::string_view ADNameText(ADName name);
// The placement of that enumerator text, for scene data and the automation interface.
std::optional<ADName> ADNameFromText(std::string_view text);
