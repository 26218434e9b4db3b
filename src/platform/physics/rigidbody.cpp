/*
 * Keeps a rigid body's settings and passes each change on to the physics world. Setters store the
 * value first, then notify the world through rigidbodyChanged if there is one. Velocities live in
 * the Bullet body while it exists, and in velocity_ and angularVelocity_ otherwise, so getters and
 * setters check for a body first. Forces and torques have no such fallback: they make a waiting
 * body join at once. Kinematic bodies ignore velocities, forces and torques.
 */
#include "platform/physics/rigidbody.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect_json.h"
#include "platform/physics/internal/bullet_world.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bullet treats zero mass as static, so setMass(0) stores 0.0001 instead.
constexpr float kMinMass = 1e-4f;

// The body if it is in the world now (no joining).
btRigidBody* currentBody(const Rigidbody& rb) {
  if (!rb.inWorld()) return nullptr;
  PhysicsWorld::Impl* w = worldOf(rb);
  return w ? w->bodyOf(rb) : nullptr;
}

// The body, joining the world now if it was waiting for the next step (forces and impulses
// need somewhere to go).
btRigidBody* joinedBody(Rigidbody& rb) {
  if (!rb.inWorld()) return nullptr;
  PhysicsWorld::Impl* w = worldOf(rb);
  if (!w) return nullptr;
  // Flushing applies pending joins, so an impulse given right after enabling is not lost. The
  // lookup is repeated because the flush may have created the body; it can still be null, so
  // callers must check.
  if (!w->bodyOf(rb)) w->flush();
  return w->bodyOf(rb);
}

}  // namespace

void Rigidbody::reflect(Reflector<Rigidbody>& r) {
  // The first five bind the stored members directly; the rest go through getters, so they show the
  // live body's values when there is one.
  r.field("mass", &Rigidbody::mass_)
      .field("isKinematic", &Rigidbody::isKinematic_)
      .field("useGravity", &Rigidbody::useGravity_)
      .field("drag", &Rigidbody::drag_)
      .field("angularDrag", &Rigidbody::angularDrag_)
      .field("centerOfMass", [](const Rigidbody& rb) { return toJson(rb.centerOfMass()); })
      .field("velocity", [](const Rigidbody& rb) { return toJson(rb.velocity()); })
      .field("angularVelocity", [](const Rigidbody& rb) { return toJson(rb.angularVelocity()); })
      .field("isSleeping", [](const Rigidbody& rb) { return rb.isSleeping(); });
}

void Rigidbody::onEnable() {
  registered_ = true;
  // Asking for the system creates the world on first use, whereas the other methods go through
  // worldOf and accept that there is none.
  gameObject().engine().system<PhysicsWorld>().impl().rigidbodyArrived(*this);
}

void Rigidbody::onDisable() {
  registered_ = false;
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyLeft(*this);
}

void Rigidbody::setMass(float kilograms) {
  mass_ = std::max(kilograms, kMinMass);
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyChanged(*this, false);
}

void Rigidbody::setKinematic(bool on) {
  if (on == isKinematic_) return;
  isKinematic_ = on;
  // Clears the stored motion, so a speed kept while no body existed does not survive the switch.
  velocity_ = Vec3(0);
  angularVelocity_ = Vec3(0);
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyChanged(*this, true);
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyChanged(*this, false);
}

void Rigidbody::setDrag(float perSecond) {
  drag_ = std::max(perSecond, 0.0f);
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyChanged(*this, false);
}

void Rigidbody::setAngularDrag(float perSecond) {
  angularDrag_ = std::max(perSecond, 0.0f);
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyChanged(*this, false);
}

Vec3 Rigidbody::centerOfMass() const {
  // An explicit centre wins. Otherwise it comes from the world's record of the body, and reads as
  // zero until there is one.
  if (centerOfMassSet_) return centerOfMass_;
  PhysicsWorld::Impl* w = inWorld() ? worldOf(*this) : nullptr;
  const BodyRecord* rec = w ? w->record(body_) : nullptr;
  return rec ? rec->com : Vec3(0);
}

void Rigidbody::setCenterOfMass(const Vec3& local) {
  centerOfMass_ = local;
  // A separate flag is needed because (0, 0, 0) is itself a valid explicit centre.
  centerOfMassSet_ = true;
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyChanged(*this, true);
}

void Rigidbody::resetCenterOfMass() {
  centerOfMassSet_ = false;
  if (PhysicsWorld::Impl* w = worldOf(*this)) w->rigidbodyChanged(*this, true);
}

Vec3 Rigidbody::velocity() const {
  if (btRigidBody* b = currentBody(*this)) return toVec(b->getLinearVelocity());
  return velocity_;
}

void Rigidbody::setVelocity(const Vec3& v) {
  if (isKinematic_) return;  // a kinematic body's velocity comes from how it is moved
  if (btRigidBody* b = currentBody(*this)) {
    b->setLinearVelocity(toBt(v));
    // Setting a velocity does not wake a sleeping Bullet body, and a sleeping one would not move.
    b->activate(true);
  } else {
    velocity_ = v;
  }
}

Vec3 Rigidbody::angularVelocity() const {
  if (btRigidBody* b = currentBody(*this)) return toVec(b->getAngularVelocity());
  return angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
  if (isKinematic_) return;
  if (btRigidBody* b = currentBody(*this)) {
    b->setAngularVelocity(toBt(w));
    b->activate(true);
  } else {
    angularVelocity_ = w;
  }
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = joinedBody(*this);
  if (!b) return;
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Force is mass times acceleration: 3 m/s² on 2 kg applies 6 N.
    case ForceMode::Acceleration: b->applyCentralForce(f * std::max(mass_, kMinMass)); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f); break;
  }
  b->activate(true);
}

void Rigidbody::addTorque(const Vec3& torque, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = joinedBody(*this);
  if (!b) return;
  const btVector3 t = toBt(torque);
  // Acceleration and VelocityChange edit the spin directly, since inertia can differ per axis.
  // With a 0.02 s step, an acceleration of 10 rad/s² adds 0.2 rad/s.
  switch (mode) {
    case ForceMode::Force: b->applyTorque(t); break;
    // Spin gained over the next step, whatever the inertia.
    case ForceMode::Acceleration: b->setAngularVelocity(b->getAngularVelocity() + t * Time::fixedDeltaTime()); break;
    case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t); break;
  }
  b->activate(true);
}

void Rigidbody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  if (isKinematic_) return;
  btRigidBody* b = joinedBody(*this);
  if (!b) return;
  // Bullet wants the arm from the centre of mass, in world axes. With the centre at (0, 1, 0) and
  // the point at (1, 1, 0) the arm is (1, 0, 0), so a force of (0, 4, 0) also gives a torque of
  // (0, 0, 4).
  const btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
  btVector3 f = toBt(force);
  switch (mode) {
    // Scaling by mass turns the acceleration into a force, which the next case applies.
    case ForceMode::Acceleration: f *= std::max(mass_, kMinMass); [[fallthrough]];
    case ForceMode::Force: b->applyForce(f, rel); break;
    case ForceMode::VelocityChange: f *= std::max(mass_, kMinMass); [[fallthrough]];
    case ForceMode::Impulse: b->applyImpulse(f, rel); break;
  }
  b->activate(true);
}

bool Rigidbody::isSleeping() const {
  btRigidBody* b = currentBody(*this);
  // With no body in the world this is false, not asleep.
  return b && !b->isActive();
}

void Rigidbody::wakeUp() {
  // Does not force a join, so a body still waiting to enter the world is left alone.
  if (btRigidBody* b = currentBody(*this)) b->activate(true);
}

}  // namespace engine
