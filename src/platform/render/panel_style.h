#pragma once
// Extra look for a UI Image drawn as a panel: rounded corners, a border, a vertical gradient
// and a soft drop shadow, all drawn by a signed-distance shader so edges stay crisp at any
// window size. Put it on the same object as the Image. Images whose sprite is one of the panel
// sprites ("panel", "button", "rounded", "pill", "circle", ... see sprite_library.h) are drawn
// as panels even without one; this component overrides their defaults.
#include "platform/core/reflect.h"

namespace engine {

class PanelStyle : public Behaviour {
  SPOTON_COMPONENT(PanelStyle, Behaviour)
 public:
  // Corner radius in canvas units; below 0 keeps the sprite's own (a plain "" sprite has 0).
  float cornerRadius = -1;
  float borderWidth = 0;  // canvas units, drawn inside the edge
  Color borderColor{1, 1, 1, 1};
  // With `gradient` on, the fill runs from the Image's colour at the top to `gradientBottom`
  // at the bottom (both multiplied by the Image's alpha).
  bool gradient = false;
  Color gradientBottom{0.7f, 0.7f, 0.7f, 1};
  // A blurred copy of the panel's shape drawn below it.
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.35f};
  Vec2 shadowOffset{0, 4};     // canvas units, y down
  float shadowSoftness = 10;   // canvas units of blur
};

}  // namespace engine
