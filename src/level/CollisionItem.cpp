/*
 * Turns physics contacts with the player's vehicle into counted hits, crashes and a lost level.
 * onCollisionEnter opens a contact and decides its cost, while onUpdate closes the contact once
 * the ground outlines of the two no longer overlap. The state inContact, contactStep_ and player_
 * describes the contact; CanCollid is a separate timer that only limits how often the allowance is
 * charged. The outline and overlap helpers work in the ground plane, so height plays no part in
 * the separation test.
 */
#include "level/CollisionItem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "level/FailReason.h"
#include "level/HillStart.h"
#include "level/ParkingBay.h"
#include "level/ParkingDestination.h"
#include "localization/ChineseLocalization.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"

void CollisionItem::reflect(engine::Reflector<CollisionItem>& r) {
  r.field("triggerManager", &CollisionItem::triggerManager)
      .field("CanCollid", &CollisionItem::CanCollid)
      .field("inContact", &CollisionItem::inContact)
      .field("crashAboveKmh", &CollisionItem::crashAboveKmh)
      .field("lastCrashKmh", &CollisionItem::lastCrashKmh);
}

void CollisionItem::onCreate() { startRoutine(findGoal()); }

// Until this finishes, triggerManager is empty; a crash in that time looks the goal up for itself
// through findGoalNow.
engine::Routine CollisionItem::findGoal() {
  co_await engine::seconds(2);
  if (engine::GameObject* manager = engine::world::findWithTag("Manager"))
    triggerManager = manager->getComponent<ParkingDestination>();
}

// Started by a charged hit. CanCollid being true means hits are not charged, and this ends that
// after three seconds.
engine::Routine CollisionItem::CanCollids() {
  co_await engine::seconds(3);
  CanCollid = false;
}

namespace {

using engine::Vec2;
using engine::Vec3;
using Quad = std::array<Vec2, 4>;

// The ground outline of a box collider (its object's yaw and position; boxes stand upright).
Quad outline(const engine::BoxCollider& box, float growM) {
  const engine::Transform& t = box.transform();
  // Half the scaled size, since the corners are measured from the centre. The margin widens the
  // outline along the ground only.
  const Vec3 s = box.size() * t.lossyScale() * 0.5f + Vec3(growM, 0, growM);
  const Vec3 c = t.transformPoint(box.center());
  Vec3 f = t.rotation() * Vec3(0, 0, 1);
  f.y = 0;
  // When the forward axis points up or down, its ground part is almost zero and cannot be
  // normalised, so the up axis gives the direction instead.
  if (glm::length(f) < 1e-4f) f = t.rotation() * Vec3(0, 1, 0), f.y = 0;  // lying on its side
  f = glm::length(f) > 1e-4f ? glm::normalize(f) : Vec3(0, 0, 1);
  // The right-hand direction is the forward one turned a quarter in the ground plane: forward (0,
  // 1) gives right (1, 0).
  const Vec2 fw{f.x, f.z}, rt{f.z, -f.x};
  // A body that has fallen over covers at most its longest side in any direction.
  const bool upright = std::abs((t.rotation() * Vec3(0, 1, 0)).y) > 0.9f;
  const float hx = upright ? s.x : std::max({s.x, s.y, s.z}), hz = upright ? s.z : std::max({s.x, s.y, s.z});
  const Vec2 o{c.x, c.z};
  // The corners go round the outline in order, because overlap takes each neighbouring pair as an
  // edge.
  return {o - rt * hx - fw * hz, o + rt * hx - fw * hz, o + rt * hx + fw * hz, o - rt * hx + fw * hz};
}

// Separating axis test: two convex outlines are apart exactly when their projections on the normal
// of some edge do not meet. The normals need no unit length, as both outlines are projected on the
// same one. Outlines that just touch count as overlapping.
bool overlap(const Quad& a, const Quad& b) {
  for (const Quad* poly : {&a, &b})
    for (int i = 0; i < 4; ++i) {
      const Vec2 e = (*poly)[(i + 1) % 4] - (*poly)[i];
      const Vec2 n{-e.y, e.x};
      float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
      for (const Vec2& p : a) amin = std::min(amin, glm::dot(p, n)), amax = std::max(amax, glm::dot(p, n));
      for (const Vec2& p : b) bmin = std::min(bmin, glm::dot(p, n)), bmax = std::max(bmax, glm::dot(p, n));
      if (amax < bmin || bmax < amin) return false;
    }
  return true;
}

uint64_t physicsStep() { return engine::world::system<engine::PhysicsWorld>().stepCount(); }

}  // namespace

