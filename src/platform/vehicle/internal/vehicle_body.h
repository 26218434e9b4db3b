#pragma once
// Platform-internal (includes Bullet): the physics side of a VehicleController. A Bullet action
// in the world of the controller's engine that owns the btRaycastVehicle on the chassis body of
// the object's Rigidbody, and once per fixed step turns the controller's merged input into
// steering angles, drive and brake forces, the brake hold at rest, and the readings the
// controller shows (speed, gear, odometer).
//
// The raycast vehicle is made at the first step that finds the Rigidbody in the world and is
// dropped when the physics layer removes that body (it tells its listeners first), so no
// pointer into Bullet outlives what it points at.
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
class VehicleController;

class VehicleBody final : public btActionInterface {
 public:
  VehicleBody(VehicleController& owner, PhysicsWorld& world);
  ~VehicleBody() override;
  VehicleBody(const VehicleBody&) = delete;
  VehicleBody& operator=(const VehicleBody&) = delete;

  void updateAction(btCollisionWorld* world, btScalar stepSeconds) override;
  void debugDraw(btIDebugDraw*) override {}

  // World pose of each wheel after the last step (in the vehicle data's order); empty before the first.
  struct WheelPose {
    Vec3 position;
    Quat rotation;
    bool onGround;
  };
  const std::vector<WheelPose>& wheelPoses() const { return wheelPoses_; }
  bool built() const { return vehicle_ != nullptr; }
  // Makes (or drops and remakes) the raycast vehicle to match the Rigidbody's body; true when
  // there is one. Cheap when nothing changed.
  bool ensureVehicle();

 private:
  void build(btRigidBody& chassis);
  void drop();
  void step(btRigidBody& chassis, float dt);
  void applySteering(float wantedDeg, float dt);
  void hold(btRigidBody& chassis, float dt);
  // The share of gravity along the ground in the direction the vehicle rolls (the sine of the
  // slope it stands on, seen along its length), from the wheels' last ground contacts.
  float slopeAlong(const btRigidBody& chassis) const;
  void sweepBack(btRigidBody& chassis, const btVector3& velocity, float dt);

  VehicleController& owner_;
  PhysicsWorld& world_;
  btDiscreteDynamicsWorld& dynamics_;
  int listenerId_ = 0;

  btRigidBody* chassis_ = nullptr;
  std::unique_ptr<btVehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  std::vector<WheelPose> wheelPoses_;
  std::unique_ptr<btBoxShape> sweepShape_;  // the body box, a little smaller
  btTransform sweepLocal_;                  // its place in the chassis (centre of mass) frame

  float steerDeg_ = 0;      // the steering input turned into a road-wheel angle, rate-limited
  float rearAxleZ_ = 0;     // vehicle frame; the turning centre lies on this line
  float steerRefZ_ = 0;     // the steered wheels' mean distance ahead of it
  int drivenCount_ = 0;
  int handbrakeCount_ = 0;
  bool reversing_ = false;  // keyboard/gamepad: the brake pedal is driving backwards
  bool brakingFromMotion_ = false;  // keyboard/gamepad: this press of the brake began while rolling forwards
  float smoothThrottle_ = 0;

  bool holding_ = false;
  btVector3 anchor_{0, 0, 0};  // where the hold keeps the centre of mass
};

}  // namespace engine
