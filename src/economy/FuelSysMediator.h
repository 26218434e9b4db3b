#pragma once
// FuelSysMediator: the player's fuel. How much there is, what a level costs, the price of a
// refill, and the 24 hours of unlimited fuel that watched refill videos grant.
//
// One model lives from its first scene to the end of the run (kept across scene loads); a
// second one that a later scene brings along destroys its own object on creation. Gauges and
// the refill panel (FuelSysMetorView, FuelSysFillView) read it, subscribe to OnFuelUpdate and
// call its refill operations.
//
// Saved state, each write followed at once by PlayerPrefs::Save():
//   "FuelSave"            float, fuel within 0..maxFuel (absent: a full tank)
//   "InfiFuelVideoCount"  int, refill videos counted, within 0..5 (the 5 is a limit of its own)
//   "InfinityFuel"        int, 1 while the window runs (written, never read back)
//   "InfiFuelStartTime"   string, window start as decimal 100-ns ticks of local time since
//                         0001-01-01; absent means never started (the largest date)
// Time is the device clock's local time (DeviceClock), so tests and automation can move it.
//
// A damaged save: a start time that is not a decimal 64-bit integer reads as "never started"
// (logged once per distinct text) instead of failing; the next window overwrites it.
//
// Warts kept on purpose: reading InfiFuel inside a running window writes "InfinityFuel" = 1 and
// saves (the views read it once a second); and a window that ends with the count below 5 is
// restarted by the next single counted video, until one ends at 5.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/time/date_time.h"

class FuelSysFillView;

class FuelSysMediator : public engine::Behaviour {
  SPOTON_COMPONENT(FuelSysMediator, engine::Behaviour)

 public:
  // The fuel change event: (current fuel, next consumption, maximum fuel). Subscribers are
  // called in the order they were added.
  class FuelUpdateEvent {
   public:
    using Callback = std::function<void(float currentFuel, float nextConsume, float maxFuel)>;
    // Returns the token that removes the subscriber again.
    int add(Callback cb);
    void remove(int token);
    bool empty() const { return subscribers_.empty(); }
    size_t size() const { return subscribers_.size(); }
    void invoke(float currentFuel, float nextConsume, float maxFuel) const;

   private:
    std::vector<std::pair<int, Callback>> subscribers_;
    int nextToken_ = 1;
  };

  static constexpr int kVideoCountLimit = 5;
  static constexpr int64_t kNeverStartedTicks = engine::DateTime::kMaxTicks;  // 9999-12-31 23:59:59.9999999

  // ---- scene settings ----------------------------------------------------------------------
  float maxFuel = 100;
  float currentFuel = 100;
  float levelFuelCost = 25;
  float unitFuelPrice = 5;
  int infiFuelVideoNeed = 2;
  static constexpr int infiFuelLastHour = 24;
  // Object template of the refill panel, instantiated by OpenFillFuelPanel.
  std::string fillFuelPanelTemplate = "FuelFillPanel";

  engine::Handle<FuelSysFillView> view;  // the panel opened last
  FuelUpdateEvent OnFuelUpdate;

  // The one live model (set only by the model itself).
  static FuelSysMediator* Instance() { return instance.get(); }

  float MaxFuel() const { return maxFuel; }
  float LevelFuelCost() const { return levelFuelCost; }
  float UnitFuelPrice() const { return unitFuelPrice; }
  int InfiFuelVideoNeed() const { return infiFuelVideoNeed; }
  float InfiFuelLastHour() const { return static_cast<float>(infiFuelLastHour); }

  float CurrentFuel() const { return currentFuel; }
  // Clamped to 0..maxFuel, saved, then OnFuelUpdate(currentFuel, levelFuelCost, maxFuel).
  void CurrentFuel(float value);

  int InfiFuelVideoCount() const;
  // Is the unlimited window running? Reading can write keys (see the class comment).
  bool InfiFuel();
  engine::DateTime InfiFuelStartTime() const;
  engine::DateTime InfiFuelEndTime() const;
  // End minus now, in 100-ns ticks (negative once the window has ended).
  int64_t RemainInfiFuel() const;
  double RemainInfiFuelSeconds() const;
  // "H:M:S" of the remaining span, whole hours (days included), no leading zeros: 23:5:9.
  std::string RemainInfiFuelStr() const;
  bool CanAddFuel();
  // Coins for a full refill: unitFuelPrice * (maxFuel - currentFuel), truncated.
  int FillFuelMoney() const;
  bool IsEnoughForNextTask();

  // ---- operations (also button handlers) -----------------------------------------------------
  void OpenFillFuelPanel();
  void ReleaseView();
  // Fills the tank; the coin balance is not touched (the panel only shows the price).
  void BuyFuel();
  // Requests the BuyFuelVideo advert; a watched video counts toward the window and fills up.
  void BuyFuelWithAD();
  // One level's fuel, unless the window runs.
  void ConsumeFuel();
  // Reads the stored fuel (on creation, and again once the save has been deleted: this object
  // outlives the scenes).
  void SaveErased();
  // Starting a level's engine costs one level's fuel (ConsumeFuel) in career (mode 1) and time
  // challenge (mode 2); free driving (mode 3) costs nothing, and so does a run in a scratch
  // session of the save (ChargeEngineStart).
  static bool EngineStartCostsFuel(int mode) { return mode == 1 || mode == 2; }
  // The start-engine button's charge in `mode`, made to the fuel model alive at the press (a
  // level's own model removes itself when one is kept from earlier); none alive: nothing.
  static void ChargeEngineStart(int mode);

  void onCreate() override;

  // Without side effects, for the inspector and tests.
  bool windowRunningNow() const;

  // The class as if never used (tests).
  static void resetSharedState() { instance.reset(); }

 private:
  void InfiFuelVideoCount(int value);
  void InfiFuel(bool value);
  void InfiFuelStartTime(engine::DateTime value);
  void RefreshView();

  static engine::Handle<FuelSysMediator> instance;
};

// Text of a span of 100-ns ticks as the fuel texts show it: "{hours}:{minutes}:{seconds}", the
// hours counting whole days too, each a plain integer (a negative span gives negative parts).
std::string FormatFuelSpan(int64_t ticks);
