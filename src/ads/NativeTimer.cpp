/*
 * Repeats an advert request by having Show schedule its own next run. onCreate and onStart let a
 * single timer through, and onStart makes the first schedule.
 */
#include "ads/NativeTimer.h"

#include "ads/ADManager.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"

engine::Handle<NativeTimer> NativeTimer::instance;
bool NativeTimer::existTimer = false;

void NativeTimer::reflect(engine::Reflector<NativeTimer>& r) {
  r.field("interval", &NativeTimer::interval)
      .field("blackAD", &NativeTimer::blackAD)
      .field("adName", &NativeTimer::adName)
      .field("popPanelTemplate", &NativeTimer::popPanelTemplate)
      .field("panelShowing", &NativeTimer::panelShowing)
      .staticField("instance", &instance)
      .staticField("existTimer", &existTimer)
      .handler("Show", &NativeTimer::Show);
}

void NativeTimer::resetSharedState() {
  instance.reset();
  existTimer = false;
}

void NativeTimer::onCreate() {
  if (instance) {
    engine::destroy(gameObject());
    return;
  }
  instance = this;
}

void NativeTimer::onStart() {
  if (gameObject().isDestroyPending()) return;
  // Second guard besides the handle: the flag stays set until resetSharedState, even if the handle
  // has become empty.
  if (existTimer) {
    // Gone at the end of this frame, before anything scheduled could run.
    engine::destroy(gameObject());
    return;
  }
  existTimer = true;
  engine::keepAcrossLoads(gameObject());
  // The first request comes one full interval after the start, so at 30 and then 60 seconds with
  // the default.
  invoke("Show", static_cast<float>(interval));
}

void NativeTimer::Show() {
  // Without callbacks the request leaves currentAD alone, so a rewarded video still awaiting its
  // answer keeps its match.
  ADManager::ShowAD(adName, {}, {}, blackAD);
  if (!popPanelTemplate.empty()) {
    if (engine::GameObject* panel = panelShowing.get(); panel && !panel->isDestroyPending()) {
      panel->setActive(true);
    } else {
      panelShowing = engine::instantiate(popPanelTemplate);
    }
  }
  invoke("Show", static_cast<float>(interval));
}
