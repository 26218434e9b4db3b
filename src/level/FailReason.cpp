#include "level/FailReason.h"

#include "localization/ChineseLocalization.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"

namespace FailReason {

std::string_view Key(FailCause cause) {
  switch (cause) {
    case FailCause::TimeUp: return "TIME UP";
    case FailCause::VehicleDamaged: return "VEHICLE DAMAGED";
    case FailCause::FellIntoWater: return "FELL INTO WATER";
    case FailCause::TooManyCollisions: return "TOO MANY COLLISIONS";
  }
  return "TIME UP";
}

void Show(engine::GameObject* failedPanel, FailCause cause) {
  if (!failedPanel) return;
  for (engine::Text* t : failedPanel->getComponentsInChildren<engine::Text>(true))
    if (t->gameObject().name() == kCaptionName) t->setText(ChineseLocalization::Translate(Key(cause)));
  failedPanel->setActive(true);
}

}  // namespace FailReason
