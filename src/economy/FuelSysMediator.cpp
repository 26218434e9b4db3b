/*
 * Keeps the fuel tank, the number of refill videos watched and the start of the unlimited-fuel
 * window, all backed by PlayerPrefs. The tank lives in currentFuel and is loaded by SaveErased,
 * while the video count and the window's start are read from the prefs at each query. Consumption
 * and refills go through CurrentFuel(value), which saves the new level before telling the
 * subscribers. InfiFuel() is the question the other methods ask before charging or refusing, and
 * it updates the prefs as it answers. The refill panel is created here and redrawn after each
 * purchase.
 */
#include "economy/FuelSysMediator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "ads/ADManager.h"
#include "economy/FuelSysFillView.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/scheduler.h"
#include "platform/core/single_instance.h"
#include "platform/core/world_create.h"
#include "platform/prefs/player_prefs.h"
#include "platform/time/device_clock.h"
#include "state/PrefKeys.h"

engine::Handle<FuelSysMediator> FuelSysMediator::instance;

namespace {

engine::DateTime now() { return engine::DeviceClock::current().now(); }

// The stored start, or the largest date when it was never written or does not parse.
int64_t parseStartTicks(const std::string& text) {
  int64_t ticks = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, ticks);
  // The whole text has to be a number: "123abc" stops before the end and is rejected, as is a
  // value too large for 64 bits.
  if (ec == std::errc() && ptr == end && !text.empty()) return ticks;
  // Remembers the last bad text so that it is logged once; the open refill panel asks about the
  // window every second and would otherwise repeat the warning each time.
  static std::string lastReported;
  if (text != lastReported) {
    lastReported = text;
    engine::Log::warning("\"InfiFuelStartTime\" holds \"" + text +
                         "\", which is not a tick count; the unlimited-fuel window reads as never started");
  }
  return FuelSysMediator::kNeverStartedTicks;
}

}  // namespace

// ---- event -------------------------------------------------------------------------------------

int FuelSysMediator::FuelUpdateEvent::add(Callback cb) {
  // The entry is stored under the current token before the counter moves on, so the number
  // returned is the one remove() looks for.
  subscribers_.emplace_back(nextToken_, std::move(cb));
  return nextToken_++;
}

void FuelSysMediator::FuelUpdateEvent::remove(int token) {
  std::erase_if(subscribers_, [token](const auto& s) { return s.first == token; });
}

// Works on a copy of the list, so a subscriber removed during a round is still called in that
// round, and one added during it waits for the next.
void FuelSysMediator::FuelUpdateEvent::invoke(float current, float nextConsume, float max) const {
  const auto copy = subscribers_;  // a subscriber may unsubscribe while being called
  for (const auto& [token, cb] : copy) cb(current, nextConsume, max);
}

// ---- model -------------------------------------------------------------------------------------

void FuelSysMediator::reflect(engine::Reflector<FuelSysMediator>& r) {
  r.field("maxFuel", &FuelSysMediator::maxFuel)
      .field("currentFuel", &FuelSysMediator::currentFuel)
      .field("levelFuelCost", &FuelSysMediator::levelFuelCost)
      .field("unitFuelPrice", &FuelSysMediator::unitFuelPrice)
      .field("infiFuelVideoNeed", &FuelSysMediator::infiFuelVideoNeed)
      .field("infiFuelLastHour", [](const FuelSysMediator&) { return infiFuelLastHour; })
      .field("fillFuelPanelTemplate", &FuelSysMediator::fillFuelPanelTemplate)
      .field("view", &FuelSysMediator::view)
      .field("subscribers", [](const FuelSysMediator& m) { return m.OnFuelUpdate.size(); })
      .field("InfiFuelVideoCount", [](const FuelSysMediator& m) { return m.InfiFuelVideoCount(); })
      .field("InfiFuelStartTime", [](const FuelSysMediator& m) { return m.InfiFuelStartTime().ticks(); })
      .field("windowRunning", [](const FuelSysMediator& m) { return m.windowRunningNow(); })
      .field("FillFuelMoney", [](const FuelSysMediator& m) { return m.FillFuelMoney(); })
      .staticField("Instance", &instance)
      .handler("OpenFillFuelPanel", &FuelSysMediator::OpenFillFuelPanel)
      .handler("ReleaseView", &FuelSysMediator::ReleaseView)
      .handler("BuyFuel", &FuelSysMediator::BuyFuel)
      .handler("BuyFuelWithAD", &FuelSysMediator::BuyFuelWithAD)
      .handler("ConsumeFuel", &FuelSysMediator::ConsumeFuel)
      .handler("SaveErased", &FuelSysMediator::SaveErased);
}

