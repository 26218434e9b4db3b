/*
 * Holds up to two key names per action, starting from a table of defaults, and guards changes
 * through rebind(), which refuses a key another action holds. parse() fills its table through
 * rebind() too, so a file obeys the same rules as a change made in the game. load() and save()
 * carry the text form to and from disk, and current() keeps one shared table, read on first use
 * from the path that saveCurrent() later writes to.
 */
#include "assists/KeyBindings.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/config/config.h"
#include "platform/core/log.h"
#include "platform/core/small_file.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/vehicle/vehicle_controller.h"

namespace fs = std::filesystem;
using Action = KeyBindings::Action;

namespace {

struct ActionInfo {
  const char* name;
  const char* caption;
  const char* key0;
  const char* key1;
};

// Rows are indexed by the Action's value, so their order must follow the enum. The first column is
// also the word written to the file: changing it makes lines in existing files unknown.
constexpr ActionInfo kInfo[KeyBindings::kActionCount] = {
    {"throttle", "加速", "W", "Up"},
    {"brake", "刹车/倒车", "S", "Down"},
    {"steer_left", "左转", "A", "Left"},
    {"steer_right", "右转", "D", "Right"},
    {"handbrake", "手刹", "Space", ""},
    {"reverse_gear", "倒挡", "R", ""},
    {"horn", "喇叭", "H", ""},
    {"indicator_left", "左转向灯", "Q", ""},
    {"indicator_right", "右转向灯", "E", ""},
    {"hazard", "双闪", "X", ""},
    {"next_view", "切换视角", "V", ""},
};

// Compares exact spellings, so the name must have been through canonicalKeyName() first.
bool reserved(std::string_view canonical) { return canonical == "Escape" || canonical == "F11" || canonical == "F12"; }

// Carriage returns count as blanks because getline leaves them on the lines of a file with Windows
// line ends.
std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

fs::path& currentPath() {
  static fs::path p;
  return p;
}

}  // namespace

// Count has no row here; rebind() turns it away before asking for a name.
const char* KeyBindings::actionName(Action a) { return kInfo[static_cast<size_t>(a)].name; }
const char* KeyBindings::actionCaption(Action a) { return kInfo[static_cast<size_t>(a)].caption; }

bool KeyBindings::actionFromName(std::string_view name, Action* out) {
  for (int i = 0; i < kActionCount; ++i)
    if (name == kInfo[i].name) {
      if (out) *out = static_cast<Action>(i);
      return true;
    }
  return false;
}

// The defaults go in without passing through rebind(), so the table must already spell them
// canonically and give no key to two actions.
KeyBindings::KeyBindings() {
  for (int i = 0; i < kActionCount; ++i) keys_[static_cast<size_t>(i)] = {kInfo[i].key0, kInfo[i].key1};
}

// Unused slots are skipped, so an empty name yields Count and not the first action with a free
// slot.
Action KeyBindings::actionOf(std::string_view key) const {
  for (int i = 0; i < kActionCount; ++i)
    for (const std::string& k : keys_[static_cast<size_t>(i)])
      if (!k.empty() && k == key) return static_cast<Action>(i);
  return Action::Count;
}

