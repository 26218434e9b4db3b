#pragma once
// Platform-internal (includes Bullet): the rays of the vehicle's wheels.
//
// A wheel stands on solid ground only: trigger volumes (a parking spot laid over the road) and
// the vehicle's own body are looked through, so driving into a trigger never lifts a wheel.
// The rays use Bullet's GJK ray test against convex shapes: its default (sub-simplex) test is
// off by millimetres on the long boxes a road is made of, and that noise, fed through stiff
// springs, made a parked vehicle shiver.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>

namespace engine {

class WheelRaycaster final : public btVehicleRaycaster {
 public:
  WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis) : world_(world), chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  btCollisionWorld& world_;
  const btCollisionObject* chassis_;
};

}  // namespace engine
