#pragma once
// Base of the widgets the player operates (Button, Slider): the interactable flag and the
// colour tint that shows the widget's state.
//
// The tint is not written into the target graphic's colour (game code sets those colours
// itself, for example to highlight the chosen quality button); a renderer multiplies tint()
// into the target graphic when drawing it.
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/pointer_receiver.h"

namespace engine {

class Graphic;

struct ColorBlock {
  Color normal{1, 1, 1, 1};
  Color pressed{0.784f, 0.784f, 0.784f, 1};
  Color disabled{0.784f, 0.784f, 0.784f, 0.5f};
};

class Selectable : public Behaviour, public PointerReceiver {
  SPOTON_COMPONENT(Selectable, Behaviour)
 public:
  // The designer's flag.
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  // What the pointer sees: the flag, the component enabled and no CanvasGroup above saying no.
  bool isInteractable() const;
  bool isPressed() const { return pressedBy_ >= 0; }

  // The graphic that shows the state (default: the first Graphic on this object).
  Graphic* targetGraphic() const;
  void setTargetGraphic(Graphic* g);
  ColorBlock& colors() { return colors_; }
  const ColorBlock& colors() const { return colors_; }
  Color tint() const;

  void onPointerDown(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
  void onDisable() override { pressedBy_ = -1; }

 protected:
  // The pointer that is holding this widget down, or -1.
  int pressedBy() const { return pressedBy_; }

 private:
  bool interactable_ = true;
  int pressedBy_ = -1;
  Handle<Graphic> targetGraphic_;
  ColorBlock colors_;
};

}  // namespace engine
