/*
 * Turns queued input into state that holds still for a frame. The queue functions only append;
 * beginFrame clears last frame's edges (down, up, wheel, focus loss), then passes the due events
 * to apply in queue order, and the query methods read the result until the next beginFrame. Key
 * names are brought to one canonical spelling both when queued and when asked for, so the two
 * sides meet on the same map key. Rumble runs the other way: the latest request waits until
 * takeRumble collects it.
 */
#include "platform/input/input_system.h"

#include <algorithm>

#include "platform/text/ascii.h"

namespace engine {
namespace {

// SDL's key names, so the desktop backend can pass SDL_GetKeyName() straight through.
std::vector<std::string> buildKeyNames() {
  std::vector<std::string> n;
  for (char c = 'A'; c <= 'Z'; ++c) n.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) n.emplace_back(1, c);
  for (int i = 1; i <= 12; ++i) n.push_back("F" + std::to_string(i));
  for (const char* k : {"Escape", "Space", "Return", "Backspace", "Tab", "Left", "Right", "Up", "Down",
                        "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt",
                        "Delete", "Insert", "Home", "End", "PageUp", "PageDown", "-", "=", ",", ".", "/"})
    n.emplace_back(k);
  return n;
}

// Keys here must be lower case, because canonicalKeyName lowers the name before its lookup. Values
// must be spelled as in buildKeyNames, or an alias and its key would keep separate states.
const std::map<std::string, std::string, std::less<>>& aliases() {
  static const std::map<std::string, std::string, std::less<>> a = {
      {"esc", "Escape"},        {"back", "Escape"},          {"ac back", "Escape"},
      {"enter", "Return"},      {"leftarrow", "Left"},       {"rightarrow", "Right"},
      {"uparrow", "Up"},        {"downarrow", "Down"},       {"lshift", "Left Shift"},
      {"rshift", "Right Shift"}, {"lctrl", "Left Ctrl"},     {"rctrl", "Right Ctrl"},
      {"page up", "PageUp"},    {"page down", "PageDown"},
  };
  return a;
}

}  // namespace

InputSystem::InputSystem(Engine&) {}

const std::vector<std::string>& InputSystem::keyNames() {
  static const std::vector<std::string> names = buildKeyNames();
  return names;
}

// Returns the one spelling used as key in keys_, or an empty string for an unknown name: "ESC",
// "back" and "escape" all give "Escape".
std::string InputSystem::canonicalKeyName(std::string_view name) {
  static const std::map<std::string, std::string, std::less<>> byLower = [] {
    std::map<std::string, std::string, std::less<>> m;
    for (const auto& k : keyNames()) m[text::asciiLower(k)] = k;
    for (const auto& [alias, k] : aliases()) m[alias] = k;
    return m;
  }();
  auto it = byLower.find(text::asciiLower(name));
  return it == byLower.end() ? std::string() : it->second;
}

bool InputSystem::queueKey(std::string_view name, bool pressed) {
  std::string k = canonicalKeyName(name);
  if (k.empty()) return false;
  queue_.push_back({0, KeyEvent{std::move(k), pressed}});
  return true;
}

// The release is due one frame after the press, so the key reads held for a whole frame: the first
// beginFrame applies the press and lowers the release's delay from 1 to 0, the second applies the
// release.
bool InputSystem::queueKeyTap(std::string_view name) {
  std::string k = canonicalKeyName(name);
  if (k.empty()) return false;
  queue_.push_back({0, KeyEvent{k, true}});
  queue_.push_back({1, KeyEvent{k, false}});
  return true;
}

void InputSystem::queuePointer(PointerAction action, Vec2 canvasPosition, int pointerId) {
  queue_.push_back({0, PointerEvent{pointerId, action, canvasPosition}});
}
void InputSystem::queueWheel(Vec2 delta) { queue_.push_back({0, WheelEvent{delta}}); }
void InputSystem::queueGamepadAxis(GamepadAxis axis, float value) { queue_.push_back({0, AxisEvent{axis, value}}); }
// Button names are stored as given, without the canonical lookup keys get, so gamepadButton must
// be asked with the identical spelling.
void InputSystem::queueGamepadButton(std::string name, bool pressed) {
  queue_.push_back({0, ButtonEvent{std::move(name), pressed}});
}
void InputSystem::queueGamepadConnected(bool connected) { queue_.push_back({0, ConnectEvent{connected}}); }
void InputSystem::queueAcceleration(Vec3 acceleration) { queue_.push_back({0, AccelEvent{acceleration}}); }
void InputSystem::queueFocusLost() { queue_.push_back({0, FocusLostEvent{}}); }

void InputSystem::beginFrame() {
  for (auto& [name, k] : keys_) k.down = k.up = false;
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    // A pointer released last frame is forgotten now; its position is kept for pointer 0
    // (the mouse still has a position after its button comes up).
    if (!it->second.held && it->first != 0) {
      it = pointers_.erase(it);
      continue;
    }
    it->second.down = it->second.up = false;
    ++it;
  }
  frameEvents_.clear();
  wheel_ = {0, 0};
  focusLost_ = false;

  // Deliver what is due, in queue order; what is not yet due moves one frame closer. Events
  // queued while delivering (none today) would wait for the next frame.
  const size_t n = queue_.size();
  for (size_t i = 0; i < n; ++i)
    if (queue_[i].delayFrames <= 0) apply(queue_[i].event);
  size_t kept = 0;
  // Closes the gaps left by delivered events while keeping the order of the rest. With delays {0,
  // 1, 0}, the middle event drops to 0 and swaps into slot 0, and the resize cuts the queue to
  // that one.
  for (size_t i = 0; i < queue_.size(); ++i) {
    if (i < n && queue_[i].delayFrames <= 0) continue;
    if (i < n) --queue_[i].delayFrames;
    if (kept != i) std::swap(queue_[kept], queue_[i]);
    ++kept;
  }
  queue_.resize(kept);
}

