#pragma once
// Shows the picture for the selected language on the UI image of its own object, once, on its
// first frame.
#include <string>
#include <vector>

#include "localization/MLanguage.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Image;
}

class LanguageTexture : public engine::Behaviour {
  SPOTON_COMPONENT(LanguageTexture, engine::Behaviour)

 public:
  struct Field {
    MLanguage language = MLanguage::CN;
    std::string texture;  // the picture (sprite name)
  };
  std::vector<Field> fields;
  engine::Handle<engine::Image> img;

  // Sets the picture of the first record of that language; none such throws std::out_of_range.
  void SetField(MLanguage language, std::string value);

  void onStart() override;
};
