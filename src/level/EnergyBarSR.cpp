/*
 * Keeps the vehicle's energy as the fill of a bar, lowers it on collisions in career mode and ends
 * the run when it is empty. onCollisionEnter drains the bar, updates its label and colour and
 * calls LevFailedShow, which stores the repair charge for the present fill and, at zero, starts
 * showCrashes. The fill itself is the only record of the energy, so the charge, the colour and the
 * touches left are worked out from it.
 */
#include "level/EnergyBarSR.h"

#include "level/CollisionItem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ads/ADManager.h"
#include "level/FailReason.h"
#include "level/LevelManager.h"
#include "level/ParkingDestination.h"
#include "localization/ChineseLocalization.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/reflect_json.h"
#include "platform/engine.h"
#include "platform/physics/collision.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/GameFormat.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

void EnergyBarSR::reflect(engine::Reflector<EnergyBarSR>& r) {
  r.field("progressBarImg", &EnergyBarSR::progressBarImg)
      .field("CanCollid", &EnergyBarSR::CanCollid)
      .field("plarerCar", &EnergyBarSR::plarerCar)
      .field("fill", [](const EnergyBarSR& e) { return engine::toJson(e.fill()); })
      .handler("LevFailedShow", &EnergyBarSR::LevFailedShow);
}

// Vehicles 0 and 1 last four touches from a full bar. An index without a case drains nothing, so
// its bar stays as it is and its label shows no number.
float EnergyBarSR::Drain(int vehicleIndex) {
  switch (vehicleIndex) {
    case 0:
    case 1: return 0.25f;
    case 2: return 0.1666f;
    default: return 0;
  }
}

// The small amount taken off before rounding up absorbs float error, so a car at half gives 2 and
// not 3. It is less than the truck's sliver: 0.0004 / 0.1666 is about 0.0024, which still rounds
// up to 1.
int EnergyBarSR::TouchesLeft(float fill, int vehicleIndex) {
  const float drain = Drain(vehicleIndex);
  if (drain <= 0 || fill <= 0) return 0;
  // The truck's six steps leave a sliver (0.0004) that the seventh takes: a touch still left.
  return static_cast<int>(std::ceil(fill / drain - 1e-3f));
}

std::string EnergyBarSR::EnergyLabel(float fill, int vehicleIndex) {
  const std::string name = ChineseLocalization::Translate("ENERGY");
  if (Drain(vehicleIndex) <= 0) return name;
  return name + " ×" + std::to_string(TouchesLeft(fill, vehicleIndex));
}

// Level index 7 with a fill of 0.5 reads row 7 / 5 = 1, second column: 800. Six rows of five
// levels cover indexes 0 to 29, so raising kLevelCount past 30 needs more rows.
std::optional<int> EnergyBarSR::DamageCharge(int levelIndex, float fill) {
  // Rows by level band, columns by the fill: >= 0.75, >= 0.5, >= 0.25, below.
  static constexpr std::array<std::array<int, 4>, 6> kTable{{
      {200, 400, 600, 800},
      {400, 800, 1000, 2000},
      {800, 1000, 3000, 3000},
      {1000, 3000, 5000, 6000},
      {3000, 6000, 9000, 12000},
      {6000, 12000, 20000, 20000},
  }};
  if (levelIndex < 0 || levelIndex >= GameState::kLevelCount) return std::nullopt;
  const auto& row = kTable[levelIndex / 5];
  if (fill >= 0.75f) return row[0];
  if (fill >= 0.5f) return row[1];
  if (fill >= 0.25f) return row[2];
  return row[3];
}

// With no bar the energy reads as full, which gives the lowest charge and starts no crash.
float EnergyBarSR::fill() const {
  engine::Image* bar = progressBarImg.get();
  return bar ? bar->fillAmount() : 1.0f;
}

