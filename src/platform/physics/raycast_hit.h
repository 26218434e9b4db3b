#pragma once
// The nearest thing a ray met.
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

// Whether rays see trigger volumes. Rays ignore them unless asked, so a trigger over the road
// never reads as ground.
enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  Vec3 point{0, 0, 0};   // world, metres
  Vec3 normal{0, 1, 0};  // world, unit, surface normal facing the ray's origin side
  float distance = 0;    // metres from the ray's origin
  Handle<Collider> colliderRef;

  Collider* collider() const;
  Rigidbody* rigidbody() const;       // nullptr for a static collider
  GameObject* gameObject() const;     // the collider's object
};

}  // namespace engine
