#pragma once
// The input state of the current frame, fed through a queue.
//
// Everything that produces input (the SDL backend, the automation `pointer` and `key`
// commands, tests) queues events here; they are delivered together at the start of the NEXT
// frame (step 1 of the loop), in the order they were queued, so a frame always sees one
// consistent snapshot. "Down"/"Up" answers are true only during the frame the event was
// delivered in. A press and a release delivered in the same frame both count: the key reads
// down and up that frame and not held afterwards, so a quick tap is never lost.
//
// Pointer positions are in canvas units (1280 x 720 reference, origin top-left, y down; see
// rect_transform.h). Pointer 0 is the mouse's left button or the first finger; other fingers
// use ids 1 and up. UiSystem turns this frame's pointer events into presses and clicks.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {

enum class PointerAction { Down, Move, Up };

struct PointerEvent {
  int pointerId = 0;
  PointerAction action = PointerAction::Move;
  Vec2 position{0, 0};  // canvas units
};

enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
inline constexpr int kGamepadAxisCount = 6;

class InputSystem final : public EngineSystem {
 public:
  explicit InputSystem(Engine& engine);
  int order() const override { return -100; }  // before everything that reads input
  void beginFrame() override;

  // ---- feeding: delivered at the start of the next frame ----------------------------------
  // Key names are those of keyNames() ("Escape", "W", "Space", "Left", ...), matched without
  // regard to case, plus a few aliases ("Esc", "Back", "Enter"). Unknown names are refused.
  bool queueKey(std::string_view name, bool pressed);
  // A press delivered next frame and its release the frame after (the automation `tap`).
  bool queueKeyTap(std::string_view name);
  void queuePointer(PointerAction action, Vec2 canvasPosition, int pointerId = 0);
  void queueWheel(Vec2 delta);
  // Stick values -1..1 (LeftY/RightY positive = up), triggers 0..1; clamped.
  void queueGamepadAxis(GamepadAxis axis, float value);
  void queueGamepadButton(std::string name, bool pressed);
  void queueGamepadConnected(bool connected);
  // Metres per second squared in the device frame, as SDL reports the sensor (or divided by
  // g, as the game's tilt steering expects: the backend decides and documents it).
  void queueAcceleration(Vec3 acceleration);
  // A property of the device, not an event: known from start-up.
  void setHasAccelerometer(bool has) { hasAccelerometer_ = has; }
  // The game lost the player's attention: the window lost focus or was minimised, the page
  // was hidden. Keys held then are let go (their releases go to another window), and
  // focusLost() reads true for the frame it is delivered in, so a level can pause.
  void queueFocusLost();

  // ---- output to the device ---------------------------------------------------------------
  // Asks the gamepad to rumble: motor strengths 0..1 (low and high frequency) for a time. A
  // later request replaces an earlier one. The window backend takes it at the start of the
  // next frame and does it where the device and SDL support it; elsewhere it is dropped.
  struct Rumble {
    float lowStrength = 0, highStrength = 0;
    int durationMs = 0;
  };
  void requestRumble(float lowStrength, float highStrength, int durationMs);
  // The request not yet taken, if any; taking it clears it. `rumbleRequests` counts them all.
  bool takeRumble(Rumble* out);
  uint64_t rumbleRequests() const { return rumbleRequests_; }

  // ---- reading: this frame ----------------------------------------------------------------
  bool key(std::string_view name) const;
  bool keyDown(std::string_view name) const;
  bool keyUp(std::string_view name) const;
  // Hides this frame's press and release of the key from everyone who asks later in the frame
  // (an overlay that took the back key keeps it from the game below). Held state is kept.
  void consumeKey(std::string_view name);

  const std::vector<PointerEvent>& pointerEvents() const { return frameEvents_; }
  Vec2 pointerPosition(int pointerId = 0) const;
  bool pointerPressed(int pointerId = 0) const;
  bool pointerDownThisFrame(int pointerId = 0) const;
  bool pointerUpThisFrame(int pointerId = 0) const;
  // Ids of the pointers held now, ascending.
  std::vector<int> pressedPointers() const;
  Vec2 wheelDelta() const { return wheel_; }

  float gamepadAxis(GamepadAxis axis) const { return axes_[static_cast<size_t>(axis)]; }
  bool gamepadButton(std::string_view name) const;
  bool gamepadConnected() const { return gamepadConnected_; }
  Vec3 acceleration() const { return acceleration_; }
  bool hasAccelerometer() const { return hasAccelerometer_; }
  bool focusLost() const { return focusLost_; }

  // "Horizontal": Left/A = -1, Right/D = +1, plus the left stick's x; "Vertical": Down/S = -1,
  // Up/W = +1, plus the left stick's y. Clamped to -1..1, no smoothing. Unknown names read 0.
  float axis(std::string_view name) const;

  // The canonical key names, and the canonical form of `name` ("" when unknown).
  static const std::vector<std::string>& keyNames();
  static std::string canonicalKeyName(std::string_view name);

 private:
  struct KeyEvent { std::string name; bool pressed; };
  struct WheelEvent { Vec2 delta; };
  struct AxisEvent { GamepadAxis axis; float value; };
  struct ButtonEvent { std::string name; bool pressed; };
  struct ConnectEvent { bool connected; };
  struct AccelEvent { Vec3 value; };
  struct FocusLostEvent {};
  using Event = std::variant<KeyEvent, PointerEvent, WheelEvent, AxisEvent, ButtonEvent, ConnectEvent, AccelEvent,
                             FocusLostEvent>;
  struct Queued {
    int delayFrames;  // delivered when this reaches 0 at the start of a frame
    Event event;
  };
  struct KeyState { bool held = false, down = false, up = false; };
  struct PointerState { Vec2 position{0, 0}; bool held = false, down = false, up = false; };

  void apply(const Event& e);

  std::vector<Queued> queue_;
  std::map<std::string, KeyState, std::less<>> keys_;
  std::map<int, PointerState> pointers_;
  std::vector<PointerEvent> frameEvents_;
  Vec2 wheel_{0, 0};
  std::array<float, kGamepadAxisCount> axes_{};
  std::map<std::string, bool, std::less<>> gamepadButtons_;
  bool gamepadConnected_ = false;
  Vec3 acceleration_{0, 0, 0};
  bool hasAccelerometer_ = false;
  bool focusLost_ = false;
  Rumble pendingRumble_;
  bool rumblePending_ = false;
  uint64_t rumbleRequests_ = 0;
};

}  // namespace engine
