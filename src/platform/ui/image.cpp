/*
 * Stores what a picture shows and how much of it. Each setter returns early when the value is
 * unchanged and otherwise calls markChanged(), so the version inherited from Graphic grows only on
 * real changes. A new visual property needs the same pattern for renderers to notice it.
 */
#include "platform/ui/image.h"

#include "platform/core/math.h"

namespace engine {

void Image::reflect(Reflector<Image>& r) {
  r.field("sprite", &Image::sprite_)
      .field("type", &Image::type_)
      .field("fillAmount", &Image::fillAmount_)
      .field("fillMethod", &Image::fillMethod_)
      .field("fillOrigin", &Image::fillOrigin_)
      .field("fillClockwise", &Image::fillClockwise_)
      .field("preserveAspect", &Image::preserveAspect_);
}

void Image::setSprite(std::string name) {
  if (name == sprite_) return;
  sprite_ = std::move(name);
  markChanged();
}

void Image::setType(ImageType t) {
  if (t == type_) return;
  type_ = t;
  markChanged();
}

void Image::setFillAmount(float amount) {
  // Clamped before the comparison, so setting 1.7 on a full image counts as no change.
  amount = math::clamp01(amount);
  if (amount == fillAmount_) return;
  fillAmount_ = amount;
  markChanged();
}

void Image::setFillMethod(FillMethod m) {
  if (m == fillMethod_) return;
  fillMethod_ = m;
  markChanged();
}

// Stored as given, with no range check against the fill method.
void Image::setFillOrigin(int origin) {
  if (origin == fillOrigin_) return;
  fillOrigin_ = origin;
  markChanged();
}

void Image::setFillClockwise(bool on) {
  if (on == fillClockwise_) return;
  fillClockwise_ = on;
  markChanged();
}

void Image::setPreserveAspect(bool on) {
  if (on == preserveAspect_) return;
  preserveAspect_ = on;
  markChanged();
}

}  // namespace engine
