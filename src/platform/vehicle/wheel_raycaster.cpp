#include "platform/vehicle/internal/wheel_raycaster.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <vector>

#include "platform/physics/internal/bullet_access.h"

namespace engine {
namespace {

// Gathers what the broadphase finds along the ray; the exact test comes after.
struct Candidates final : btBroadphaseRayCallback {
  Candidates(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& out) : out(out) {
    btVector3 dir = (to - from);
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // The filter a plain ray test uses (group DefaultFilter, mask AllFilter).
    if (!(proxy->m_collisionFilterMask & btBroadphaseProxy::DefaultFilter)) return true;
    out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<const btCollisionObject*>& out;
};

struct Hit {
  btScalar fraction = 2;
  btVector3 normal{0, 1, 0};
};

// Ray (from + t (to - from), t in 0..1) against a box of `half` extents at `pose`, exactly.
// A ray that starts inside the box hits it at once, facing back along the ray.
void rayBox(const btVector3& from, const btVector3& to, const btTransform& pose, const btVector3& half, Hit& best) {
  const btTransform inv = pose.inverse();
  const btVector3 o = inv(from);
  const btVector3 d = inv.getBasis() * (to - from);
  btScalar enter = 0, leave = 1;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < btScalar(1e-12)) {
      if (o[i] < -half[i] || o[i] > half[i]) return;
      continue;
    }
    btScalar t1 = (-half[i] - o[i]) / d[i];
    btScalar t2 = (half[i] - o[i]) / d[i];
    btScalar s = -1;  // the face at -half is met first when t1 < t2
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > enter) {
      enter = t1;
      axis = i;
      sign = s;
    }
    leave = std::min(leave, t2);
    if (enter > leave) return;
  }
  if (enter >= best.fraction) return;
  best.fraction = enter;
  if (axis < 0) {
    best.normal = -(to - from).normalized();
  } else {
    btVector3 local(0, 0, 0);
    local[axis] = sign;
    best.normal = pose.getBasis() * local;
  }
}

// The nearest hit on one object; shapes other than boxes and compounds of boxes go through
// Bullet's own test.
void rayObject(const btVector3& from, const btVector3& to, const btCollisionObject& obj, Hit& best) {
  const btCollisionShape* shape = obj.getCollisionShape();
  const btTransform& pose = obj.getWorldTransform();
  if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
    rayBox(from, to, pose, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), best);
    return;
  }
  if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    bool allBoxes = true;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
      allBoxes &= compound->getChildShape(i)->getShapeType() == BOX_SHAPE_PROXYTYPE;
    if (allBoxes) {
      for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const auto* box = static_cast<const btBoxShape*>(compound->getChildShape(i));
        rayBox(from, to, pose * compound->getChildTransform(i), box->getHalfExtentsWithMargin(), best);
      }
      return;
    }
  }
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  btTransform fromT = btTransform::getIdentity(), toT = btTransform::getIdentity();
  fromT.setOrigin(from);
  toT.setOrigin(to);
  btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(&obj), shape, pose, cb);
  if (cb.hasHit() && cb.m_closestHitFraction < best.fraction) {
    best.fraction = cb.m_closestHitFraction;
    best.normal = cb.m_hitNormalWorld.normalized();
  }
}

}  // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  candidates_.clear();
  Candidates cb(from, to, candidates_);
  world_.getBroadphase()->rayTest(from, to, cb);
  Hit best;
  const btCollisionObject* ground = nullptr;
  for (const btCollisionObject* obj : candidates_) {
    // Stand on solid rigid bodies only: not on triggers, not on the vehicle itself.
    if (obj == chassis_ || bullet::isTrigger(*obj) || !btRigidBody::upcast(obj)) continue;
    btScalar before = best.fraction;
    rayObject(from, to, *obj, best);
    if (best.fraction < before) ground = obj;
  }
  if (!ground || best.fraction > 1) return nullptr;
  result.m_distFraction = best.fraction;
  result.m_hitPointInWorld = from.lerp(to, best.fraction);
  result.m_hitNormalInWorld = best.normal;
  return const_cast<btCollisionObject*>(ground);
}

}  // namespace engine