void FuelSysMediator::onCreate() {
  // A component that fails to become the single instance stops here and does not load the save.
  if (!engine::claimSingleInstance(instance, *this)) return;
  SaveErased();
}

void FuelSysMediator::SaveErased() {
  // With nothing saved yet the tank starts full. The field is set directly, not through
  // CurrentFuel(value), so loading neither writes to the save nor calls the subscribers.
  currentFuel = PlayerPrefs::GetFloat(PrefKeys::FuelSave, maxFuel);
  // A damaged save must not reach the refill price, which turns the missing fuel into an int.
  if (!std::isfinite(currentFuel) || currentFuel < 0 || currentFuel > maxFuel) {
    // With a tank of 100, a stored 120 becomes 100 and -5 becomes 0. NaN and infinity give a full
    // tank; NaN needs the isfinite test because it would pass both range comparisons.
    const float stored = currentFuel;
    currentFuel = std::isfinite(stored) ? std::clamp(stored, 0.0f, maxFuel) : maxFuel;
    engine::Log::warning("saved \"FuelSave\" = " + std::to_string(stored) + " is outside 0.." + std::to_string(maxFuel) +
                         " (a damaged save?); using " + std::to_string(currentFuel));
  }
}

// Subscribers are called last, when both the field and the save already hold the new level.
// Clamping lets callers pass a plain sum or difference.
void FuelSysMediator::CurrentFuel(float value) {
  currentFuel = std::clamp(value, 0.0f, maxFuel);
  PlayerPrefs::SetFloat(PrefKeys::FuelSave, std::clamp(currentFuel, 0.0f, maxFuel));
  PlayerPrefs::Save();
  if (!OnFuelUpdate.empty()) OnFuelUpdate.invoke(currentFuel, levelFuelCost, maxFuel);
}

int FuelSysMediator::InfiFuelVideoCount() const { return PlayerPrefs::GetInt(PrefKeys::InfiFuelVideoCount, 0); }

void FuelSysMediator::InfiFuelVideoCount(int value) {
  // The limit also bounds what BuyFuelWithAD can reach: an infiFuelVideoNeed above
  // kVideoCountLimit would never be met.
  PlayerPrefs::SetInt(PrefKeys::InfiFuelVideoCount, std::clamp(value, 0, kVideoCountLimit));
  PlayerPrefs::Save();
}

engine::DateTime FuelSysMediator::InfiFuelStartTime() const {
  std::string text = PlayerPrefs::GetString(PrefKeys::InfiFuelStartTime, std::to_string(kNeverStartedTicks));
  return engine::DateTime::fromTicks(parseStartTicks(text));
}

void FuelSysMediator::InfiFuelStartTime(engine::DateTime value) {
  // Kept as decimal text, which preserves all 64 bits of the tick count; parseStartTicks reads it
  // back.
  PlayerPrefs::SetString(PrefKeys::InfiFuelStartTime, std::to_string(value.ticks()));
  PlayerPrefs::Save();
}

engine::DateTime FuelSysMediator::InfiFuelEndTime() const { return InfiFuelStartTime().addHours(infiFuelLastHour); }

// Only reads, so the reflected windowRunning field can be inspected without changing the save;
// InfiFuel() writes.
bool FuelSysMediator::windowRunningNow() const {
  engine::DateTime t = now();
  engine::DateTime start = InfiFuelStartTime();
  // The start belongs to the window and the end does not. The start is compared first, so for a
  // window never started, whose start is the largest date, the hours are not added to that date.
  return t >= start && t < start.addHours(infiFuelLastHour);
}

bool FuelSysMediator::InfiFuel() {
  if (windowRunningNow()) {
    PlayerPrefs::SetInt(PrefKeys::InfinityFuel, 1);
    PlayerPrefs::Save();
    return true;
  }
  // The count is not reset when the window starts; it stays full while the window runs and goes
  // back to zero at the first query after it, which opens a new round of videos.
  if (InfiFuelVideoCount() >= kVideoCountLimit) {
    PlayerPrefs::SetInt(PrefKeys::InfinityFuel, 0);
    PlayerPrefs::Save();
    InfiFuelVideoCount(0);
  }
  return false;
}

void FuelSysMediator::InfiFuel(bool value) {
  // The stored start is what makes the window run: windowRunningNow() looks at it alone and not at
  // the InfinityFuel flag.
  if (value) InfiFuelStartTime(now());
  PlayerPrefs::SetInt(PrefKeys::InfinityFuel, value ? 1 : 0);
  PlayerPrefs::Save();
}

