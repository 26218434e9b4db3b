#pragma once
// A body the physics world moves. Put it on an object that has BoxColliders on itself and/or
// on child objects: together they form the body's shape. With no collider it still falls,
// but touches nothing.
//
// Dynamic bodies are moved by the simulation and write their pose back to the transform after
// each fixed step. Kinematic bodies follow their transform (move the object to move them) and
// push dynamic bodies out of the way. Setting the transform of a dynamic body teleports it.
// Adding a Rigidbody at run time to an object whose colliders were static turns them into this
// body at the next step; removing or disabling it makes them static again.
//
// Units: metres, kilograms, seconds; velocities in m/s and rad/s, world frame.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/physics/body_ref.h"
#include "platform/physics/physics_world.h"

namespace engine {

enum class ForceMode {
  Force,           // newtons, over the next step
  Acceleration,    // m/s², over the next step, whatever the mass
  Impulse,         // N·s, at once
  VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody final : public Behaviour {
  SPOTON_COMPONENT(Rigidbody, Behaviour)

 public:
  float mass() const { return mass_; }
  // Values below 0.0001 kg are raised to it.
  void setMass(float kilograms);
  bool isKinematic() const { return isKinematic_; }
  // Switching either way stops the body (velocity and spin become zero).
  void setKinematic(bool on);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  // Linear and angular drag, per second, as the engine the game mirrors reads them:
  // 0 is none; each step the velocity is divided by (1 + drag * step).
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);
  // The point the body turns about, in the object's frame (metres, unscaled). Unless set, it
  // is the centroid of the body's colliders weighted by volume (the origin while the body is
  // not in the world).
  Vec3 centerOfMass() const;
  void setCenterOfMass(const Vec3& local);
  // Back to the colliders' centroid.
  void resetCenterOfMass();

  Vec3 velocity() const;
  void setVelocity(const Vec3& metresPerSecond);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& radiansPerSecond);
  // Forces act on dynamic bodies only; a kinematic body ignores them.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  // A dynamic body at rest for two seconds sleeps until something touches or moves it.
  bool isSleeping() const;
  void wakeUp();

  // True while enabled on an active object (in the world, or joining it at the next step).
  bool inWorld() const { return registered_; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend struct PhysicsWorld::Impl;
  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  Vec3 centerOfMass_{0, 0, 0};
  bool centerOfMassSet_ = false;
  // Held while the body is not in the world yet (applied when it joins) or has left it.
  Vec3 velocity_{0, 0, 0};
  Vec3 angularVelocity_{0, 0, 0};
  bool registered_ = false;
  bool queued_ = false;
  physics_detail::BodyRef body_;
};

}  // namespace engine
