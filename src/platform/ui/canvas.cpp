#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/ui/ui_system.h"

namespace engine {

void Canvas::reflect(Reflector<Canvas>& r) {
  r.field("sortOrder", &Canvas::sortOrder_).field("overrideSorting", &Canvas::overrideSorting_);
}

// The event system exists as soon as there is a UI to click on.
void Canvas::onCreate() { (void)gameObject().engine().system<UiSystem>(); }

}  // namespace engine
