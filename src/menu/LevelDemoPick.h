#pragma once
// LevelDemoPick: the career level page's 示范 button. A press arms it (the button then reads 取消
// and the page asks for a level); the next level button pressed then plays the solver's
// demonstration of that level with the chosen vehicle (SolverDemo::startLevel) instead of
// starting it. A second press, or leaving the page, disarms it. Closed levels stay closed: their
// lock covers catch the pointer as ever.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
}

class LevelDemoPick : public engine::Behaviour {
  SPOTON_COMPONENT(LevelDemoPick, engine::Behaviour)
 public:
  engine::Handle<engine::Text> message;      // the page's line for what happens next
  engine::Handle<engine::Text> buttonLabel;  // the 示范 button's own text
  bool armed = false;

  void ToggleShowMe();
  // A level button's press: true when it started the demonstration (the level is not played).
  bool pick(int level);

  void onDisable() override;

 private:
  void setArmed(bool on);
};
