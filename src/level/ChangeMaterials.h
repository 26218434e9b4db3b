#pragma once
// ChangeMaterials: a paint button. Each of the fourteen buttons is named "0" to "13"; pressing
// one paints the chosen vehicle's material with the colour of that number. The colour is not
// saved: it lasts while the material does (the rest of the run).
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

class PaintMaterial;

class ChangeMaterials : public engine::Behaviour {
  SPOTON_COMPONENT(ChangeMaterials, engine::Behaviour)
 public:
  static constexpr int kPaintButtons = 14;

  std::vector<PaintMaterial*> materials;  // one per vehicle index
  std::vector<engine::Color> newcolor;    // one per paint button, at least 14

  void changeCol();
};
