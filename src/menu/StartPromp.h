#pragma once
// StartPromp: the start-up splash of the menu, once per run. The first time the menu shows
// after launch the panel stays up for 10 seconds of scaled time and then hides itself; on later
// returns to the menu it stays hidden. Either prompt button ends the waiting (what else they do
// is bound on the scene). "Splashads" is 1 from the time-out until the menu scene is left.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

class StartPromp : public engine::Behaviour {
  SPOTON_COMPONENT(StartPromp, engine::Behaviour)

 public:
  static constexpr float kSplashSeconds = 10;

  static bool startup;  // false at launch, true once the splash has been dealt with
  engine::Handle<engine::GameObject> splashScreen;
  float timer = kSplashSeconds;  // seconds of scaled time left

  void Nothanks();
  void Yes_sure();

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;
};
