/*
 * Runs one borrowed level at a time and keeps its state in function-local statics, shared by the
 * whole program. start or startDaily opens the run, noteCompleted gathers its best result, and end
 * closes the run and saves that result if the run had a date.
 */
#include "level/CustomLevelRun.h"

#include <cstdio>

#include "level/LevelManager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

namespace {
bool& running() {
  static bool on = false;
  return on;
}
std::string& dailyDate() {
  static std::string d;
  return d;
}
std::optional<CustomLevelRun::DayBest>& result() {
  static std::optional<CustomLevelRun::DayBest> r;
  return r;
}
std::string& refusal() {
  static std::string text;
  return text;
}
}  // namespace

// Any earlier run is ended first, which also writes its day's best before the shared state is
// cleared for the new one.
bool CustomLevelRun::start(const LevelLayout& layout, std::string* error) {
  end();
  result().reset();
  dailyDate().clear();
  if (!LevelLibrary::setCustom(kSlot, layout, error)) return false;
  // The scratch session has to be open before Mode and LevelID are set, or those two values would
  // go into the player's real save.
  PlayerPrefs::BeginScratch(PrefKeys::IsSetting);
  running() = true;
  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, kSlot);
  engine::Log::info("playing a level from a code: \"" + layout.title + "\" (nothing is saved)");
  engine::world::scenes().loadScene(LevelManager::SceneForLevel(kSlot));
  return true;
}

bool CustomLevelRun::startDaily(const LevelLayout& layout, const std::string& date, std::string* error) {
  if (!start(layout, error)) return false;
  // Set after start, because start clears the date.
  dailyDate() = date;
  return true;
}

// Higher precision wins, and time only breaks a tie: after 90 in 40 seconds, 95 in 60 replaces it,
// and so does 90 in 35.
void CustomLevelRun::noteCompleted(int precision, double seconds) {
  if (!running()) return;
  const DayBest now{precision, seconds};
  if (!result() || now.precision > result()->precision || (now.precision == result()->precision && now.seconds < result()->seconds))
    result() = now;
}

std::string CustomLevelRun::dailyKey(const std::string& date) { return "Daily_" + date; }

std::optional<CustomLevelRun::DayBest> CustomLevelRun::dayBest(const std::string& date) {
  const std::string text = PlayerPrefs::GetString(dailyKey(date));
  DayBest b;
  // Expects text such as "92 31.50". The negated comparison also turns away a time that is not a
  // number.
  if (std::sscanf(text.c_str(), "%d %lf", &b.precision, &b.seconds) != 2 || b.precision < 0 || b.precision > 100 || !(b.seconds >= 0))
    return std::nullopt;
  return b;
}

// The scratch session must close before SetString, or the day's best would be dropped with it. The
// saved value is compared again because an earlier run on the same date may have done better.
void CustomLevelRun::end() {
  if (!running()) return;
  running() = false;
  PlayerPrefs::EndScratch();
  LevelLibrary::clearCustom();
  // The day's best, written once the scratch session is over.
  if (!dailyDate().empty() && result()) {
    const auto saved = dayBest(dailyDate());
    if (!saved || result()->precision > saved->precision || (result()->precision == saved->precision && result()->seconds < saved->seconds)) {
      char buf[48];
      std::snprintf(buf, sizeof buf, "%d %.2f", result()->precision, result()->seconds);
      PlayerPrefs::SetString(dailyKey(dailyDate()), buf);
      PlayerPrefs::Save();
    }
  }
  dailyDate().clear();
  result().reset();
}

bool CustomLevelRun::active() { return running(); }

std::string CustomLevelRun::stageTitle() {
  if (!running()) return {};
  return dailyDate().empty() ? "自定义关卡" : "每日挑战";
}

std::string CustomLevelRun::takeRefusal() {
  std::string t = refusal();
  refusal().clear();
  return t;
}

void CustomLevelRun::refuse(const std::string& message) { refusal() = message; }
