#pragma once
// LoadLev: a level button that starts a career or time-challenge level by level index, in the
// first level scene of the index's band (1 for 0..9, 3 for 10..19, 5 from 20 on).
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class LoadLev : public engine::Behaviour {
  SPOTON_COMPONENT(LoadLev, engine::Behaviour)
 public:
  void LoadLevel(int index);
};
