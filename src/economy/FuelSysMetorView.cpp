/*
 * Connects a gauge to the shared fuel model and keeps its display part and countdown text current.
 * The first frame finds the model, subscribes, binds the button and starts the text routine; after
 * that each fuel event is passed on to the display part. Disabling stops only the text routine,
 * while the subscription lasts until destruction.
 */
#include "economy/FuelSysMetorView.h"

#include "economy/BaseMetorPart.h"
#include "economy/FuelSysMediator.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/routine.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

void FuelSysMetorView::reflect(engine::Reflector<FuelSysMetorView>& r) {
  r.field("metorPart", &FuelSysMetorView::metorPart)
      .field("button", &FuelSysMetorView::button)
      .field("infiFuelText", &FuelSysMetorView::infiFuelText)
      .field("trackInfiFuel", &FuelSysMetorView::trackInfiFuel)
      .field("mediator", &FuelSysMetorView::mediator);
}

void FuelSysMetorView::OnFuelUpdate(float currentFuel, float nextConsume, float maxFuel) {
  if (BaseMetorPart* part = metorPart.get()) part->OnFuelUpdate(currentFuel, nextConsume, maxFuel);
}

void FuelSysMetorView::onStart() {
  mediator = FuelSysMediator::Instance();
  FuelSysMediator* m = mediator.get();
  if (!m) {
    engine::Log::error("fuel gauge '" + gameObject().path() + "' found no fuel model; it shows nothing");
    return;
  }
  // The callback looks the gauge up through a handle on each event instead of keeping a raw
  // pointer, so an event that finds no gauge does nothing.
  engine::Handle<FuelSysMetorView> self(this);
  subscription_ = m->OnFuelUpdate.add([self](float current, float next, float max) {
    if (FuelSysMetorView* v = self.get()) v->OnFuelUpdate(current, next, max);
  });
  button = getComponent<engine::Button>();
  if (engine::Button* b = button.get()) engine::bindClick(*b, *m, "OpenFillFuelPanel");
  StartTrack();
  // The event reports changes only, so the present values are pushed once by hand.
  OnFuelUpdate(m->currentFuel, m->levelFuelCost, m->maxFuel);
}

// Without a model nothing starts here; onStart starts the routine itself once it has found one.
void FuelSysMetorView::onEnable() {
  if (mediator) StartTrack();
}

void FuelSysMetorView::onDisable() { StopTrack(); }

void FuelSysMetorView::onDestroy() {
  // Tokens count up from 1, so 0 means that no subscription was made.
  if (FuelSysMediator* m = FuelSysMediator::Instance(); m && subscription_) m->OnFuelUpdate.remove(subscription_);
  subscription_ = 0;
  StopTrack();
}

void FuelSysMetorView::StartTrack() { trackInfiFuel = startRoutine(TrackInfiFuel()); }

void FuelSysMetorView::StopTrack() {
  if (trackInfiFuel) stopRoutine(trackInfiFuel);
  trackInfiFuel = 0;
}

engine::Routine FuelSysMetorView::TrackInfiFuel() {
  for (;;) {
    FuelSysMediator* m = mediator.get();
    if (engine::Text* t = infiFuelText.get())
      t->setText(m && m->InfiFuel() ? "无限燃油:" + m->RemainInfiFuelStr() : std::string());
    co_await engine::realSeconds(1);
  }
}
