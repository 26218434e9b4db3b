#pragma once
// A mix-in for behaviours that take the pointer on a UI widget (buttons, sliders, and later the
// vehicle package's steering wheel and pedals). UiSystem calls these on the receivers of the
// object that was pressed: the nearest object at or above the topmost raycast target that has
// an enabled behaviour deriving from PointerReceiver.
//
// Press, drag and release go to the receiver that was pressed; onPointerClick follows the
// release only when the release lands on that same receiver.
#include "platform/core/math.h"

namespace engine {

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0, 0};       // canvas units, now
  Vec2 pressPosition{0, 0};  // where the press began
  Vec2 delta{0, 0};          // since the previous event of this pointer
};

class PointerReceiver {
 public:
  virtual ~PointerReceiver() = default;
  virtual void onPointerDown(const PointerEventData& e) { (void)e; }
  virtual void onDrag(const PointerEventData& e) { (void)e; }
  virtual void onPointerUp(const PointerEventData& e) { (void)e; }
  virtual void onPointerClick(const PointerEventData& e) { (void)e; }
};

}  // namespace engine