// Only this obstacle's box is grown by the margin, so the gap needed is kSeparationM and not twice
// that. A missing box here or an inactive vehicle ends the contact.
bool CollisionItem::stillTouching(engine::GameObject& player) const {
  const auto* mine = gameObject().getComponent<engine::BoxCollider>();
  if (!mine || !player.activeInHierarchy()) return false;
  const Quad me = outline(*mine, kSeparationM);
  for (const auto* box : player.getComponentsInChildren<engine::BoxCollider>())
    if (!box->isTrigger() && overlap(me, outline(*box, 0))) return true;
  return false;
}

// The step must be later than the one in which the contact began. EnergyBarSR asks this about the
// same collision, possibly after onCollisionEnter here has set inContact, and the strict
// comparison still lets it see that first report as a new hit.
bool CollisionItem::continuesContact() const {
  return inContact && contactStep_ < physicsStep();
}

void CollisionItem::onUpdate() {
  if (!inContact) return;
  engine::GameObject* player = player_.get();
  if (!player || !stillTouching(*player)) inContact = false;
}

void CollisionItem::onCollisionEnter(const engine::Collision& collision) {
  if (!collision.gameObject().compareTag("Player")) return;
  // The contact already going on, reported again: the same hit.
  if (continuesContact()) return;
  if (!inContact) {
    inContact = true;
    contactStep_ = physicsStep();
    player_ = &collision.gameObject();
  }
  // Every new contact shakes a parked vehicle: its hold in the bay starts again, cool-down or not.
  for (ParkingBay* bay : engine::world::findObjectsOfType<ParkingBay>())
    if (bay->isActiveAndEnabled()) bay->vehicleHit();
  for (HillStart* hill : engine::world::findObjectsOfType<HillStart>())
    if (hill->isActiveAndEnabled()) hill->vehicleHit();
  // Driven into a garage's end wall or a dock too fast: a crash, whatever the allowance.
  const float impactKmh = std::abs(glm::dot(collision.relativeVelocity, collision.contactNormal)) * 3.6f;
  // Only speed along the contact normal counts: 2 m/s straight into the wall is 7.2 km/h, while
  // sliding along it adds nothing. This stands before the cool-down test, so a recent light hit
  // does not shield the vehicle from a crash.
  if (crashAboveKmh > 0 && impactKmh > crashAboveKmh) {
    lastCrashKmh = impactKmh;
    if (ParkingDestination* goal = triggerManager ? triggerManager.get() : findGoalNow()) failLevel(*goal);
    return;
  }
  if (CanCollid) return;
  ParkingDestination* goal = triggerManager.get();
  if (goal) goal->CollisionCount -= 1, goal->hits += 1;
  CanCollid = true;
  startRoutine(CanCollids());
  if (!goal) return;

  auto label = [goal](int count) {
    if (engine::Text* t = goal->CollistionCountText.get()) t->setText(ChineseLocalization::FormatCollision(count));
  };
  label(goal->CollisionCount);
  // The allowance may be used down to zero: starting from 2, the first two charged hits leave 1
  // and 0, and the third gives -1 and loses the level.
  if (goal->CollisionCount >= 0) return;
  // Past the allowance: the level is lost.
  goal->CollisionCount = 0;
  label(0);
  failLevel(*goal);
}

ParkingDestination* CollisionItem::findGoalNow() {
  if (engine::GameObject* manager = engine::world::findWithTag("Manager")) triggerManager = manager->getComponent<ParkingDestination>();
  return triggerManager.get();
}

void CollisionItem::failLevel(ParkingDestination& goal) { FailReason::LoseLevel(goal, FailCause::TooManyCollisions); }
