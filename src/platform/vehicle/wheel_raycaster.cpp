#include "platform/vehicle/wheel_raycaster.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/bullet_access.h"

namespace engine {

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  bullet::ClosestSolidRayCallback cb(from, to, /*ignoreTriggers=*/true, chassis_);
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  world_.rayTest(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  // btRaycastVehicle takes any non-null answer as "on the ground" (it pushes against its own
  // fixed body, not against what was hit), but only rigid bodies are ground here.
  const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
  if (!body) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  return const_cast<btRigidBody*>(body);
}

}  // namespace engine
