/*
 * Wires the buttons to one confirmation panel and passes the player's choice to the host. onStart
 * reads `yes` and `no` once to add the click listeners, so Reset, which can replace both, has to
 * run before it.
 */
#include "pages/ClearPackageData.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/button.h"

namespace {

// Depth-first search: a child's whole subtree is looked through before its next sibling, and the
// first exact match wins. The root itself is not tested.
engine::GameObject* findDescendant(engine::GameObject& root, std::string_view name) {
  for (engine::GameObject* child : root.children()) {
    if (child->name() == name) return child;
    if (engine::GameObject* found = findDescendant(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void ClearPackageData::reflect(engine::Reflector<ClearPackageData>& r) {
  r.field("pop", &ClearPackageData::pop)
      .field("yes", &ClearPackageData::yes)
      .field("no", &ClearPackageData::no)
      .handler("ClearData", &ClearPackageData::ClearData)
      .handler("setClearData", &ClearPackageData::setClearData);
}

void ClearPackageData::HidePop() {
  if (engine::GameObject* p = pop.get()) p->setActive(false);
}

void ClearPackageData::ClearData() {
  ShowAD("CleanPackageData");
  HidePop();
}

void ClearPackageData::setClearData(const std::string& value) { HideOnMinusOne(value); }

void ClearPackageData::onStart() {
  // The listeners keep a handle, not `this`, and resolve it on each click, so a click after this
  // component is gone does nothing.
  engine::Handle<ClearPackageData> self(this);
  if (auto* own = getComponent<engine::Button>())
    AddClick(*own, [self] {
      // `pop` is looked up at click time, so a panel assigned after onStart is still opened.
      if (ClearPackageData* c = self.get())
        if (engine::GameObject* p = c->pop.get()) p->setActive(true);
    });
  if (engine::Button* y = yes.get())
    AddClick(*y, [self] {
      if (ClearPackageData* c = self.get()) c->ClearData();
    });
  if (engine::Button* n = no.get())
    AddClick(*n, [self] {
      if (ClearPackageData* c = self.get()) c->HidePop();
    });
}

void ClearPackageData::onEnable() { ShowAD("SetZhuxiao", gameObject().name(), "setClearData", "-1"); }

void ClearPackageData::Reset() {
  engine::GameObject* p = pop.get();
  if (!p) {
    engine::Log::info("请放入提醒窗口");
    return;
  }
  engine::Log::info("注销按钮就绪");
  engine::GameObject* y = findDescendant(*p, "Yes");
  engine::GameObject* n = findDescendant(*p, "No");
  // A missing descendant clears the handle, even one set earlier, and onStart then adds no
  // listener for it.
  yes = y ? y->getComponent<engine::Button>() : nullptr;
  no = n ? n->getComponent<engine::Button>() : nullptr;
}
