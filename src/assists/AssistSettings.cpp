/*
 * Keeps the on/off choice of each driving assist and the two keyboard steering rates in
 * PlayerPrefs. One fixed table ties a switch to its preference key, caption and default, and reads
 * and writes both look the row up there. Nothing is cached here, so a change shows at the next
 * read. The steering rates are clamped when written and again when read.
 */
#include "assists/AssistSettings.h"

#include <algorithm>
#include <cmath>

#include "platform/prefs/player_prefs.h"

namespace AssistSettings {

const std::vector<SwitchInfo>& switches() {
  // Built once, on the first call. The row order is also the index the settings page hands to
  // ToggleSwitch.
  static const std::vector<SwitchInfo> table{
      {Switch::Sensors, "AssistSensors", "倒车雷达", true},
      {Switch::GuideLines, "AssistGuideLines", "倒车辅助线", true},
      {Switch::GuideForward, "AssistGuideForward", "前进辅助线", false},
      {Switch::GoalArrow, "AssistGoalArrow", "车位指引", true},
      {Switch::Precision, "AssistPrecision", "精准度", true},
      {Switch::Replay, "AssistReplay", "回放", true},
      {Switch::Rumble, "AssistRumble", "手柄震动", true},
      {Switch::Signals, "AssistSignals", "转向灯与喇叭", true},
      {Switch::Views, "AssistViews", "更多视角", true},
      {Switch::Ghost, "AssistGhost", "最佳成绩幽灵车", false},
      {Switch::PathAssist, "AssistPath", "路线指引（前十关）", false},
  };
  return table;
}

const SwitchInfo& info(Switch s) {
  for (const SwitchInfo& i : switches())
    if (i.which == s) return i;
  // A value without a row gets the first one, so the returned reference is valid.
  return switches().front();
}

bool on(Switch s) {
  const SwitchInfo& i = info(s);
  return PlayerPrefs::GetInt(i.key, i.onByDefault ? 1 : 0) != 0;
}

void set(Switch s, bool value) { PlayerPrefs::SetInt(info(s).key, value ? 1 : 0); }

namespace {
float rate(std::string_view key, float fallback) {
  const float v = PlayerPrefs::GetFloat(key, fallback);
  // NaN would pass through clamp unchanged, so it is caught first; a stored 9 reads as 5.
  if (!std::isfinite(v)) return fallback;
  return std::clamp(v, kMinSteerRate, kMaxSteerRate);
}
}  // namespace

float steerSensitivity() { return rate(kSteerSensitivityKey, kDefaultSteerSensitivity); }
float steerReturn() { return rate(kSteerReturnKey, kDefaultSteerReturn); }
void setSteerSensitivity(float v) { PlayerPrefs::SetFloat(kSteerSensitivityKey, std::clamp(v, kMinSteerRate, kMaxSteerRate)); }
void setSteerReturn(float v) { PlayerPrefs::SetFloat(kSteerReturnKey, std::clamp(v, kMinSteerRate, kMaxSteerRate)); }

}  // namespace AssistSettings
