#pragma once
// RewardedAdPanel: the buttons that trade one watched video for a reward (free cash, continue
// a failed level, skip to the next level). The parking goal finds it on its first frame and
// calls ShowSkipAds on every entry into the goal.
//
// This is the part the level scene needs today: the scene fields and ShowSkipAds, which has no
// effect. The video request and its rewards are added by the economy work.
#include "platform/engine.h"

namespace engine {
class Image;
}

class RewardedAdPanel : public engine::Behaviour {
  SPOTON_COMPONENT(RewardedAdPanel, engine::Behaviour)
 public:
  int buttonIndex = 0;                                // reward index last chosen ("btnindex")
  engine::Handle<engine::GameObject> levelFailedObj;  // the level-failed panel
  engine::Handle<engine::GameObject> controllObj;     // the on-screen driving controls
  engine::Handle<engine::Image> progressBarImg;       // the energy bar's fill image

  // No effect; the parking goal calls it when the vehicle enters the goal.
  void ShowSkipAds() {}
};
