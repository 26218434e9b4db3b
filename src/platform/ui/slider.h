#pragma once
// A slider: a value between min and max, set by code or by pressing and dragging the pointer
// along the slider. Every change of the value (by code or pointer) runs onValueChanged with the
// new value, except setValueWithoutNotify.
//
// The pointer maps to a value across the handle's parent rect (or the fill's parent, or the
// slider's own rect when neither is set); a press jumps the value to where it landed. The fill
// and handle rects, when set, are re-anchored to show the value, so a renderer just draws them.
#include <string>

#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace engine {

enum class SliderDirection { LeftToRight, RightToLeft, TopToBottom, BottomToTop };

class Slider : public Selectable {
  SPOTON_COMPONENT(Slider, Selectable)
 public:
  // Binding with no argument of its own: the handler gets the new value (a handler without a
  // parameter, like the settings panel's, just runs).
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  // Clamped to min..max and rounded with whole numbers on; listeners run only on a change.
  void setValue(float v);
  void setValueWithoutNotify(float v);
  float normalizedValue() const;
  void setNormalizedValue(float t);

  float minValue() const { return min_; }
  float maxValue() const { return max_; }
  // The value is brought into the new range (listeners run if that changes it).
  void setMinValue(float v);
  void setMaxValue(float v);
  bool wholeNumbers() const { return wholeNumbers_; }
  void setWholeNumbers(bool on);
  SliderDirection direction() const { return direction_; }
  void setDirection(SliderDirection d);

  void setFillRect(RectTransform* r);
  void setHandleRect(RectTransform* r);
  RectTransform* fillRect() const { return fillRect_.get(); }
  RectTransform* handleRect() const { return handleRect_.get(); }

  void onPointerDown(const PointerEventData& e) override;
  void onDrag(const PointerEventData& e) override;

 private:
  float constrain(float v) const;
  void set(float v, bool notify);
  void setFromPointer(Vec2 canvasPoint);
  void updateVisuals();

  float value_ = 0;
  float min_ = 0;
  float max_ = 1;
  bool wholeNumbers_ = false;
  SliderDirection direction_ = SliderDirection::LeftToRight;
  Handle<RectTransform> fillRect_;
  Handle<RectTransform> handleRect_;
};

void bindValueChanged(Slider& slider, Component& target, std::string method, MessageArg arg = {});

}  // namespace engine
