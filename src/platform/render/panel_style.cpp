/*
 * Binds the panel's corner, border and gradient settings and its shadow switch by member pointer,
 * under the members' own names.
 */
#include "platform/render/panel_style.h"

namespace engine {

void PanelStyle::reflect(Reflector<PanelStyle>& r) {
  r.field("cornerRadius", &PanelStyle::cornerRadius)
      .field("borderWidth", &PanelStyle::borderWidth)
      .field("borderColor", &PanelStyle::borderColor)
      .field("gradient", &PanelStyle::gradient)
      .field("gradientBottom", &PanelStyle::gradientBottom)
      .field("shadow", &PanelStyle::shadow);
}

}  // namespace engine
