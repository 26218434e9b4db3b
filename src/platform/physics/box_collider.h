#pragma once
// An axis-aligned box in its object's local space: `center` and full `size` (metres, before
// the object's scale; the world box is scaled by the object's lossy scale).
#include "platform/physics/collider.h"

namespace engine {

class BoxCollider final : public Collider {
  SPOTON_COMPONENT(BoxCollider, Collider)

 public:
  Vec3 center() const { return center_; }
  void setCenter(const Vec3& localCenter);
  Vec3 size() const { return size_; }
  // Components below 0.001 are raised to it: a body needs some thickness.
  void setSize(const Vec3& localSize);

  ShapeDesc shapeDesc() const override;

 private:
  Vec3 center_{0, 0, 0};
  Vec3 size_{1, 1, 1};
};

}  // namespace engine
