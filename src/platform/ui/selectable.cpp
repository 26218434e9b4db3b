/*
 * Remembers which pointer holds a widget down and works out its tint from that on demand, so no
 * stored colour has to be refreshed when the state changes.
 */
#include "platform/ui/selectable.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"

namespace engine {

void Selectable::reflect(Reflector<Selectable>& r) {
  r.field("interactable", &Selectable::interactable_).field("pressed", [](const Selectable& s) { return s.isPressed(); });
}

bool Selectable::isInteractable() const {
  return interactable_ && enabled() && CanvasGroup::interactableAt(gameObject());
}

Graphic* Selectable::targetGraphic() const {
  if (Graphic* g = targetGraphic_.get()) return g;
  return getComponent<Graphic>();
}

void Selectable::setTargetGraphic(Graphic* g) { targetGraphic_ = g; }

Color Selectable::tint() const {
  // Tested before the press, so a held widget that stops being interactable shows the disabled
  // colour.
  if (!isInteractable()) return colors_.disabled;
  return isPressed() ? colors_.pressed : colors_.normal;
}

void Selectable::onPointerDown(const PointerEventData& e) {
  if (isInteractable()) pressedBy_ = e.pointerId;
}

void Selectable::onPointerUp(const PointerEventData& e) {
  // Releasing any other pointer leaves the hold in place.
  if (pressedBy_ == e.pointerId) pressedBy_ = -1;
}

}  // namespace engine
