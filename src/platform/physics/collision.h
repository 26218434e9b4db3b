#pragma once
// What a behaviour learns in onCollisionEnter: the other side of a contact that began in the
// last fixed step. Valid for the call; keep the handles, not references, if you store it.
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct Collision {
  Handle<Collider> otherCollider;
  Handle<Rigidbody> otherRigidbody;  // empty when the other side is a static collider
  // The other side's velocity minus this side's, at the contact point, just before the step
  // in which they met (m/s, world frame). Its length is the impact speed.
  Vec3 relativeVelocity{0, 0, 0};
  Vec3 contactPoint{0, 0, 0};   // world, metres
  Vec3 contactNormal{0, 1, 0};  // world, unit, pointing from the other side towards this one

  // The other side's collider (one box of a compound body).
  Collider& collider() const;
  // nullptr when the other side is static.
  Rigidbody* rigidbody() const;
  // The other body's object: its Rigidbody's object, or the collider's object when static.
  // Tag checks ("Player") read this.
  GameObject& gameObject() const;
  Transform& transform() const;
  float impactSpeed() const;
};

}  // namespace engine
