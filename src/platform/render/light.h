#pragma once
// The sun: a directional light shining along its object's forward axis (+z), which casts the
// scene's shadows. The renderer uses the first enabled light it finds; a scene without one is
// lit by a default sun from high up on the left.
#include "platform/core/reflect.h"

namespace engine {

class Light : public Behaviour {
  SPOTON_COMPONENT(Light, Behaviour)
 public:
  Color color() const { return color_; }
  void setColor(const Color& c) { color_ = c; }
  float intensity() const { return intensity_; }
  void setIntensity(float v) { intensity_ = v; }
  bool shadows() const { return shadows_; }
  void setShadows(bool on) { shadows_ = on; }

 private:
  Color color_{1.0f, 0.96f, 0.88f, 1};
  float intensity_ = 1.0f;
  bool shadows_ = true;
};

}  // namespace engine
