#pragma once
// Position, rotation and scale of a scene object, local to its parent. World values are
// computed through the parent chain on demand (scenes here are shallow; nothing is cached).
#include <cstdint>

#include "platform/core/math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  GameObject& gameObject() const { return owner_; }
  Transform* parent() const;
  size_t childCount() const;
  Transform& child(size_t index) const;

  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return math::toEuler(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(math::fromEuler(degrees)); }

  Vec3 position() const;
  void setPosition(const Vec3& worldPosition);
  Quat rotation() const;
  void setRotation(const Quat& worldRotation);
  Vec3 eulerAngles() const { return math::toEuler(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(math::fromEuler(degrees)); }
  Vec3 lossyScale() const;

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }

  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }
  // Rotates about the object's own axes by Euler angles in degrees.
  void rotate(const Vec3& eulerDegrees) { setLocalRotation(localRotation_ * math::fromEuler(eulerDegrees)); }
  void lookAt(const Vec3& worldTarget, const Vec3& worldUp = math::kUp);

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }

  // Grows whenever this transform or any ancestor is set; the physics layer compares it to
  // notice when game code moved an object that carries a body.
  uint64_t changeStamp() const;
  // The newest stamp handed to any transform so far. While it stays the same, no transform
  // anywhere has been set (the physics layer then skips looking at each body's transform).
  static uint64_t latestStamp();

 private:
  void touch();
  GameObject& owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 0;
};

}  // namespace engine
