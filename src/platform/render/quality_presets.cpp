/*
 * Turns a quality level into renderer settings through one constant table, whose row order is the
 * level number.
 */
#include "platform/render/quality_presets.h"

#include <algorithm>

namespace engine {

const QualityPreset& qualityPreset(int level) {
  static constexpr QualityPreset kPresets[kQualityLevelCount] = {
      {"Very Low", 0, 1, 0, 0, true},          {"Low", 0, 1, 0, 0, true},
      {"Medium", 1024, 4, 45, 0, true},        {"High", 1024, 8, 60, 2, false},
      {"Very High", 1536, 16, 80, 4, false},   {"Ultra", 2048, 16, 100, 4, false},
  };
  // Clamping keeps the index inside the table: -1 gives Very Low, 9 gives Ultra.
  return kPresets[std::clamp(level, 0, kQualityLevelCount - 1)];
}

}  // namespace engine
