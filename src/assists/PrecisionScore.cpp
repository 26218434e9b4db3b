/*
 * Rates the parked vehicle once for each opening of the complete panel. onUpdate watches the panel
 * and calls rate, which measures the offset and angle to the active bay, turns them into a score
 * and compares it with the stored best.
 */
#include "assists/PrecisionScore.h"

#include <algorithm>
#include <cmath>

#include "assists/AssistSettings.h"
#include "assists/BayLocator.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/GameFormat.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

using namespace engine;

void PrecisionScore::reflect(Reflector<PrecisionScore>& r) {
  r.field("rated", &PrecisionScore::rated)
      .field("centreCm", &PrecisionScore::centreCm)
      .field("headingErrorDeg", &PrecisionScore::headingErrorDeg)
      .field("score", &PrecisionScore::lastScore)
      .field("best", &PrecisionScore::bestScore);
}

// Example: 62.5 cm earns half of the centre's 60 and 1 degree all of the heading's 40, so the
// score is 70. A value that is not finite earns nothing.
int PrecisionScore::score(float cm, float deg) {
  auto part = [](float v, float full, float zero) {
    if (!std::isfinite(v)) return 0.0f;
    return std::clamp((zero - std::abs(v)) / (zero - full), 0.0f, 1.0f);
  };
  const float s = 100 * (kCentreWeight * part(cm, kFullCm, kZeroCm) + (1 - kCentreWeight) * part(deg, kFullDeg, kZeroDeg));
  return static_cast<int>(std::lround(s));
}

// The remainder by 180 makes both ways along the bay equal, and the fold at 90 takes the shorter
// turn: 350 against 10 leaves 160, so 20.
float PrecisionScore::headingError(float a, float b) {
  float d = std::fmod(std::abs(a - b), 180.0f);
  if (!std::isfinite(d)) return 90;
  return d > 90 ? 180 - d : d;
}

// Stored bests are found only by this exact text, so changing it loses them.
std::string PrecisionScore::bestKey(int mode, int level, int vehicle) {
  return "PrecisionBest_" + std::to_string(mode) + "_" + std::to_string(level) + "_" + std::to_string(vehicle);
}

void PrecisionScore::onStart() {
  switchOn_ = AssistSettings::on(AssistSettings::Switch::Precision);
  if (Text* t = line.get()) t->gameObject().setActive(false);
}

void PrecisionScore::onUpdate() {
  GameObject* panel = completePanel.get();
  if (!panel) return;
  if (!panel->activeInHierarchy()) {
    rated = false;
    return;
  }
  // rate leaves `rated` false when the bay or vehicle is not found, so it is tried again next
  // frame.
  if (!rated && switchOn_) rate();
}

void PrecisionScore::rate() {
  const VehicleController* v = world::findObjectOfType<VehicleController>();
  BayPlace bay = findActiveBay();
  if (!bay.found || !v) return;
  // Height is left out of the distance: only x and z count.
  const Vec3 gap = bay.centreWorld - v->transform().position();
  centreCm = std::sqrt(gap.x * gap.x + gap.z * gap.z) * 100;
  headingErrorDeg = headingError(v->transform().eulerAngles().y, bay.headingDeg);
  lastScore = score(centreCm, headingErrorDeg);
  rated = true;

  const int mode = PlayerPrefs::GetInt(PrefKeys::Mode);
  const int level = mode == 2 ? PlayerPrefs::GetInt(PrefKeys::LevelIDTIME) : mode == 1 ? PlayerPrefs::GetInt(PrefKeys::LevelID) : -1;
  const std::string key = bestKey(mode, level, PlayerPrefs::GetInt(PrefKeys::CarID));
  bestScore = std::max(PlayerPrefs::GetInt(key, 0), lastScore);
  // With keepBest off, the line may show a new best that is not stored.
  if (keepBest && bestScore > PlayerPrefs::GetInt(key, 0)) PlayerPrefs::SetInt(key, bestScore);

  if (Text* t = line.get()) {
    t->setText("精准度 " + GameFormat::Int(lastScore) + "   " + GameFormat::Int(std::lround(centreCm)) + " 厘米  " +
               GameFormat::Int(std::lround(headingErrorDeg)) + "°   最佳 " + GameFormat::Int(bestScore));
    t->gameObject().setActive(true);
  }
}
