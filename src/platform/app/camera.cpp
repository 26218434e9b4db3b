/*
 * Decides which aspect a camera projects with and which cameras are found, in what order. The
 * lookups search the current engine afresh on each call and cache nothing.
 */
#include "platform/app/camera.h"

#include <algorithm>

#include "platform/app/screen.h"
#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"

namespace engine {

void Camera::reflect(Reflector<Camera>& r) {
  r.field("fieldOfView", &Camera::fieldOfViewDegrees)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("depth", &Camera::depth)
      .field("mirrored", &Camera::mirrored)
      .field("cullingMask", &Camera::cullingMask)
      .field("shadows", &Camera::shadows)
      .field("aspect", [](const Camera& c) { return toJson(c.aspect()); })
      .field("requestedAspect", &Camera::requestedAspect_);
}

float Camera::aspect() const {
  if (requestedAspect_ > 0) return requestedAspect_;
  const float a = Screen::aspect();
  if (!partialViewport() || viewportRect.w <= 0) return a;
  // A viewport 0.25 wide and 0.5 high on a 16:9 screen gives 1.78 * 0.25 / 0.5, about 0.89. The
  // check above keeps a zero height out of the division.
  return a * viewportRect.z / viewportRect.w;
}

bool Camera::partialViewport() const {
  return viewportRect.x > 0 || viewportRect.y > 0 || viewportRect.z < 1 || viewportRect.w < 1;
}

// Zero means no request, so a zero or negative argument acts like resetAspect.
void Camera::setAspect(float aspect) { requestedAspect_ = aspect > 0 ? aspect : 0; }

Camera* Camera::main() {
  for (Camera* c : Engine::current().findObjectsOfType<Camera>(false))
    if (c->gameObject().compareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out = Engine::current().findObjectsOfType<Camera>(false);
  // Stable, so cameras of equal depth keep the order the search returned.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

}  // namespace engine
