#pragma once
// Base of the collider components. A collider with an active Rigidbody on its own object or on
// an ancestor becomes part of that body (all such colliders form one compound shape); one with
// no Rigidbody above it is a static body. A trigger collider is a volume that reports entries
// (onTriggerEnter) instead of pushing back.
//
// A collider takes part in the simulation while it is enabled and its object is active; it
// joins the world at the next physics step (or raycast) after that, and leaves it likewise.
//
// Wart kept on purpose: moving a collider under a different parent while it is enabled does
// not move it to another body; disable and enable it (or its object) to re-home it.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/physics/body_ref.h"
#include "platform/physics/physics_world.h"

namespace engine {

class Rigidbody;

class Collider : public Behaviour {
  SPOTON_COMPONENT(Collider, Behaviour)

 public:
  // The box this collider stands for, in its object's local space (before the object's scale).
  struct ShapeDesc {
    Vec3 center{0, 0, 0};
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
  };
  virtual ShapeDesc shapeDesc() const = 0;

  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool on);

  // The active Rigidbody this collider moves with (on its object or the nearest ancestor that
  // has one), or nullptr for a static collider.
  Rigidbody* attachedRigidbody() const;
  // The object a contact with this collider is reported as: the attached Rigidbody's object,
  // or else the collider's own object.
  GameObject& bodyObject() const;

  // True while the collider is enabled on an active object (it is in the world or joins it at
  // the next step).
  bool inWorld() const { return registered_; }

  void onEnable() override;
  void onDisable() override;

 protected:
  Collider() = default;
  // Subclasses call this when their shape changed.
  void shapeChanged();

 private:
  friend struct PhysicsWorld::Impl;
  bool isTrigger_ = false;
  bool registered_ = false;
  bool queued_ = false;
  physics_detail::BodyRef body_;
};

}  // namespace engine
