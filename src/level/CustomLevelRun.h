#pragma once
// A level from outside the career (a pasted level code) played in place of career level 0's
// layout. It pays nothing, unlocks nothing and writes nothing: the save is in a scratch session
// from the start of the run (PlayerPrefs::BeginScratch) until the menu comes back, which ends
// it and puts the career's layout back. While it runs the complete panel offers no next level
// and the failed panel no skip (both would lead into the career).
//
// The player's settings (PrefKeys::IsSetting: the pause panel's sound switches and steering,
// the assists) are the exception: changed during such a run, they are kept. The HUD names the
// run (每日挑战 or 自定义关卡) in place of level 0's number.
#include <optional>
#include <string>

#include "scenes/level_content.h"

class CustomLevelRun {
 public:
  CustomLevelRun() = delete;
  static constexpr int kSlot = 0;

  // Sets the layout in place, opens the scratch session, chooses career level 0 and loads its
  // scene. Refused, changing nothing, when the layout cannot be built (`error` says why).
  static bool start(const LevelLayout& layout, std::string* error);
  // The same for a day's level: its result (precision, then time) is kept as that day's best
  // under "Daily_<YYYY-MM-DD>" when the run ends, the one thing such a run writes.
  static bool startDaily(const LevelLayout& layout, const std::string& date, std::string* error);
  // A completed run's figures (the replay recorder reports them); kept for end().
  static void noteCompleted(int precision, double seconds);
  static std::string dailyKey(const std::string& date);
  // A day's saved best: precision and seconds; nothing when the day was not done.
  struct DayBest {
    int precision = 0;
    double seconds = 0;
  };
  static std::optional<DayBest> dayBest(const std::string& date);
  // Back to the career: the scratch session and the layout end. Harmless when none runs.
  static void end();
  static bool active();
  // What the HUD's stage label says during the run: 每日挑战 for the day's level, 自定义关卡
  // for a level from a code; empty when none runs.
  static std::string stageTitle();
  // Why the last run was given up before it began (the solver found no way in), for the
  // level page to show; empty otherwise. Taking it clears it.
  static std::string takeRefusal();
  static void refuse(const std::string& message);
};
