#pragma once
// Replaces key fragments of its object's UI text once, on the first frame, through
// Localizor::LocalizeFragment. Later language changes do not update it.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
}

class LocalizeFragment : public engine::Behaviour {
  SPOTON_COMPONENT(LocalizeFragment, engine::Behaviour)

 public:
  std::string sentence;            // empty: take the UI text's current text
  std::vector<std::string> keys;   // replaced in this order
  engine::Handle<engine::Text> text;  // found on the first frame

  void onStart() override;
};
