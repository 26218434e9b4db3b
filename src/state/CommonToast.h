#pragma once
// CommonToast: a short notice that rises along a designed curve and then removes itself.
//
//   CommonToast::Toast("燃油已满!");
//
// Toast() makes a fresh copy of the object template "Toast" (a top-level object with a child
// that carries this component and a UI text on it or below it), finds the first CommonToast in
// it and shows the text. Several toasts live side by side, each on its own.
//
// Motion: on its first frame the toast notes its vertical position; every frame its age grows
// by the SCALED frame time, and its height is origin + moveDis * graph(age), the curve value
// clamped to 0..1. When the age reaches the time of the curve's last key the template's
// top-level object is destroyed. At time scale 0 a toast stands still and does not expire.
//
// Units: "vertical position" is up-positive. For a UI widget it is canvas units measured
// upward (the negative of the anchored y, since the canvas's y grows downward), so a positive
// moveDis rises on screen as on a phone; for any other object it is the world y.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "state/AnimationCurve.h"

namespace engine {
class Text;
}

class CommonToast : public engine::Behaviour {
  SPOTON_COMPONENT(CommonToast, engine::Behaviour)

 public:
  static constexpr const char* kTemplateName = "Toast";

  AnimationCurve graph;          // progress of the rise over the age; the last key's time is the lifetime
  float moveDis = 600;           // rise distance (canvas units on a UI toast)
  float lengh = 0;               // seconds of life: the last key's time, taken on the first frame
  float age = 0;                 // seconds since the first frame (scaled time)
  float originY = 0;             // vertical position on the first frame
  float endY = 0;                // originY + moveDis
  engine::Handle<engine::Text> text;  // found on demand

  // Shows `s` in a new copy of the "Toast" template. Nothing (an error is logged) when the
  // template is missing or holds no CommonToast.
  static void Toast(const std::string& s);
  void Init(const std::string& tip);

  void onStart() override;
  void onUpdate() override;

 private:
  float verticalPosition() const;
  void setVerticalPosition(float y);
};
