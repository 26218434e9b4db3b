/*
 * Draws the refill panel and hands its presses to the mediator, which owns the tank, the video
 * count and the window. Init supplies the model; until then the purchase buttons and OnUpdateView
 * return early. After that the panel is redrawn from two sides: the mediator calls OnUpdateView
 * after a purchase for the price and the track, while a routine rewrites the countdown every
 * second until the panel is closed.
 */
#include "economy/FuelSysFillView.h"

#include "economy/FuelSysMediator.h"
#include "economy/FuelSysViewFragment.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/horizontal_layout_group.h"
#include "platform/ui/text.h"
#include "state/CommonToast.h"
#include "state/GameFormat.h"

namespace {
constexpr const char* kFullToast = "燃油已满!";
}

void FuelSysFillView::reflect(engine::Reflector<FuelSysFillView>& r) {
  r.field("fragments", &FuelSysFillView::fragments)
      .field("buyFuelText", &FuelSysFillView::buyFuelText)
      .field("title", &FuelSysFillView::title)
      .field("infiFuelText", &FuelSysFillView::infiFuelText)
      .field("buyFuelBtn", &FuelSysFillView::buyFuelBtn)
      .field("buyFuelWithADBtn", &FuelSysFillView::buyFuelWithADBtn)
      .field("closeBtn", &FuelSysFillView::closeBtn)
      .field("fragmentPrototype", &FuelSysFillView::fragmentPrototype)
      .field("fragmentParent", &FuelSysFillView::fragmentParent)
      .field("endPoint", &FuelSysFillView::endPoint)
      .field("mediator", &FuelSysFillView::mediator)
      .field("trackInfiFuel", &FuelSysFillView::trackInfiFuel)
      .handler("OnUpdateView", &FuelSysFillView::OnUpdateView)
      .handler("OnBuyFuelWithADPress", &FuelSysFillView::OnBuyFuelWithADPress)
      .handler("OnBuyFuelPress", &FuelSysFillView::OnBuyFuelPress)
      .handler("OnClosePress", &FuelSysFillView::OnClosePress);
}

// Handlers are bound by name, so these strings have to match the ones registered in reflect.
void FuelSysFillView::onCreate() {
  if (engine::Button* b = buyFuelWithADBtn.get()) engine::bindClick(*b, *this, "OnBuyFuelWithADPress");
  if (engine::Button* b = buyFuelBtn.get()) engine::bindClick(*b, *this, "OnBuyFuelPress");
  if (engine::Button* b = closeBtn.get()) engine::bindClick(*b, *this, "OnClosePress");
}

void FuelSysFillView::Init(const std::string& titleContent, FuelSysMediator& model) {
  // Set before anything else here, because the routine and the redraws below read the model
  // through this handle.
  mediator = &model;
  if (engine::Text* t = title.get()) t->setText(titleContent);
  // Without this, a second Init would leave two countdown routines writing the same label.
  if (trackInfiFuel) stopRoutine(trackInfiFuel);
  trackInfiFuel = startRoutine(TrackInfiFuel());
  RebuildTrack();
  OnUpdateView();
}

void FuelSysFillView::OnUpdateView() {
  FuelSysMediator* m = mediator.get();
  if (!m) return;
  if (engine::Text* t = buyFuelText.get()) {
    t->setText("购买燃油\r\n<size=40><color=green>" + GameFormat::Cash(m->FillFuelMoney()) + "</color></size>");
  }
  RebuildTrack();
}

// Marks the node whose index equals the video count. With need = 3 and count = 1 that is node 1; a
// count of 3 matches none of the nodes 0 to 2.
void FuelSysFillView::RebuildTrack() {
  FuelSysMediator* m = mediator.get();
  if (!m) return;
  const int need = m->infiFuelVideoNeed;
  const int count = m->InfiFuelVideoCount();
  for (int i = 0; i < need; ++i) {
    // The size is tested afresh on each pass: with need = 3 an empty list grows through sizes 0, 1
    // and 2, and a later call finds 3 entries and only moves the marker.
    if (static_cast<int>(fragments.size()) < need) {
      engine::HorizontalLayoutGroup* parent = fragmentParent.get();
      engine::GameObject* node = engine::instantiate(fragmentPrototype, parent ? &parent->gameObject() : nullptr);
      FuelSysViewFragment* fragment = node ? node->getComponentInChildren<FuelSysViewFragment>(true) : nullptr;
      if (!fragment) {
        engine::Log::error("the track node template \"" + fragmentPrototype + "\" gave no FuelSysViewFragment");
        return;
      }
      fragments.emplace_back(fragment);
      fragment->Init(i, i == count);
    } else if (FuelSysViewFragment* fragment = fragments[static_cast<size_t>(i)].get()) {
      fragment->SetInCurrentPos(i == count);
    }
  }
  if (FuelSysViewFragment* end = endPoint.get()) {
    end->Init(need, m->InfiFuel());
    // The end node stays last in the row whatever was added before it.
    if (engine::GameObject* row = end->gameObject().parent()) end->gameObject().setSiblingIndex(row->children().size() - 1);
  }
}

// The model is fetched again on each pass, so no plain pointer is held across the wait. InfiFuel()
// also writes: polling it here lets a full video count return to zero soon after the window ends,
// even with no button pressed.
engine::Routine FuelSysFillView::TrackInfiFuel() {
  for (;;) {
    FuelSysMediator* m = mediator.get();
    if (engine::Text* t = infiFuelText.get()) t->setText(m && m->InfiFuel() ? m->RemainInfiFuelStr() : "24小时无限燃油");
    co_await engine::realSeconds(1);
  }
}

void FuelSysFillView::OnBuyFuelWithADPress() {
  FuelSysMediator* m = mediator.get();
  if (!m) return;
  if (!m->InfiFuel())
    m->BuyFuelWithAD();
  else
    CommonToast::Toast(kFullToast);
}

void FuelSysFillView::OnBuyFuelPress() {
  FuelSysMediator* m = mediator.get();
  if (!m) return;
  if (!m->InfiFuel() && m->maxFuel > m->currentFuel)
    m->BuyFuel();
  else
    CommonToast::Toast(kFullToast);
}

// The routine loops forever, so it is stopped by hand, and the id is zeroed to keep a later check
// from stopping it twice. ReleaseView comes last because it destroys the panel.
void FuelSysFillView::OnClosePress() {
  if (trackInfiFuel) stopRoutine(trackInfiFuel);
  trackInfiFuel = 0;
  if (FuelSysMediator* m = mediator.get()) m->ReleaseView();
}
