/*
 * Resolves the handles stored in a contact or a ray hit. Collision needs its collider alive, while
 * RaycastHit gives nullptr once it is gone.
 */
#include "platform/physics/collision.h"

#include <glm/geometric.hpp>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/rigidbody.h"

namespace engine {

Collider& Collision::collider() const { return *otherCollider; }

Rigidbody* Collision::rigidbody() const { return otherRigidbody.get(); }

GameObject& Collision::gameObject() const {
  if (Rigidbody* rb = otherRigidbody.get()) return rb->gameObject();
  return otherCollider->gameObject();
}

Transform& Collision::transform() const { return gameObject().transform(); }

// A relative velocity of (3, 0, 4) gives 5 m/s.
float Collision::impactSpeed() const { return glm::length(relativeVelocity); }

Collider* RaycastHit::collider() const { return colliderRef.get(); }

Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider();
  return c ? c->attachedRigidbody() : nullptr;
}

GameObject* RaycastHit::gameObject() const {
  Collider* c = collider();
  // Unlike Collision, this names the collider's own object even when a Rigidbody above owns it.
  return c ? &c->gameObject() : nullptr;
}

}  // namespace engine
