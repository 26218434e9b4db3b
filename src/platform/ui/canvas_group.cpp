/*
 * Works out the group state that applies to an object by walking from it up to the top of its tree
 * and reading the enabled groups on the way. Nothing is cached, so a changed group shows at the
 * next query.
 */
#include "platform/ui/canvas_group.h"

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {

void CanvasGroup::reflect(Reflector<CanvasGroup>& r) {
  r.field("alpha", &CanvasGroup::alpha_)
      .field("interactable", &CanvasGroup::interactable_)
      .field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
}

void CanvasGroup::setAlpha(float a) { alpha_ = math::clamp01(a); }

// An object under two nested groups of alpha 0.5 gets 0.25.
float CanvasGroup::alphaAt(const GameObject& o) {
  float a = 1;
  for (const GameObject* p = &o; p; p = p->parent())
    for (CanvasGroup* g : p->getComponents<CanvasGroup>())
      if (g->enabled()) a *= g->alpha_;
  return a;
}

// One refusing group anywhere up the chain decides; a nearer group that allows input cannot
// override it.
bool CanvasGroup::interactableAt(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    for (CanvasGroup* g : p->getComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable_) return false;
  return true;
}

bool CanvasGroup::blocksRaycastsAt(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    for (CanvasGroup* g : p->getComponents<CanvasGroup>())
      if (g->enabled() && !g->blocksRaycasts_) return false;
  return true;
}

}  // namespace engine
