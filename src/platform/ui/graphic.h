#pragma once
// Base of the visible UI widgets (Text, Image): a colour and whether the widget catches the
// pointer. A graphic is drawn only under a Canvas; see UiSystem for the drawing order.
#include <cstdint>

#include "platform/core/reflect.h"
#include "platform/core/math.h"

namespace engine {

class RectTransform;

class Graphic : public Behaviour {
  SPOTON_COMPONENT(Graphic, Behaviour)
 public:
  Color color() const { return color_; }
  void setColor(const Color& c);
  // Whether the widget stops the pointer (and so may cover what lies below it). Images catch
  // it by default, texts do not (a label placed over a button should not swallow its clicks).
  bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

  RectTransform* rectTransform() const;
  // Own colour alpha times the alpha of every CanvasGroup on this object and above it.
  float effectiveAlpha() const;

  // Grows on every change that affects how the widget looks, so a renderer can keep caches
  // (text layout, glyph runs) and rebuild only what changed.
  uint64_t version() const { return version_; }

 protected:
  void markChanged() { ++version_; }
  Color color_{1, 1, 1, 1};
  bool raycastTarget_ = true;

 private:
  uint64_t version_ = 0;
};

}  // namespace engine
