#pragma once
// ShowLevelStar: the star rating on a level button. On its first frame, for levels 0-19 only,
// it shows exactly one of its four pictures by the stored rating "Level" + index (3, 2, 1 or 0
// stars); any other stored value, and every button from level 20 on, keeps the scene's pictures.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class ShowLevelStar : public engine::Behaviour {
  SPOTON_COMPONENT(ShowLevelStar, engine::Behaviour)

 public:
  // Three-star, two-star, one-star and no-star pictures, in that order.
  std::vector<engine::Handle<engine::GameObject>> Stars;
  int index = 0;  // the button's level, from 0

  void onStart() override;
};
