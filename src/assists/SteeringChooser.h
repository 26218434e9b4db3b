#pragma once
// SteeringChooser: until the player has picked a way to steer, a small card on the home page
// offers the three: steering wheel, arrows, tilt. A choice writes "controll" (1, 2, 3) as the
// settings panel does, and kChosenKey, and the card goes away for good. (The first-run block
// stores a default method before any page shows, so the card keeps its own record of whether
// the player chose.) It covers no other button, so the menu works as ever while it shows.
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

class SteeringChooser : public engine::Behaviour {
  SPOTON_COMPONENT(SteeringChooser, engine::Behaviour)
 public:
  static constexpr std::string_view kChosenKey = "AssistSteeringChosen";  // int: 1 once chosen

  void ChooseWheel() { choose(1); }
  void ChooseArrows() { choose(2); }
  void ChooseTilt() { choose(3); }

  void onStart() override;
  void onUpdate() override;

 private:
  void choose(int method);
};

// Builds the card (hidden unless it is the first run) under `parent`.
SteeringChooser& buildSteeringChooser(engine::Engine& e, engine::GameObject& parent);
