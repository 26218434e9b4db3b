/*
 * Polls the key bindings each frame and passes presses to the view cycler, reverse control, horn
 * and turn signals, after tinting the HUD buttons from the lamps' state. The early returns set
 * what works when, so the order of the blocks matters.
 */
#include "assists/DrivingKeys.h"

#include "assists/AssistSettings.h"
#include "assists/KeyBindings.h"
#include "assists/TurnSignals.h"
#include "assists/ViewCycler.h"
#include "level/ReverseGearSR.h"
#include "level/SoundController.h"
#include "platform/engine.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_controller.h"

using namespace engine;
using Action = KeyBindings::Action;

void DrivingKeys::reflect(Reflector<DrivingKeys>& r) { r.field("views", &DrivingKeys::views); }

namespace {
constexpr Color kLit{0.3f, 1.0f, 0.4f, 1}, kDark{0.3f, 0.33f, 0.4f, 1}, kHazardLit{1.0f, 0.45f, 0.1f, 1};
void tint(const Handle<Image>& h, bool lit, Color on) {
  if (Image* img = h.get()) img->setColor(lit ? on : kDark);
}
}  // namespace

void DrivingKeys::onUpdate() {
  const KeyBindings& keys = KeyBindings::current();
  VehicleController* car = vehicle_.get();
  // Looks again when the held vehicle is gone or disabled, so the keys follow a change of vehicle.
  if (!car || !car->isActiveAndEnabled()) vehicle_ = car = world::findObjectOfType<VehicleController>();
  if (car)
    if (auto* s = car->gameObject().getComponent<TurnSignals>()) {
      // Hazard lights flash these lamps too, so the arrows stay dark then and only the hazard
      // button blinks, timed by the left lamp.
      tint(leftButton, s->leftLampLit() && !s->hazard, kLit);
      tint(rightButton, s->rightLampLit() && !s->hazard, kLit);
      tint(hazardButton, s->hazard && s->leftLampLit(), kHazardLit);
    }
  // Stands above the pause and control checks so that the view can change during both.
  if (keys.pressedThisFrame(Action::NextView))
    if (ViewCycler* v = views.get()) v->NextView();
  if (Time::timeScale() == 0) return;
  if (!car || !car->canControl) return;
  if (keys.pressedThisFrame(Action::ReverseGear))
    if (ReverseGearSR* r = reverseButton.get()) r->showReverse();
  // This switch silences the horn as well as the indicators; reverse gear, handled above, is
  // unaffected.
  if (!AssistSettings::on(AssistSettings::Switch::Signals)) return;
  if (keys.pressedThisFrame(Action::Horn)) SoundController::Play(&SoundController::PlayHornSound);
  if (auto* s = car->gameObject().getComponent<TurnSignals>()) {
    if (keys.pressedThisFrame(Action::IndicatorLeft)) s->ToggleLeft();
    if (keys.pressedThisFrame(Action::IndicatorRight)) s->ToggleRight();
    if (keys.pressedThisFrame(Action::Hazard)) s->ToggleHazard();
  }
}
