#pragma once
// CustomLevelCheck: in a level scene playing a custom run (CustomLevelRun), the solver plans
// the level for the chosen vehicle on the scene's first frame, before the player can start the
// engine. A level it finds no way into is given up: the menu comes back and its level page
// says so. The plan is not driven: a code's level was proved by whoever wrote it with
// `spoton --check-level`; this check keeps a level nobody can park out of the player's hands.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class CustomLevelCheck : public engine::Behaviour {
  SPOTON_COMPONENT(CustomLevelCheck, engine::Behaviour)
 public:
  bool checked = false, plannable = false;
  void onUpdate() override;
};