// Turns negative once the window has ended, so ask InfiFuel() first, as the refill panel does.
int64_t FuelSysMediator::RemainInfiFuel() const { return InfiFuelEndTime().ticksSince(now()); }

double FuelSysMediator::RemainInfiFuelSeconds() const {
  return static_cast<double>(RemainInfiFuel()) / static_cast<double>(engine::DateTime::kTicksPerSecond);
}

std::string FuelSysMediator::RemainInfiFuelStr() const { return FormatFuelSpan(RemainInfiFuel()); }

bool FuelSysMediator::CanAddFuel() { return !InfiFuel() && currentFuel < maxFuel; }

// The cast drops the fraction: at a unit price of 10 with 7.25 missing, 72.5 becomes 72.
int FuelSysMediator::FillFuelMoney() const { return static_cast<int>(unitFuelPrice * (maxFuel - currentFuel)); }

// Fuel exactly equal to the cost is enough. The window is queried only when the tank falls short.
bool FuelSysMediator::IsEnoughForNextTask() { return currentFuel - levelFuelCost >= 0 || InfiFuel(); }

// The last start may cost more than is left: 3 minus 5 is clamped to 0 by CurrentFuel(value).
// During the window nothing is saved or announced.
void FuelSysMediator::ConsumeFuel() {
  if (!InfiFuel()) CurrentFuel(currentFuel - levelFuelCost);
}

void FuelSysMediator::ChargeEngineStart(int mode) {
  if (!EngineStartCostsFuel(mode)) return;
  // A run that writes nothing to the save (a level from a code, the daily level) costs nothing
  // either: charged in memory only, the fuel shown would part from the fuel saved.
  if (PlayerPrefs::InScratch()) return;
  if (FuelSysMediator* fuel = Instance()) fuel->ConsumeFuel();
}

void FuelSysMediator::OpenFillFuelPanel() {
  const std::string title = (currentFuel - levelFuelCost >= 0 || InfiFuel()) ? "补充燃油" : "燃油不足";
  engine::GameObject* panel = engine::instantiate(fillFuelPanelTemplate);
  if (!panel) return;  // the engine has logged the missing template
  FuelSysFillView* fill = panel->getComponentInChildren<FuelSysFillView>(true);
  if (!fill) {
    engine::Log::error("the refill panel template \"" + fillFuelPanelTemplate + "\" holds no FuelSysFillView");
    // Without its view the panel could not be closed through ReleaseView, so it is removed at
    // once.
    engine::destroy(*panel);
    return;
  }
  view = fill;
  fill->Init(title, *this);
}

void FuelSysMediator::ReleaseView() {
  if (FuelSysFillView* v = view.get()) engine::destroy(v->gameObject());
}

void FuelSysMediator::RefreshView() {
  if (FuelSysFillView* v = view.get()) v->OnUpdateView();
}

void FuelSysMediator::BuyFuel() {
  CurrentFuel(maxFuel);
  RefreshView();
}

void FuelSysMediator::BuyFuelWithAD() {
  // The callback may run after this component is gone, so it holds a handle and checks it rather
  // than capturing the raw pointer.
  engine::Handle<FuelSysMediator> self(this);
  ADManager::ShowAD(
      ADName::BuyFuelVideo,
      [self] {
        FuelSysMediator* m = self.get();
        if (!m) return;
        m->InfiFuelVideoCount(m->InfiFuelVideoCount() + 1);
        m->CurrentFuel(m->maxFuel);
        // Read after the increment: with a need of 3, a count of 2 becomes 3 and starts the
        // window. The redraw follows, so the panel already shows the window running.
        if (m->InfiFuelVideoCount() >= m->infiFuelVideoNeed) m->InfiFuel(true);
        m->RefreshView();
      },
      {}, false);
}

// Hours are not wrapped and nothing is padded: 3909 seconds give 1 hour, 65 % 60 = 5 minutes and
// 3909 % 60 = 9 seconds, shown as "1:5:9".
std::string FormatFuelSpan(int64_t ticks) {
  const int64_t hours = ticks / engine::DateTime::kTicksPerHour;
  const int64_t minutes = ticks / engine::DateTime::kTicksPerMinute % 60;
  const int64_t seconds = ticks / engine::DateTime::kTicksPerSecond % 60;
  return std::to_string(hours) + ":" + std::to_string(minutes) + ":" + std::to_string(seconds);
}
