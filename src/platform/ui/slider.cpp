/*
 * Keeps a slider's value inside its range and mirrors it in the anchors of the fill and handle
 * rects. Code and pointer input meet in set(), which constrains the value, stores it, re-anchors
 * the rects and then tells the listeners. Pointer positions first become a 0..1 fraction along the
 * slider.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"

namespace engine {

void Slider::reflect(Reflector<Slider>& r) {
  r.field("value", &Slider::value_)
      .field("minValue", &Slider::min_)
      .field("maxValue", &Slider::max_)
      .field("wholeNumbers", &Slider::wholeNumbers_)
      .field("direction", &Slider::direction_)
      .field("onValueChanged", [](const Slider& s) -> const std::vector<UiBinding>& { return s.onValueChanged.bindings(); });
}

float Slider::constrain(float v) const {
  // A range given upside down still works, as the widget this mirrors allows.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  if (wholeNumbers_) v = std::round(v);
  return v;
}

void Slider::set(float v, bool notify) {
  v = constrain(v);
  // Compared after constraining: asking for 2 on a 0..1 slider already at 1 is no change and runs
  // no listener.
  const bool changed = v != value_;
  value_ = v;
  updateVisuals();
  // Last, so a listener that reads the slider sees the new value and the moved rects.
  if (changed && notify) onValueChanged.invoke(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

float Slider::normalizedValue() const {
  // An empty range would divide by zero below.
  if (max_ == min_) return 0;
  // Also holds for a reversed range: min 10, max 0 and value 7.5 give -2.5 / -10 = 0.25.
  return math::clamp01((value_ - min_) / (max_ - min_));
}

void Slider::setNormalizedValue(float t) { setValue(math::lerp(min_, max_, math::clamp01(t))); }

void Slider::setMinValue(float v) {
  // Going through set() matters even if the value stays the same, because its fraction of the
  // range has moved and the rects must follow.
  min_ = v;
  set(value_, true);
}
void Slider::setMaxValue(float v) {
  max_ = v;
  set(value_, true);
}
void Slider::setWholeNumbers(bool on) {
  wholeNumbers_ = on;
  set(value_, true);
}
void Slider::setDirection(SliderDirection d) {
  direction_ = d;
  updateVisuals();
}

void Slider::setFillRect(RectTransform* r) {
  fillRect_ = r;
  updateVisuals();
}
void Slider::setHandleRect(RectTransform* r) {
  handleRect_ = r;
  updateVisuals();
}

void Slider::updateVisuals() {
  const float t = normalizedValue();
  // Turns the span lo..hi along the slider into min and max anchors, with y growing downward. For
  // 0..0.25, RightToLeft gives x from 0.75 to 1.
  auto anchorsFor = [&](float lo, float hi) -> std::pair<Vec2, Vec2> {
    switch (direction_) {
      case SliderDirection::LeftToRight: return {{lo, 0}, {hi, 1}};
      case SliderDirection::RightToLeft: return {{1 - hi, 0}, {1 - lo, 1}};
      case SliderDirection::TopToBottom: return {{0, lo}, {1, hi}};
      case SliderDirection::BottomToTop: return {{0, 1 - hi}, {1, 1 - lo}};
    }
    return {{lo, 0}, {hi, 1}};
  };
  if (RectTransform* f = fillRect_.get()) {
    auto [a, b] = anchorsFor(0, t);
    f->setAnchors(a, b);
  }
  if (RectTransform* h = handleRect_.get()) {
    // Equal ends pin the handle to one point along the slider while it stretches across it.
    auto [a, b] = anchorsFor(t, t);
    h->setAnchors(a, b);
  }
}

void Slider::setFromPointer(Vec2 p) {
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect_.get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect_.get()) area = f->parentRect();
  if (!area) area = getComponent<RectTransform>();
  if (!area) return;
  const Rect r = area->canvasRect();
  const bool horizontal = direction_ == SliderDirection::LeftToRight || direction_ == SliderDirection::RightToLeft;
  const float extent = horizontal ? r.size.x : r.size.y;
  // With no length there is no fraction to compute, so the value stays as it was.
  if (extent <= 0) return;
  float t = horizontal ? (p.x - r.min.x) / extent : (p.y - r.min.y) / extent;
  // Canvas y grows downward, so "bottom to top" counts from the bottom edge.
  if (direction_ == SliderDirection::RightToLeft || direction_ == SliderDirection::BottomToTop) t = 1 - t;
  setNormalizedValue(t);
}

void Slider::onPointerDown(const PointerEventData& e) {
  Selectable::onPointerDown(e);
  if (isInteractable()) setFromPointer(e.position);
}

void Slider::onDrag(const PointerEventData& e) {
  // Only the pointer that holds the slider may move it; a second finger's drag is ignored.
  if (isInteractable() && pressedBy() == e.pointerId) setFromPointer(e.position);
}

void bindValueChanged(Slider& slider, Component& target, std::string method, MessageArg arg) {
  // bind() checks the handler too, but this earlier check puts the slider's path in the error.
  detail::checkBindable(target, method, "slider '" + slider.gameObject().path() + "'");
  slider.onValueChanged.bind(target, std::move(method), std::move(arg));
}

}  // namespace engine
