#pragma once
// LevelCodePaste: the level page's "paste a level code" button. It reads the clipboard, and a
// code that passes every check (LevelCode::decode) is played as a custom run (CustomLevelRun);
// a refused one leaves everything as it was and says why in `message`. Coming back to the menu
// from a run the solver could not park, the page says so.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
}

class LevelCodePaste : public engine::Behaviour {
  SPOTON_COMPONENT(LevelCodePaste, engine::Behaviour)
 public:
  engine::Handle<engine::Text> message;

  void PasteLevelCode();
  void onStart() override;

 private:
  void say(const std::string& text);
};
