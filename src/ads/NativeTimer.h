#pragma once
// NativeTimer: requests one placement (AutoAD) again and again, every `interval` seconds of game
// time, for the whole run, with the restriction rules on; optionally pops up a panel made from
// an object template each time (whether or not the advert was let through). The schedule runs
// on game time, so it stands still while the game is paused.
//
// One timer lives from its first frame to the end of the program, across scene loads; any
// further timer placed in a scene removes itself.
#include <cstdint>
#include <string>

#include "ads/ADName.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class NativeTimer : public engine::Behaviour {
  SPOTON_COMPONENT(NativeTimer, engine::Behaviour)

 public:
  int32_t interval = 30;  // seconds of game time between requests
  bool blackAD = true;    // passed as restrictAD
  ADName adName = ADName::AutoAD;
  // Object template of the optional pop-up panel ("" = none).
  std::string popPanelTemplate;
  // The panel made from the template; lost with the scene it was made in.
  engine::Handle<engine::GameObject> panelShowing;

  // One request plus the panel, then schedules itself again. Called by the timer only.
  void Show();

  void onCreate() override;
  void onStart() override;

  static engine::Handle<NativeTimer> instance;
  static bool existTimer;
  static void resetSharedState();
};
