/*
 * Keeps the colour and pointer flag of a visible widget and combines its own alpha with that of
 * the groups above it.
 */
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace engine {

void Graphic::reflect(Reflector<Graphic>& r) {
  r.field("color", &Graphic::color_).field("raycastTarget", &Graphic::raycastTarget_);
}

void Graphic::setColor(const Color& c) {
  // Setting the same colour leaves the version alone, so caches built on it stay valid.
  if (c == color_) return;
  color_ = c;
  markChanged();
}

RectTransform* Graphic::rectTransform() const { return getComponent<RectTransform>(); }

// Own alpha 0.8 under a group at 0.5 gives 0.4.
float Graphic::effectiveAlpha() const { return color_.a * CanvasGroup::alphaAt(gameObject()); }

}  // namespace engine
