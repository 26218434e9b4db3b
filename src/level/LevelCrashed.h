#pragma once
// LevelCrashed: a crash zone (water, a drop). The player's vehicle driving into its trigger
// fails the level: the failure panel and the crash advert show, and half a second later time
// stops and the vehicle is removed. Anything else entering it is ignored. Works in every mode.
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class VehicleController;
}

class LevelCrashed : public engine::Behaviour {
  SPOTON_COMPONENT(LevelCrashed, engine::Behaviour)
 public:
  engine::Handle<engine::GameObject> levelFailed;  // the failure panel
  engine::Handle<engine::VehicleController> mycarController;  // found on the first frame
  engine::Handle<engine::GameObject> controllObj;  // the on-screen driving controls

  // Run by name 0.5 s of scaled time after the vehicle entered.
  void showPromptDelay();

  void onStart() override;
  void onTriggerEnter(engine::Collider& other) override;
};