// Each refusal returns before the table is touched, so a failed call leaves the bindings as they
// were.
KeyBindings::Result KeyBindings::rebind(Action a, int slot, std::string_view key) {
  Result r;
  if (a == Action::Count || slot < 0 || slot >= kSlots) {
    r.refusal = Refusal::BadSlot;
    r.error = "no such action or key slot";
    return r;
  }
  auto& mine = keys_[static_cast<size_t>(a)];
  if (key.empty()) {
    if (slot == 0) {
      r.refusal = Refusal::Empty;
      r.error = std::string(actionName(a)) + " needs a key";
      return r;
    }
    mine[static_cast<size_t>(slot)].clear();
    r.ok = true;
    return r;
  }
  const std::string canonical = engine::InputSystem::canonicalKeyName(key);
  if (canonical.empty()) {
    r.refusal = Refusal::Unknown;
    r.error = "\"" + std::string(key) + "\" is not a key this game knows";
    return r;
  }
  if (reserved(canonical)) {
    r.refusal = Refusal::Reserved;
    r.key = canonical;
    r.error = canonical + " is kept for the game's own use";
    return r;
  }
  const Action holder = actionOf(canonical);
  // A key this action already holds passes, which lets it move between the two slots.
  if (holder != Action::Count && holder != a) {
    r.refusal = Refusal::Taken;
    r.key = canonical;
    r.holder = holder;
    r.error = canonical + " is already used for " + actionName(holder);
    return r;
  }
  // Moving a key between the two slots of one action leaves the other slot empty.
  for (std::string& k : mine)
    if (k == canonical) k.clear();
  mine[static_cast<size_t>(slot)] = canonical;
  // Keeps slot 0 filled: with {W, Up}, putting W in slot 1 clears slot 0 and overwrites Up, giving
  // {"", W}, which is swapped to {W, ""}.
  if (mine[0].empty()) std::swap(mine[0], mine[1]);
  r.ok = true;
  return r;
}

// The controller gets freshly built lists, so a later rebind reaches it only when this is called
// again.
void KeyBindings::applyTo(engine::VehicleController& v) const {
  auto list = [this](Action a) {
    std::vector<std::string> out;
    for (const std::string& k : keys(a))
      if (!k.empty()) out.push_back(k);
    return out;
  };
  v.keys.throttle = list(Action::Throttle);
  v.keys.brake = list(Action::Brake);
  v.keys.left = list(Action::SteerLeft);
  v.keys.right = list(Action::SteerRight);
  v.keys.handbrake = list(Action::Handbrake);
}

bool KeyBindings::pressedThisFrame(Action a) const {
  for (const std::string& k : keys(a))
    if (!k.empty() && engine::Input::getKeyDown(k)) return true;
  return false;
}

// The comma separates keys when parse() reads the line back, so a key name containing one would
// not survive.
std::string KeyBindings::serialise() const {
  std::string out = "# Spot On Parking key bindings: action = key[, second key]\n";
  for (int i = 0; i < kActionCount; ++i) {
    const auto& k = keys_[static_cast<size_t>(i)];
    out += std::string(kInfo[i].name) + " = " + k[0];
    if (!k[1].empty()) out += ", " + k[1];
    out += "\n";
  }
  return out;
}

