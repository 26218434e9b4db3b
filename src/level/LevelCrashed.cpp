/*
 * Ends the level when the player's vehicle enters the trigger: the panel, the advert and the
 * controls are handled at once, while stopping time and removing the vehicle wait for
 * showPromptDelay.
 */
#include "level/LevelCrashed.h"

#include "ads/ADManager.h"
#include "level/FailReason.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/collider.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/PrefKeys.h"

void LevelCrashed::reflect(engine::Reflector<LevelCrashed>& r) {
  r.field("levelFailed", &LevelCrashed::levelFailed)
      .field("mycarController", &LevelCrashed::mycarController)
      .field("controllObj", &LevelCrashed::controllObj)
      .handler("showPromptDelay", &LevelCrashed::showPromptDelay);
}

void LevelCrashed::onStart() { mycarController = engine::world::findObjectOfType<engine::VehicleController>(); }

void LevelCrashed::onTriggerEnter(engine::Collider& other) {
  // The tag is read from the collider's body object, so a part of the vehicle need not carry it.
  if (!other.bodyObject().compareTag("Player")) return;
  FailReason::Show(levelFailed.get(), FailCause::FellIntoWater);
  ADManager::ShowAD(ADName::CrashAD, {}, {}, false);
  if (engine::GameObject* controls = controllObj.get()) controls->setActive(false);
  if (engine::VehicleController* v = mycarController.get(); v && PlayerPrefs::GetInt(PrefKeys::Controll) == 1)
    v->steeringWheelControl = false;
  invoke("showPromptDelay", 0.5f);
  engine::Log::info("Crashed : " + gameObject().name());
}

void LevelCrashed::showPromptDelay() {
  // Time may stop only here: the delay runs in scaled time and would not elapse at scale 0.
  engine::Time::setTimeScale(0);
  if (engine::VehicleController* v = mycarController.get()) engine::destroy(v->gameObject());
}
