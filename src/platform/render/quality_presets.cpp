#include "platform/render/quality_presets.h"

#include <algorithm>

namespace engine {

const QualityPreset& qualityPreset(int level) {
  static constexpr QualityPreset kPresets[kQualityLevelCount] = {
      {"Very Low", 0, 1, 0, 0},      {"Low", 0, 1, 0, 0},          {"Medium", 1024, 1, 45, 0},
      {"High", 2048, 4, 60, 2},      {"Very High", 2048, 9, 80, 4}, {"Ultra", 4096, 9, 100, 4},
  };
  return kPresets[std::clamp(level, 0, kQualityLevelCount - 1)];
}

}  // namespace engine
