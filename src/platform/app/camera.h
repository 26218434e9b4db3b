#pragma once
// A camera in the world: looks along its object's +Z with +Y up. The renderer draws the
// enabled cameras on active objects in `depth` order (higher last, on top).
//
// A camera may draw into part of the screen only (`viewportRect`, fractions of the screen,
// top-left origin, y down like the canvas): it clears its own rectangle and draws there, so a
// picture-in-picture (a mirror) is one more camera with a higher depth. `mirrored` flips the
// picture left to right, as a mirror shows the world.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {

class Camera : public Behaviour {
  SPOTON_COMPONENT(Camera, Behaviour)
 public:
  // Vertical field of view.
  float fieldOfViewDegrees = 60;
  float nearClip = 0.3f;
  float farClip = 1000;
  float depth = 0;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  // x, y, width, height as fractions of the screen; the default covers all of it.
  Vec4 viewportRect{0, 0, 1, 1};
  bool mirrored = false;
  // Which renderers it draws: those whose layers share a bit with this mask (all by default).
  uint32_t cullingMask = ~0u;
  // Sun shadows in its picture. A small picture (a mirror) looks the same without them and
  // spares the frame a second shadow map.
  bool shadows = true;

  // True unless the camera covers the whole screen.
  bool partialViewport() const;

  // The aspect (width / height) the projection uses: the one requested, else the screen's.
  float aspect() const;
  void setAspect(float aspect);
  void resetAspect() { requestedAspect_ = 0; }
  bool hasRequestedAspect() const { return requestedAspect_ > 0; }

  // The first enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main();
  // Enabled cameras on active objects, in depth order.
  static std::vector<Camera*> allCameras();

 private:
  float requestedAspect_ = 0;
};

}  // namespace engine
