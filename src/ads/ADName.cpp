/*
 * Converts placements to text and back through one table indexed by the enumerator's value, so the
 * table's order must follow the enumeration.
 */
#include "ads/ADName.h"

namespace {

constexpr std::string_view kNames[kADNameCount] = {
    "None",    "GainShopAwardVideo", "FreeModeVideo", "BuyFuelVideo", "LevelSelectAD",
    "GarageAD", "ShopPageAD",        "BackToMainAD",  "OptionAD",     "InfoAD",
    "CrashAD", "EnterLevelAD",       "LaunchAD",      "AutoAD",
};

}  // namespace

std::string_view ADNameText(ADName name) {
  const int i = static_cast<int>(name);
  // Values such as -1 or 14 would index outside the table.
  return i >= 0 && i < kADNameCount ? kNames[i] : std::string_view();
}

std::optional<ADName> ADNameFromText(std::string_view text) {
  for (int i = 0; i < kADNameCount; ++i)
    if (kNames[i] == text) return static_cast<ADName>(i);
  return std::nullopt;
}
