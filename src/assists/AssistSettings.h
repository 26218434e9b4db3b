#pragma once
// The on/off switches of the driving assists and the steering feel, kept in the preference
// store under their own keys. Every assist reads its switch when a level starts and again
// whenever the settings page changes it; a switch that was never written reads as its default.
#include <string_view>
#include <vector>

namespace AssistSettings {

enum class Switch {
  Sensors,       // parking sensors: HUD arcs and the beep
  GuideLines,    // reversing guide lines on the ground
  GuideForward,  // the guide lines also when driving forward slowly
  GoalArrow,     // the arrow toward the bay when it is off screen
  Precision,     // the precision line on the level-complete panel
  Replay,        // recording the last attempt and the replay button
  Rumble,        // gamepad rumble on collisions
  Signals,       // indicator, hazard and horn buttons on the HUD
  Views,         // the view button (top and cockpit views) and its key
  Ghost,         // the best run of the level and vehicle drives along as a see-through ghost
  PathAssist,    // first band: the solver's way into the bay drawn on the ground
};

struct SwitchInfo {
  Switch which;
  std::string_view key;      // preference key (int, 1 = on, 0 = off)
  std::string_view caption;  // the settings page's text
  bool onByDefault;
};

const std::vector<SwitchInfo>& switches();
const SwitchInfo& info(Switch s);
bool on(Switch s);
void set(Switch s, bool on);

// Keyboard steering feel, in full locks per second (see VehicleController::keySteerRatePerS).
inline constexpr std::string_view kSteerSensitivityKey = "AssistSteerSensitivity";  // float
inline constexpr std::string_view kSteerReturnKey = "AssistSteerReturn";            // float
// Full locks a second, in series with the vehicle's own steering rate (see
// VehicleController::keySteerRatePerS): 1.5 brings the car to full lock in about 0.9 s and the
// bus in 1.3 s; at 5 the car takes 0.45 s, where holding a line gets hard.
inline constexpr float kDefaultSteerSensitivity = 1.5f;
inline constexpr float kDefaultSteerReturn = 4.0f;
inline constexpr float kMinSteerRate = 0.5f, kMaxSteerRate = 5.0f;
float steerSensitivity();
float steerReturn();
void setSteerSensitivity(float locksPerSecond);
void setSteerReturn(float locksPerSecond);

}  // namespace AssistSettings
