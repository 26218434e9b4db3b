#pragma once
// Platform-internal (includes Bullet): the rays of the vehicle's wheels.
//
// A wheel stands on solid ground only: trigger volumes (a parking spot laid over the road) and
// the vehicle's own body are looked through, so driving into a trigger never lifts a wheel.
//
// Boxes (and compounds of boxes, which is all the physics layer makes) are hit exactly, by a
// slab test in the box's frame. Bullet's own ray test against convex shapes is iterative and
// off by millimetres on the long, thin boxes roads and kerbs are made of; fed through stiff
// springs, that noise made a parked vehicle shiver. Other shapes still go through Bullet.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

#include <vector>

namespace engine {

class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis) : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& world_;
  const btCollisionObject* chassis_;
  std::vector<const btCollisionObject*> candidates_;  // reused between rays
};

}  // namespace engine
