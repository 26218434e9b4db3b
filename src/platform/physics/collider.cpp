/*
 * Tells the physics world when a collider arrives, leaves or changes shape. The world only queues
 * the building work, and the next flush assigns a body and builds the shape.
 */
#include "platform/physics/collider.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/internal/bullet_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

void Collider::reflect(Reflector<Collider>& r) {
  r.field("isTrigger", &Collider::isTrigger_);
}

void Collider::onEnable() {
  registered_ = true;
  gameObject().engine().system<PhysicsWorld>().impl().colliderArrived(*this);
}

void Collider::onDisable() {
  registered_ = false;
  if (PhysicsWorld::Impl* w = physics_detail::worldOf(*this)) w->colliderLeft(*this);
}

void Collider::setTrigger(bool on) {
  if (on == isTrigger_) return;
  isTrigger_ = on;
  // The next flush re-homes the collider, as triggers get a record of their own.
  shapeChanged();
}

void Collider::shapeChanged() {
  if (!registered_) return;
  if (PhysicsWorld::Impl* w = physics_detail::worldOf(*this)) w->colliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // A disabled Rigidbody is passed over in favour of an active one higher up.
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->inWorld()) return rb;
  return nullptr;
}

GameObject& Collider::bodyObject() const {
  Rigidbody* rb = attachedRigidbody();
  return rb ? rb->gameObject() : gameObject();
}

}  // namespace engine
