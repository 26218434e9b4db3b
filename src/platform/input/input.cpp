/*
 * Answers static input queries from the current engine's InputSystem and keeps no state of its
 * own. The mouse calls read pointer 0, so they and the touch calls see the same press. touchCount
 * and getTouch both rebuild one sorted id list, so their indices agree until the next frame's
 * events are applied.
 */
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/input/input.h"

#include <algorithm>

namespace engine {

InputSystem& Input::system() { return Engine::current().system<InputSystem>(); }

bool Input::getKey(std::string_view name) { return system().key(name); }
bool Input::getKeyDown(std::string_view name) { return system().keyDown(name); }
bool Input::getKeyUp(std::string_view name) { return system().keyUp(name); }
bool Input::isKnownKey(std::string_view name) { return !InputSystem::canonicalKeyName(name).empty(); }

bool Input::getMouseButton(int button) { return button == 0 && system().pointerPressed(0); }
bool Input::getMouseButtonDown(int button) { return button == 0 && system().pointerDownThisFrame(0); }
bool Input::getMouseButtonUp(int button) { return button == 0 && system().pointerUpThisFrame(0); }
Vec2 Input::mousePosition() { return system().pointerPosition(0); }
Vec2 Input::mouseScrollDelta() { return system().wheelDelta(); }

namespace {
// Released ids are appended after the held ones, hence the sort: with 2 held and 0 just released,
// the list goes from {2, 0} to {0, 2}. The find keeps an id released twice in one frame from being
// listed twice.
std::vector<int> touchIds(const InputSystem& s) {
  std::vector<int> ids = s.pressedPointers();
  // Released this frame: still listed once, with phase Ended.
  for (const PointerEvent& e : s.pointerEvents())
    if (e.action == PointerAction::Up && !s.pointerPressed(e.pointerId) &&
        std::find(ids.begin(), ids.end(), e.pointerId) == ids.end())
      ids.push_back(e.pointerId);
  std::sort(ids.begin(), ids.end());
  return ids;
}
}  // namespace

int Input::touchCount() { return static_cast<int>(touchIds(system()).size()); }

Touch Input::getTouch(int index) {
  const InputSystem& s = system();
  std::vector<int> ids = touchIds(s);
  if (index < 0 || index >= static_cast<int>(ids.size())) return {};
  const int id = ids[static_cast<size_t>(index)];
  Touch t{id, s.pointerPosition(id), TouchPhase::Stationary};
  // Began is tested first, so a pointer pressed and released within one frame reads Began. Moved
  // is looked for last, which means a press or release that also moved keeps its own phase.
  if (s.pointerDownThisFrame(id)) t.phase = TouchPhase::Began;
  else if (s.pointerUpThisFrame(id)) t.phase = TouchPhase::Ended;
  else
    for (const PointerEvent& e : s.pointerEvents())
      if (e.pointerId == id && e.action == PointerAction::Move) t.phase = TouchPhase::Moved;
  return t;
}

float Input::getAxis(std::string_view name) { return system().axis(name); }
float Input::gamepadAxis(GamepadAxis axis) { return system().gamepadAxis(axis); }
bool Input::getGamepadButton(std::string_view name) { return system().gamepadButton(name); }
bool Input::gamepadConnected() { return system().gamepadConnected(); }
Vec3 Input::acceleration() { return system().acceleration(); }
bool Input::hasAccelerometer() { return system().hasAccelerometer(); }
bool Input::focusLost() { return system().focusLost(); }

}  // namespace engine
