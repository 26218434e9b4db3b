/*
 * Turns a collision into a gamepad rumble scaled by impact speed. The setting is read once, in
 * onStart, so a later change does not reach a component already started.
 */
#include "assists/CollisionRumble.h"

#include <algorithm>

#include "assists/AssistSettings.h"
#include "platform/engine.h"
#include "platform/input/input_system.h"
#include "platform/physics/collision.h"

using namespace engine;

void CollisionRumble::reflect(Reflector<CollisionRumble>& r) { r.field("switchOn", &CollisionRumble::switchOn_); }

void CollisionRumble::onStart() { switchOn_ = AssistSettings::on(AssistSettings::Switch::Rumble); }

void CollisionRumble::onCollisionEnter(const Collision& collision) {
  if (!switchOn_ || !isActiveAndEnabled()) return;
  // 3 m/s gives 0.5; anything under 1.5 m/s still gives 0.25.
  const float strength = std::clamp(glm::length(collision.relativeVelocity) / kFullAtMps, 0.25f, 1.0f);
  world::system<InputSystem>().requestRumble(strength, strength * 0.7f, kDurationMs);
}