void InputSystem::apply(const Event& e) {
  if (auto* k = std::get_if<KeyEvent>(&e)) {
    KeyState& s = keys_[k->name];
    // Edges are set only when the held state changes, so a repeated press gives no second down. A
    // press and release in the same frame leave both down and up true with held false.
    if (k->pressed && !s.held) s.down = true;
    if (!k->pressed && s.held) s.up = true;
    s.held = k->pressed;
  } else if (auto* p = std::get_if<PointerEvent>(&e)) {
    PointerState& s = pointers_[p->pointerId];
    // The position is taken before the checks below, so even an ignored press or release moves the
    // pointer. Ignored ones return early and stay out of frameEvents_.
    s.position = p->position;
    if (p->action == PointerAction::Down) {
      if (s.held) return;  // a second press without a release: keep the first one
      s.held = s.down = true;
    } else if (p->action == PointerAction::Up) {
      if (!s.held) return;  // a release with no press (it began before the window saw it)
      s.held = false;
      s.up = true;
    }
    frameEvents_.push_back(*p);
  } else if (auto* w = std::get_if<WheelEvent>(&e)) {
    wheel_ += w->delta;
  } else if (auto* a = std::get_if<AxisEvent>(&e)) {
    // Triggers run from 0 to 1 and sticks from -1 to 1: a value of -0.3 becomes 0 on a trigger and
    // stays -0.3 on a stick.
    const bool trigger = a->axis == GamepadAxis::TriggerLeft || a->axis == GamepadAxis::TriggerRight;
    axes_[static_cast<size_t>(a->axis)] = std::clamp(a->value, trigger ? 0.0f : -1.0f, 1.0f);
  } else if (auto* b = std::get_if<ButtonEvent>(&e)) {
    gamepadButtons_[b->name] = b->pressed;
  } else if (auto* c = std::get_if<ConnectEvent>(&e)) {
    gamepadConnected_ = c->connected;
    // An unplugged pad sends no more events, so without this reset a stick pushed at that moment
    // would keep steering.
    if (!c->connected) {
      axes_.fill(0);
      gamepadButtons_.clear();
    }
  } else if (auto* ac = std::get_if<AccelEvent>(&e)) {
    acceleration_ = ac->value;
  } else if (std::holds_alternative<FocusLostEvent>(e)) {
    focusLost_ = true;
    // The release of a held key may go to another window once focus is gone, so held keys are let
    // go here and report up this frame. Pointers and gamepad state are left as they are.
    for (auto& entry : keys_) {
      KeyState& state = entry.second;
      if (state.held) state.up = true;
      state.held = false;
    }
  }
}

// An unknown name becomes the empty string, which the queue functions refuse to store, so it reads
// false.
bool InputSystem::key(std::string_view name) const {
  auto it = keys_.find(canonicalKeyName(name));
  return it != keys_.end() && it->second.held;
}
bool InputSystem::keyDown(std::string_view name) const {
  auto it = keys_.find(canonicalKeyName(name));
  return it != keys_.end() && it->second.down;
}
bool InputSystem::keyUp(std::string_view name) const {
  auto it = keys_.find(canonicalKeyName(name));
  return it != keys_.end() && it->second.up;
}

// Hides this frame's press and release from whoever asks later in the frame. The held state stays,
// so key() still answers true and no new down comes until the key is released and pressed again.
void InputSystem::consumeKey(std::string_view name) {
  auto it = keys_.find(canonicalKeyName(name));
  if (it == keys_.end()) return;
  it->second.down = false;
  it->second.up = false;
}

Vec2 InputSystem::pointerPosition(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? Vec2{0, 0} : it->second.position;
}
bool InputSystem::pointerPressed(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.held;
}
bool InputSystem::pointerDownThisFrame(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.down;
}
bool InputSystem::pointerUpThisFrame(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.up;
}

std::vector<int> InputSystem::pressedPointers() const {
  std::vector<int> ids;
  for (const auto& [id, s] : pointers_)
    if (s.held) ids.push_back(id);
  return ids;
}

bool InputSystem::gamepadButton(std::string_view name) const {
  auto it = gamepadButtons_.find(name);
  return it != gamepadButtons_.end() && it->second;
}

float InputSystem::axis(std::string_view name) const {
  float v = 0;
  if (name == "Horizontal") {
    if (key("Left") || key("A")) v -= 1;
    if (key("Right") || key("D")) v += 1;
    v += gamepadAxis(GamepadAxis::LeftX);
  } else if (name == "Vertical") {
    if (key("Down") || key("S")) v -= 1;
    if (key("Up") || key("W")) v += 1;
    v += gamepadAxis(GamepadAxis::LeftY);
  }
  return std::clamp(v, -1.0f, 1.0f);
}

// There is one pending slot, so a second request before takeRumble replaces the first, while
// rumbleRequests_ counts both.
void InputSystem::requestRumble(float lowStrength, float highStrength, int durationMs) {
  pendingRumble_ = {std::clamp(lowStrength, 0.0f, 1.0f), std::clamp(highStrength, 0.0f, 1.0f), std::max(durationMs, 0)};
  rumblePending_ = true;
  ++rumbleRequests_;
}

// Hands a request out once; a null out still uses it up.
bool InputSystem::takeRumble(Rumble* out) {
  if (!rumblePending_) return false;
  if (out) *out = pendingRumble_;
  rumblePending_ = false;
  return true;
}

}  // namespace engine