bool KeyBindings::parse(std::string_view text, std::string* errors) {
  std::istringstream in{std::string(text)};
  std::string line;
  bool clean = true;
  int number = 0;
  // The first few problems are told line by line, the rest counted: a file of a thousand bad
  // lines must not fill the log on every start.
  int complaints = 0;
  auto complain = [&](const std::string& what) {
    clean = false;
    if (errors && ++complaints <= kShownComplaints) *errors += "line " + std::to_string(number) + ": " + what + "\n";
  };
  // The destructor adds the tally on whichever return ends parse(), the early one included: eight
  // complaints give five messages and "and 3 more lines refused".
  struct CountRest {
    const int& complaints;
    std::string* errors;
    ~CountRest() {
      if (errors && complaints > kShownComplaints)
        *errors += "and " + std::to_string(complaints - kShownComplaints) + " more lines refused\n";
    }
  } countRest{complaints, errors};
  // Read into a copy with every action emptied, then fill the actions the file did not
  // manage to set from the defaults, refusing any that would then clash.
  KeyBindings read = *this;
  std::array<bool, kActionCount> set{};
  // With the defaults still in place, a file that swaps two keys would fail: "reverse_gear = H"
  // would be refused while horn held H.
  for (auto& k : read.keys_) k = {"", ""};
  while (std::getline(in, line)) {
    ++number;
    const std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    const size_t eq = t.find('=');
    Action a;
    if (eq == std::string::npos || !actionFromName(trim(std::string_view(t).substr(0, eq)), &a)) {
      complain("not a known action: " + t);
      continue;
    }
    const std::string rest = t.substr(eq + 1);
    std::vector<std::string> names;
    std::istringstream parts(rest);
    std::string part;
    while (std::getline(parts, part, ',')) names.push_back(trim(part));
    // Keys are tried on a copy, so "horn = H, F11" is dropped whole when F11 is refused, without
    // leaving H behind.
    KeyBindings trial = read;
    // Nothing after the equals sign gives no names at all, while a leading comma gives an empty
    // first name; both are refused.
    bool lineOk = !names.empty() && names.size() <= kSlots && !names[0].empty();
    std::string why = lineOk ? "" : "expects one or two keys";
    for (size_t s = 0; lineOk && s < names.size(); ++s) {
      Result r = trial.rebind(a, static_cast<int>(s), names[s]);
      if (!r.ok) {
        lineOk = false;
        why = r.error;
      }
    }
    if (!lineOk) {
      complain(std::string(actionName(a)) + ": " + why + "; its default is kept");
      continue;
    }
    read = trial;
    set[static_cast<size_t>(a)] = true;
  }
  const KeyBindings defaults;
  for (int i = 0; i < kActionCount; ++i) {
    if (set[static_cast<size_t>(i)]) continue;
    for (int s = 0; s < kSlots; ++s) {
      const std::string& k = defaults.keys_[static_cast<size_t>(i)][static_cast<size_t>(s)];
      if (k.empty()) continue;
      // Only a lost first key is fatal. If the file gives Up to another action and omits throttle,
      // throttle keeps W alone; if it gives W away, the whole file is dropped.
      if (!read.rebind(static_cast<Action>(i), s, k).ok && s == 0) {
        // The default key went to another action in the file: this one keeps no key, so the
        // whole file is refused in favour of the defaults.
        complain(std::string(kInfo[i].name) + " would have no key; the defaults are used");
        *this = KeyBindings();
        return false;
      }
    }
  }
  *this = read;
  return clean;
}

fs::path KeyBindings::defaultPath() { return engine::Config::defaultPath().parent_path() / "controls.txt"; }

KeyBindings KeyBindings::load(const fs::path& path) {
  KeyBindings b;
  const engine::SmallFileRead file = engine::readSmallFile(path, kMaxFileBytes);
  if (file.missing) return b;
  if (!file.ok) {
    engine::Log::warning("the key bindings are not read: " + file.error + "; the default keys are used");
    return b;
  }
  std::string errors;
  // A false result only leads to a warning, since parse() has left b with either the accepted
  // lines plus defaults or the defaults alone.
  if (!b.parse(file.text, &errors)) engine::Log::warning("key bindings in " + path.string() + ":\n" + errors);
  return b;
}

bool KeyBindings::save(const fs::path& path, std::string* error) const {
  std::error_code ec;
  // A failure here is not reported at once; it shows when the temporary file cannot be opened. A
  // bare file name has no parent to create.
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path(), ec);
  // Kept in the same folder so that the rename stays within one file system.
  const fs::path tmp = path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << serialise();
    // Buffered text may fail only when it is flushed, so the stream is tested after this. The
    // enclosing block then closes the file before the rename.
    out.flush();
    if (!out) {
      if (error) *error = "cannot write " + tmp.string();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    if (error) *error = "cannot replace " + path.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

KeyBindings& KeyBindings::current() {
  static KeyBindings bindings = load(currentPath().empty() ? defaultPath() : currentPath());
  return bindings;
}

void KeyBindings::setCurrentPath(fs::path path) {
  // The path is stored first because the first call of current() loads from it. The table is then
  // replaced in place, so references to it stay valid, but unsaved changes are lost.
  currentPath() = std::move(path);
  current() = load(currentPath());
}

bool KeyBindings::saveCurrent(std::string* error) {
  return current().save(currentPath().empty() ? defaultPath() : currentPath(), error);
}
