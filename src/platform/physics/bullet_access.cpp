/*
 * Lets platform code cross between components and Bullet bodies. Lookups from Bullet go through
 * the record named by the object's user indices, so an object without a live record gives nullptr.
 */
#include "platform/core/engine.h"
#include "platform/physics/internal/bullet_access.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/physics/internal/bullet_world.h"
#include "platform/physics/rigidbody.h"

namespace engine::bullet {

btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& world) { return world.impl().world; }

btRigidBody* bodyOf(Rigidbody& rb) {
  if (!rb.inWorld()) return nullptr;
  PhysicsWorld::Impl& w = rb.gameObject().engine().system<PhysicsWorld>().impl();
  // A waiting Rigidbody gets its body here. During the step flush does nothing, so the result can
  // still be nullptr.
  if (!w.bodyOf(rb)) w.flush();
  return w.bodyOf(rb);
}

Collider* colliderOf(PhysicsWorld& world, const btCollisionObject& object, int childIndex) {
  const physics_detail::BodyRecord* rec = world.impl().record(&object);
  // With index -1, a compound of several colliders gives nullptr.
  return rec ? rec->colliderAt(childIndex) : nullptr;
}

Rigidbody* rigidbodyOf(PhysicsWorld& world, const btCollisionObject& object) {
  const physics_detail::BodyRecord* rec = world.impl().record(&object);
  return rec ? rec->rigidbody.get() : nullptr;
}

int addBodyRemovedListener(PhysicsWorld& world, std::function<void(btRigidBody&)> listener) {
  PhysicsWorld::Impl& w = world.impl();
  int id = w.nextListenerId++;
  w.removedListeners.emplace_back(id, std::move(listener));
  return id;
}

void removeBodyRemovedListener(PhysicsWorld& world, int id) {
  auto& list = world.impl().removedListeners;
  // A listener may remove itself while being called, since destroyRecord walks a copy.
  std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine::bullet
