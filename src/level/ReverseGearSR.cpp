/*
 * Flips the shared reverse flag from the button or from an automation request, and keeps the
 * button's face in step with the gear. Both inputs end in showReverse, which holds the menu
 * checks, while onUpdate repaints when the vehicle's own gear changes the answer.
 */
#include "level/ReverseGearSR.h"

#include "level/LevelManager.h"
#include "platform/engine.h"
#include "platform/physics/rigidbody.h"
#include "localization/ChineseLocalization.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_automation.h"

void ReverseGearSR::reflect(engine::Reflector<ReverseGearSR>& r) {
  r.field("gearSP", &ReverseGearSR::gearSP)
      .field("playerObj", &ReverseGearSR::playerObj)
      .field("showsReverse", &ReverseGearSR::showsReverse)
      .staticField("isReverseGear", &ReverseGearSR::isReverseGear)
      .handler("showReverse", &ReverseGearSR::showReverse)
      .handler("showReverseButton", &ReverseGearSR::showReverseButton);
}

void ReverseGearSR::onStart() {
  if (auto* v = engine::world::findObjectOfType<engine::VehicleController>()) {
    playerObj = &v->gameObject();
    playerBody_ = v->gameObject().getComponent<engine::Rigidbody>();
  }
  // The handler holds a handle, not a bare pointer, so a request arriving after the button is gone
  // finds it empty and sets the flag directly.
  engine::Handle<ReverseGearSR> self(this);
  engine::setReverseRequestHandler([self](bool on) {
    if (ReverseGearSR* button = self.get()) {
      // showReverse toggles, so a request for the state already set must not reach it.
      if (isReverseGear != on) button->showReverse();
    } else {
      isReverseGear = on;
    }
  });
}

void ReverseGearSR::onUpdate() {
  bool reverse = isReverseGear;
  if (engine::GameObject* p = playerObj.get())
    if (auto* v = p->getComponent<engine::VehicleController>()) reverse = reverse || v->currentGear() < 0;
  // Repaints on a change, or while the letter is missing or still blank.
  if (reverse != showsReverse || !gearLetter || gearLetter->text().empty()) paintFace(reverse);
}

void ReverseGearSR::paintFace(bool reverse) {
  showsReverse = reverse;
  if (engine::Text* t = gearLetter.get()) {
    t->setText(reverse ? "R" : "D");
    t->setColor(reverse ? engine::Color{1.0f, 0.55f, 0.2f, 1} : engine::Color{0.45f, 1.0f, 0.5f, 1});
  }
  if (engine::Text* t = gearCaption.get()) t->setText(ChineseLocalization::GearName(reverse));
}

void ReverseGearSR::onDestroy() { engine::setReverseRequestHandler({}); }

// Refused while a menu or result is up, which also drops automation requests made then.
void ReverseGearSR::showReverse() {
  if (LevelManager* lm = LevelManager::StaticInstance.get())
    if (lm->isPauseMenu || lm->isLevelComplete || lm->isLevelFailed) return;
  // The flip of the flag, with the picture of the gear it leaves engaged.
  size_t sprite = isReverseGear ? 0 : 1;
  if (auto* img = gameObject().getComponent<engine::Image>(); img && sprite < gearSP.size())
    img->setSprite(gearSP[sprite]);
  isReverseGear = !isReverseGear;
  paintFace(isReverseGear);
}

void ReverseGearSR::showReverseButton() { showReverse(); }
