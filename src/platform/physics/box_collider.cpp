/*
 * Keeps a box's dimensions; both setters report the change to the physics world.
 */
#include "platform/physics/box_collider.h"

#include <glm/common.hpp>

namespace engine {

void BoxCollider::reflect(Reflector<BoxCollider>& r) {
  r.field("center", &BoxCollider::center_).field("size", &BoxCollider::size_);
}

void BoxCollider::setCenter(const Vec3& localCenter) {
  center_ = localCenter;
  shapeChanged();
}

void BoxCollider::setSize(const Vec3& localSize) {
  size_ = glm::max(localSize, Vec3(0.001f));
  shapeChanged();
}

// Bullet boxes take half extents, so the default size of 1 becomes 0.5.
Collider::ShapeDesc BoxCollider::shapeDesc() const { return {center_, size_ * 0.5f}; }

}  // namespace engine
