/*
 * Flips the shared reverse flag and swaps the button's picture, on a press or on a request from
 * the automation. onStart installs a handler that goes through showReverse, so both ways obey the
 * same block while the level is paused or over; onDestroy takes the handler out.
 */
#include "level/ReverseGearSR.h"

#include "level/LevelManager.h"
#include "platform/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/vehicle/vehicle_automation.h"

void ReverseGearSR::reflect(engine::Reflector<ReverseGearSR>& r) {
  r.field("gearSP", &ReverseGearSR::gearSP)
      .field("playerObj", &ReverseGearSR::playerObj)
      .staticField("isReverseGear", &ReverseGearSR::isReverseGear)
      .handler("showReverse", &ReverseGearSR::showReverse)
      .handler("showReverseButton", &ReverseGearSR::showReverseButton);
}

void ReverseGearSR::onStart() {
  if (auto* v = engine::world::findObjectOfType<engine::VehicleController>()) {
    playerObj = &v->gameObject();
    playerBody_ = v->gameObject().getComponent<engine::Rigidbody>();
  }
  // The handler keeps a handle instead of a raw pointer, so it can tell when the button is gone
  // and then set the flag directly.
  engine::Handle<ReverseGearSR> self(this);
  engine::setReverseRequestHandler([self](bool on) {
    if (ReverseGearSR* button = self.get()) {
      // showReverse only toggles, so a request for the state already set must be dropped or it
      // would undo it.
      if (isReverseGear != on) button->showReverse();
    } else {
      isReverseGear = on;
    }
  });
}

void ReverseGearSR::onDestroy() { engine::setReverseRequestHandler({}); }

void ReverseGearSR::showReverse() {
  if (LevelManager* lm = LevelManager::StaticInstance.get())
    if (lm->isPauseMenu || lm->isLevelComplete || lm->isLevelFailed) return;
  // The flip of the flag, with the picture of the gear it leaves engaged.
  size_t sprite = isReverseGear ? 0 : 1;
  // A missing image or sprite skips the picture only; the flag still flips.
  if (auto* img = gameObject().getComponent<engine::Image>(); img && sprite < gearSP.size())
    img->setSprite(gearSP[sprite]);
  isReverseGear = !isReverseGear;
}

void ReverseGearSR::showReverseButton() { showReverse(); }
