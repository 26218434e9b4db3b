#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace engine {

void Canvas::reflect(Reflector<Canvas>& r) {
  r.field("sortOrder", &Canvas::sortOrder_).field("overrideSorting", &Canvas::overrideSorting_);
}

void Canvas::onCreate() {}

}  // namespace engine