void EnergyBarSR::onStart() {
  plarerCar = engine::world::findObjectOfType<engine::VehicleController>();
  if (engine::Image* bar = progressBarImg.get()) bar->setColor(ParkingDestination::kGreen);
}

void EnergyBarSR::onCollisionEnter(const engine::Collision& collision) {
  // Any body counts, once per contact: leaning on an obstacle is not a new hit.
  if (const auto* item = collision.gameObject().getComponent<CollisionItem>(); item && item->continuesContact()) return;
  LevelManager* lm = LevelManager::StaticInstance.get();
  engine::Image* bar = progressBarImg.get();
  // Before the engine is started, in other modes and during the cool-down a touch costs nothing.
  if (bar && !CanCollid && lm && lm->isReadytoGo && GameState::Mode() == PlayMode::Career) {
    if (bar->fillAmount() > 0) {
      engine::Log::info("name::" + gameObject().name());
      // The clamp matters on the truck's last touch, where 0.0004 - 0.1666 would fall below zero.
      bar->setFillAmount(std::clamp(bar->fillAmount() - Drain(PlayerPrefs::GetInt(PrefKeys::CarID)), 0.0f, 1.0f));
      CanCollid = true;
      const float now = bar->fillAmount();
      // The label beside the bar counts the touches left, so the bar reads as plainly as the
      // obstacles' collision counter, and it is the bar that ends the run first.
      if (engine::Text* t = lm->energytext.get()) t->setText(EnergyLabel(now, PlayerPrefs::GetInt(PrefKeys::CarID)));
      // A car turns yellow at its second touch (0.5) and red at its third (0.25). The truck is at
      // 0.5002 after three, so it turns yellow at its fourth touch and red at its fifth.
      if (now > 0.25f && now <= 0.5f) bar->setColor(ParkingDestination::kYellow);
      else if (now <= 0.25f) bar->setColor(ParkingDestination::kRed);
      startRoutine(CanCollids());
    }
    // An empty bar runs the damage step twice, and each run starts a crash routine.
    if (bar->fillAmount() <= 0) LevFailedShow();
    LevFailedShow();
  }
  engine::VehicleController* v = plarerCar.get();
  engine::Log::info("speed :" + GameFormat::FloatText(v ? v->speedKmh() : 0.0f));
}

// The charge replaces the stored one and is not added to it, so repeated calls with the same fill
// store the same amount. A level index outside the table leaves the old value.
void EnergyBarSR::LevFailedShow() {
  const PlayMode mode = GameState::Mode();
  const float f = fill();
  if (mode == PlayMode::Career || mode == PlayMode::TimeChallenge) {
    if (auto charge = DamageCharge(GameState::LevelIndex(mode), f)) PlayerPrefs::SetInt(PrefKeys::Damage, *charge);
  }
  if (mode == PlayMode::Career && f < 0.25f) engine::Log::info("less than .25 >" + GameFormat::FloatText(f));
  if (f <= 0) startRoutine(showCrashes());
}

engine::Routine EnergyBarSR::CanCollids() {
  co_await engine::seconds(3);
  CanCollid = false;
}

// The two-second wait comes first, so the player sees the last impact before the panel opens. The
// level manager is looked up after the wait, and its panel and controls are skipped if it has
// gone.
engine::Routine EnergyBarSR::showCrashes() {
  co_await engine::seconds(2);
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (lm)
    FailReason::Show(lm->levFailedObj.get(), FailCause::VehicleDamaged);
  ADManager::ShowAD(ADName::CrashAD, {}, {}, false);
  if (lm)
    if (engine::GameObject* controls = lm->Controller.get()) controls->setActive(false);
  // Stops game time and sound behind the failed panel; whatever leaves this state has to restore
  // both.
  engine::Time::setTimeScale(0);
  engine::AudioListener::setPause(true);
  PlayerPrefs::SetInt(PrefKeys::Energy, 0);
  if (lm)
    if (engine::VehicleController* v = lm->PlayerSrObj.get()) v->steeringWheelControl = false;
}
