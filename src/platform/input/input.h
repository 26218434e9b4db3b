#pragma once
// The input facade for game code: reads the current engine's InputSystem (see input_system.h
// for how events arrive and when "down"/"up" are true).
//
//   if (engine::Input::getKeyUp(engine::Input::kBackKey)) ...   // Android back / desktop Escape
#include <string_view>

#include "platform/core/math.h"
#include "platform/input/input_system.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int pointerId = 0;
  Vec2 position{0, 0};  // canvas units
  TouchPhase phase = TouchPhase::Stationary;
};

class Input {
 public:
  // The phone's back key arrives as Escape (the SDL backend maps AC Back to it).
  static constexpr const char* kBackKey = "Escape";

  static bool getKey(std::string_view name);
  static bool getKeyDown(std::string_view name);
  static bool getKeyUp(std::string_view name);
  static bool isKnownKey(std::string_view name);

  // Button 0 is pointer 0 (left mouse button or first finger); other buttons read false.
  static bool getMouseButton(int button);
  static bool getMouseButtonDown(int button);
  static bool getMouseButtonUp(int button);
  static Vec2 mousePosition();
  static Vec2 mouseScrollDelta();

  // Pointers held now or released this frame, by id.
  static int touchCount();
  static Touch getTouch(int index);

  static float getAxis(std::string_view name);
  static float gamepadAxis(GamepadAxis axis);
  static bool getGamepadButton(std::string_view name);
  static bool gamepadConnected();

  static Vec3 acceleration();
  static bool hasAccelerometer();
  // True for the frame in which the game lost focus (see InputSystem::queueFocusLost).
  static bool focusLost();

  static InputSystem& system();
};

}  // namespace engine
