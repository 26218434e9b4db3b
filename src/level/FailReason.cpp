/*
 * Names the cause of a lost level and closes the level down. Show captions the failure panel and
 * opens it; LoseLevel goes through Show and then stops play, so it suits callers that want the
 * whole ending at once.
 */
#include "level/FailReason.h"

#include "level/ParkingDestination.h"
#include "localization/ChineseLocalization.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace FailReason {

std::string_view Key(FailCause cause) {
  switch (cause) {
    case FailCause::TimeUp: return "TIME UP";
    case FailCause::VehicleDamaged: return "VEHICLE DAMAGED";
    case FailCause::FellIntoWater: return "FELL INTO WATER";
    case FailCause::TooManyCollisions: return "TOO MANY COLLISIONS";
    case FailCause::MissedStopLine: return "MISSED THE STOP LINE";
    case FailCause::RolledBack: return "ROLLED BACK";
  }
  // Reached by a value outside the enum alone; every named cause returns above.
  return "TIME UP";
}

void Show(engine::GameObject* failedPanel, FailCause cause) {
  if (!failedPanel) return;
  for (engine::Text* t : failedPanel->getComponentsInChildren<engine::Text>(true))
    if (t->gameObject().name() == kCaptionName) t->setText(ChineseLocalization::Translate(Key(cause)));
  failedPanel->setActive(true);
}

void LoseLevel(ParkingDestination& goal, FailCause cause) {
  Show(goal.FailedMenu.get(), cause);
  if (engine::GameObject* controls = goal.Controller.get()) controls->setActive(false);
  if (engine::GameObject* player = engine::world::findWithTag("Player"))
    if (auto* body = player->getComponent<engine::Rigidbody>()) body->setKinematic(true);
  // Last, since the panel and the controls are reached through handles that the goal holds.
  engine::destroy(goal);
}

}  // namespace FailReason
