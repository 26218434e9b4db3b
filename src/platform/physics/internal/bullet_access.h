#pragma once
// Platform-internal: the Bullet objects behind the physics components, for platform code that
// extends the simulation (the vehicle package). Includes Bullet; never include it from a
// header that game code sees.
//
// Contracts:
// - A Rigidbody's btRigidBody exists while the Rigidbody is enabled on an active object. It is
//   the same btRigidBody for that whole time; its shape, mass and flags are rebuilt in place
//   when colliders join or leave or the kinematic flag flips (it is taken out of the world and
//   put back for that). It is deleted once the Rigidbody leaves the world: every listener
//   added with addBodyRemovedListener hears of it first, so drop any pointer to it there (a
//   vehicle removes its action from the world).
// - Static colliders and triggers are btRigidBody too (mass 0), so btRaycastVehicle may take
//   any hit as its ground body. Triggers carry CF_NO_CONTACT_RESPONSE.
// - Bullet objects name their record by user index and user index 2; leave both alone. The
//   user pointer is unused.
// - Everything here runs on the main thread, outside the world's step, like game code.
#include <btBulletDynamicsCommon.h>

#include <functional>

#include "platform/core/math.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

namespace bullet {

inline btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) {
  return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
              static_cast<float>(q.z()));
}

btDiscreteDynamicsWorld& dynamicsWorld(PhysicsWorld& world);
// The body of an enabled Rigidbody, joining the world now if it was waiting for the next step;
// nullptr while the Rigidbody is not in the world. The body's origin is the Rigidbody's
// centre of mass.
btRigidBody* bodyOf(Rigidbody& rb);
// Back from a Bullet object to the components; nullptr for objects the physics layer did not
// make. `childIndex` picks the part of a compound body (a ray's or contact point's child index).
Collider* colliderOf(PhysicsWorld& world, const btCollisionObject& object, int childIndex = -1);
Rigidbody* rigidbodyOf(PhysicsWorld& world, const btCollisionObject& object);
inline bool isTrigger(const btCollisionObject& object) { return !object.hasContactResponse(); }

// Returns an id for removeBodyRemovedListener.
int addBodyRemovedListener(PhysicsWorld& world, std::function<void(btRigidBody&)> listener);
void removeBodyRemovedListener(PhysicsWorld& world, int id);

// The closest hit along a ray, skipping trigger volumes (unless asked not to) and one object
// (a vehicle's own chassis). `childIndex` is the compound part that was hit, or -1.
struct ClosestSolidRayCallback : btCollisionWorld::ClosestRayResultCallback {
  ClosestSolidRayCallback(const btVector3& from, const btVector3& to, bool ignoreTriggers = true,
                          const btCollisionObject* ignore = nullptr)
      : ClosestRayResultCallback(from, to), ignoreTriggers(ignoreTriggers), ignore(ignore) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == ignore) return false;
    return !(ignoreTriggers && !o->hasContactResponse());
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
  }

  bool ignoreTriggers;
  const btCollisionObject* ignore;
  int childIndex = -1;
};

}  // namespace bullet
}  // namespace engine
