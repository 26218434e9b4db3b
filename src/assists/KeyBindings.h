#pragma once
// KeyBindings: which keyboard keys drive. Every driving action has one or two keys; a key
// belongs to one action at most, so a rebinding that would give a key to a second action is
// refused (and says which action holds it). Escape (back / pause), F11 and F12 are the
// window's own and cannot be taken.
//
// Saved as a small text file in the configuration folder (`controls.txt` beside config.toml),
// one `action = key, key` line each. A file that cannot be read, or a line with an unknown
// action, an unknown key or a conflict, leaves the defaults for what it could not use and
// says so in the log (the first few lines, then a count); nothing is lost or half applied.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class VehicleController;
}

class KeyBindings {
 public:
  enum class Action {
    Throttle, Brake, SteerLeft, SteerRight, Handbrake, ReverseGear,
    Horn, IndicatorLeft, IndicatorRight, Hazard, NextView, Count
  };
  static constexpr int kActionCount = static_cast<int>(Action::Count);
  static constexpr int kSlots = 2;

  static const char* actionName(Action a);   // "throttle", "steer_left", ...
  static const char* actionCaption(Action a);  // the settings page's text
  static bool actionFromName(std::string_view name, Action* out);

  KeyBindings();  // the defaults
  static KeyBindings defaults() { return {}; }

  // The keys of an action, slot 0 first; empty strings are unused slots.
  const std::array<std::string, kSlots>& keys(Action a) const { return keys_[static_cast<size_t>(a)]; }
  // The action holding a key (canonical name), or Count.
  Action actionOf(std::string_view key) const;

  enum class Refusal { None, BadSlot, Empty, Unknown, Reserved, Taken };
  struct Result {
    bool ok = false;
    Refusal refusal = Refusal::None;
    std::string key;               // the key refused (canonical), for Reserved and Taken
    Action holder = Action::Count;  // who holds it, for Taken
    std::string error;  // why it was refused, in English (the log)
  };
  // Gives `key` to slot `slot` of `action` ("" clears a second slot; slot 0 always keeps a key).
  Result rebind(Action a, int slot, std::string_view key);
  void resetToDefaults() { *this = KeyBindings(); }

  // Puts the driving keys on a vehicle controller.
  void applyTo(engine::VehicleController& v) const;
  // Whether an action's key went down this frame (the current engine's input).
  bool pressedThisFrame(Action a) const;

  // The text form, and reading it back (false with the reasons when any line was refused;
  // what could be read is kept).
  std::string serialise() const;
  bool parse(std::string_view text, std::string* errors);

  // `<configuration folder>/controls.txt`.
  static std::filesystem::path defaultPath();
  // A key map is a dozen short lines; a file past this size is no key map.
  static constexpr size_t kMaxFileBytes = 64 * 1024;
  // Problems of a file told line by line; the rest are counted.
  static constexpr int kShownComplaints = 5;
  // Reads the file; a missing file is the defaults without complaint. Only a regular file of
  // at most kMaxFileBytes is read (a FIFO, a device or a larger file is refused with a warning).
  static KeyBindings load(const std::filesystem::path& path);
  // Writes through a temporary file renamed over the old one, so a failed write keeps the
  // old file. False with the reason.
  bool save(const std::filesystem::path& path, std::string* error) const;

  // The bindings the game uses: loaded from the default file once, kept while the game runs.
  static KeyBindings& current();
  static void setCurrentPath(std::filesystem::path path);  // for tests and --config
  static bool saveCurrent(std::string* error);

 private:
  std::array<std::array<std::string, kSlots>, kActionCount> keys_;
};
