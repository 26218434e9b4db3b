#pragma once
// LevelHint: the level's title and what to do, shown over the controls from the level's start
// until the engine is started (the level controller's isReadytoGo), then hidden. Career and
// time-challenge levels show the entry of their level index; free driving shows none.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
}

class LevelHint : public engine::Behaviour {
  SPOTON_COMPONENT(LevelHint, engine::Behaviour)
 public:
  std::vector<std::string> titles, hints;  // by level index
  engine::Handle<engine::Text> titleText, hintText;

  void onStart() override;
  void onUpdate() override;
};
