/*
 * Turns a click, first frame or enabling into an ADManager::ShowAD call; ShowTime is read at
 * creation for the click and at the event itself for the others.
 */
#include "ads/ADMaker.h"

#include "ads/ADManager.h"
#include "platform/ui/button.h"

void ADMaker::reflect(engine::Reflector<ADMaker>& r) {
  r.field("ShowTime", &ADMaker::ShowTime).field("AD", &ADMaker::AD);
}

void ADMaker::Request() { ADManager::ShowAD(AD, {}, {}, false); }

void ADMaker::onCreate() {
  if (ShowTime != ADShowPoint::OnClick) return;
  if (auto* button = getComponent<engine::Button>()) {
    // A handle, so a click after this component is gone does nothing.
    engine::Handle<ADMaker> self(this);
    button->onClick.addListener([self] {
      if (ADMaker* m = self.get()) m->Request();
    });
  }
}

void ADMaker::onStart() {
  if (ShowTime == ADShowPoint::OnFirstFrame) Request();
}

void ADMaker::onEnable() {
  if (ShowTime == ADShowPoint::OnEnabled) Request();
}
