#pragma once
// BestRunButtons: on the career level page, the small play button on each level that has a
// saved best run with the chosen vehicle (BestRun). Shown each time the page opens; a press
// replays that run in the replay view (it pays, unlocks and writes nothing but the choice of
// level and vehicle, as a level button does).
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class BestRunButtons : public engine::Behaviour {
  SPOTON_COMPONENT(BestRunButtons, engine::Behaviour)
 public:
  std::vector<engine::Handle<engine::GameObject>> buttons;  // by level index

  void PlayBest(int level);
  void refresh();
  void onEnable() override;
};
