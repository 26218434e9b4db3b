#pragma once
// The rigid-body world (Bullet underneath; no Bullet type appears in this header).
//
// Created on first use by `engine.system<PhysicsWorld>()` (colliders and rigid bodies do this
// themselves). It steps at the engine's fixed 50 Hz on scaled time, so nothing moves at time
// scale 0. Each step, in order:
//   1. colliders and rigid bodies that were enabled, disabled, added, removed or reshaped
//      since the last step join or leave the world;
//   2. objects that game code moved (their transform's change stamp moved on) are placed:
//      static colliders and kinematic bodies follow, dynamic bodies teleport;
//   3. Bullet steps 20 ms;
//   4. dynamic bodies that are awake write their pose back to their transforms;
//   5. contacts that began in this step are reported, each pair of colliders once, on both
//      sides: onTriggerEnter(other collider) when either is a trigger, else
//      onCollisionEnter(collision). Every behaviour of the collider's object hears it, and,
//      when the collider is part of a body on an ancestor, every behaviour of the body's
//      object too. As in the engine the game mirrors, disabled behaviours hear it as well.
//      A pair reports again only after it has separated.
//
// Which pairs report (again as the engine the game mirrors): a trigger fires when one of the
// two has a Rigidbody (a trigger's Rigidbody is the one it is attached to); a collision
// needs a dynamic (non-kinematic) body on at least one side. Two static colliders never meet.
#include <cstdint>
#include <memory>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/physics/raycast_hit.h"

namespace engine {

class PhysicsWorld final : public EngineSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  void fixedStep(float stepSeconds) override;

  Vec3 gravity() const;
  // Default (0, -9.81, 0) m/s².
  void setGravity(const Vec3& metresPerSecondSquared);

  // The nearest collider along the ray from `origin` in `direction` (need not be unit) within
  // `maxDistanceMetres`. Triggers are ignored unless `triggers` is Collide. Pending joins and
  // leaves are applied and moved objects placed first, so the ray sees the scene as it is now.
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistanceMetres, RaycastHit* hit = nullptr,
               QueryTriggers triggers = QueryTriggers::Ignore);

  // Bodies in the Bullet world once pending joins and leaves are applied (each static or
  // trigger collider is one; a Rigidbody with all its colliders is one).
  size_t bodyCount();
  // Fixed steps taken so far.
  uint64_t stepCount() const;

  struct Impl;
  // Platform-internal (physics components, internal/bullet_access.h); Impl is not defined for others.
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
