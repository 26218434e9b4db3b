/*
 * Stateless helpers for cameras that follow a vehicle: a downward ray sets the lowest height
 * allowed, and the rest supply the zoom, the smoothing share and the size of the body to stay
 * clear of.
 */
#include "platform/vehicle/camera_support.h"

#include <cmath>

#include "platform/app/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine::camera_support {
namespace {
// The downward ray starts this far above the camera, so ground the camera has sunk into
// (a ramp rising under it) is still found.
constexpr float kProbeAboveMetres = 5;
// Measured from the raised start, so the ray reaches 55 m below the camera.
constexpr float kProbeLengthMetres = 60;
}  // namespace

bool keepAboveGround(Engine& engine, Vec3& position, float clearanceMetres, const GameObject* ignore) {
  PhysicsWorld* world = engine.findSystem<PhysicsWorld>();
  if (!world) return false;
  Vec3 from = position + Vec3(0, kProbeAboveMetres, 0);
  RaycastHit hit;
  if (!world->raycast(from, Vec3(0, -1, 0), kProbeLengthMetres, &hit)) return false;
  if (const Collider* c = hit.collider(); c && ignore && &c->bodyObject() == ignore) return false;
  // Ground at y = 3 with 0.5 clearance gives a floor of 3.5; a camera at 2 is lifted there, one at
  // 4 is left alone.
  float floor = hit.point.y + clearanceMetres;
  if (position.y >= floor) return false;
  position.y = floor;
  return true;
}

void applyFieldOfView(Component& camera, float degrees) {
  if (degrees <= 0) return;
  if (Camera* cam = camera.gameObject().getComponent<Camera>()) cam->fieldOfViewDegrees = degrees;
}

float blend(float sharpness, float dt) {
  if (dt <= 0 || sharpness <= 0) return 0;
  // Exponential, so the frame rate doesn't change the speed: at sharpness 4, one step of 0.1 s or
  // two of 0.05 s both close 33% of the gap.
  return 1 - std::exp(-sharpness * dt);
}

Extent vehicleExtent(const GameObject& target) {
  const VehicleController* v = target.getComponent<VehicleController>();
  if (!v) return {};
  const VehicleSpec& s = v->vehicleSpec();
  return {s.bodySizeM.z * 0.5f - s.bodyCentreM.z, s.bodyCentreM.y + s.bodySizeM.y * 0.5f};
}

}  // namespace engine::camera_support
