#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/internal/bullet_access.h"
#include "platform/physics/internal/bullet_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr float kGravityY = -9.81f;
// A contact begins once the surfaces come this close (metres). After that the pair counts as
// touching for as long as Bullet keeps any contact point for it (it drops points that drift
// more than its 2 cm breaking threshold apart), so a resting contact that jitters by a
// millimetre does not begin again.
constexpr btScalar kTouchDistance = 0.005f;
constexpr float kMinMass = 1e-4f;
constexpr float kMinHalfExtent = 0.0005f;
// Below these speeds (m/s, rad/s) for two seconds a dynamic body falls asleep. Bullet's own
// defaults (0.8, 1.0) would put a vehicle creeping into a parking spot to sleep.
constexpr btScalar kSleepLinear = 0.1f;
constexpr btScalar kSleepAngular = 0.1f;
// Rays longer than this (metres) are cut: Bullet needs a finite end point.
constexpr float kMaxRayMetres = 100000.0f;

int categoryOf(const BodyRecord& rec) {
  switch (rec.kind) {
    case BodyKind::Static: return kCatStatic;
    case BodyKind::Dynamic: return kCatDynamic;
    case BodyKind::Kinematic: return kCatKinematic;
    case BodyKind::Trigger: return rec.rigidbody.id() ? kCatBodyTrigger : kCatTrigger;
  }
  return kCatStatic;
}

int maskOf(int category) {
  constexpr int all = kCatStatic | kCatDynamic | kCatKinematic | kCatTrigger | kCatBodyTrigger;
  switch (category) {
    case kCatStatic: return kCatDynamic | kCatBodyTrigger;
    case kCatKinematic: return kCatDynamic | kCatTrigger | kCatBodyTrigger;
    case kCatTrigger: return kCatDynamic | kCatKinematic | kCatBodyTrigger;
    default: return all;  // dynamic bodies and triggers that move with a body meet everything
  }
}

std::unique_ptr<btBoxShape> makeBox(Vec3 half) {
  half = glm::max(glm::abs(half), Vec3(kMinHalfExtent));
  auto box = std::make_unique<btBoxShape>(toBt(half));
  // Bullet keeps a 4 cm margin inside the box; thin boxes need a smaller one to keep their size.
  float minHalf = std::min({half.x, half.y, half.z});
  if (minHalf < 0.08f) box->setMargin(minHalf * 0.5f);
  return box;
}

PairKey makeKey(uint64_t a, uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }

}  // namespace

// ---- helpers shared with the components --------------------------------------------------

namespace physics_detail {

PhysicsWorld::Impl* worldOf(const Component& c) {
  PhysicsWorld* w = c.gameObject().engine().findSystem<PhysicsWorld>();
  return w ? &w->impl() : nullptr;
}

btScalar dampingFromDrag(float perSecond) {
  if (!(perSecond > 0)) return 0;
  // Bullet scales velocity by (1 - damping)^dt each step; the engine the game mirrors divides
  // it by (1 + drag * dt). Equal at the fixed step.
  const double dt = TimeState::kFixedStepSeconds;
  double keep = 1.0 / (1.0 + perSecond * dt);
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

Collider* BodyRecord::colliderAt(int childIndex) const {
  if (colliders.empty()) return nullptr;
  if (!compound || colliders.size() == 1) return colliders.front().get();
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= colliders.size()) return nullptr;
  return colliders[static_cast<size_t>(childIndex)].get();
}

}  // namespace physics_detail

// ---- PhysicsWorld --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixedStep(float stepSeconds) {
  impl_->flush();
  impl_->step(stepSeconds);
}

Vec3 PhysicsWorld::gravity() const { return toVec(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(const Vec3& g) {
  // Bullet copies the world's gravity into bodies as they are added; refresh the ones present.
  impl_->world.setGravity(toBt(g));
  for (BodyRecord* rec : impl_->liveRecords)
    if (rec->kind == BodyKind::Dynamic && !(rec->body->getFlags() & BT_DISABLE_WORLD_GRAVITY)) {
      rec->body->setGravity(toBt(g));
      rec->body->activate(true);
    }
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistanceMetres, RaycastHit* hit,
                           QueryTriggers triggers) {
  impl_->flush();
  impl_->syncTransforms();
  float len = glm::length(direction);
  if (!(len > 1e-8f) || !(maxDistanceMetres > 0) || !std::isfinite(len)) return false;
  float distance = std::min(maxDistanceMetres, kMaxRayMetres);
  Vec3 dir = direction / len;
  btVector3 from = toBt(origin), to = toBt(origin + dir * distance);
  bullet::ClosestSolidRayCallback cb(from, to, triggers == QueryTriggers::Ignore);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return false;
  if (hit) {
    const BodyRecord* rec = impl_->record(cb.m_collisionObject);
    hit->point = toVec(cb.m_hitPointWorld);
    Vec3 n = toVec(cb.m_hitNormalWorld);
    hit->normal = glm::length(n) > 0 ? glm::normalize(n) : Vec3(0, 1, 0);
    hit->distance = static_cast<float>(cb.m_closestHitFraction) * distance;
    hit->colliderRef = rec ? rec->colliderAt(cb.childIndex) : nullptr;
  }
  return true;
}

size_t PhysicsWorld::bodyCount() {
  impl_->flush();
  return static_cast<size_t>(impl_->world.getNumCollisionObjects()); }
uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

// ---- Impl: set-up ----------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Engine& e)
    : engine(e), dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
  world.setGravity(btVector3(0, kGravityY, 0));
  // Static bodies never move unless game code moves them, and then their box is refreshed
  // where that happens; Bullet need not recompute every static box every step.
  world.setForceUpdateAllAabbs(false);
  records.emplace_back();  // slot 0 names nothing
  slotGenerations.push_back(0);
}

PhysicsWorld::Impl::~Impl() {
  // Bodies leave the world before it goes; listeners are not told (their owners went first).
  for (BodyRecord* rec : liveRecords)
    if (rec->inWorld) world.removeRigidBody(rec->body.get());
  liveRecords.clear();
  records.clear();
}

PhysicsWorld::Impl::BodyRecord* PhysicsWorld::Impl::record(BodyRef ref) const {
  if (!ref || ref.slot >= records.size()) return nullptr;
  BodyRecord* rec = records[ref.slot].get();
  return rec && rec->live && rec->generation == ref.generation ? rec : nullptr;
}

PhysicsWorld::Impl::BodyRecord* PhysicsWorld::Impl::record(const btCollisionObject* o) const {
  if (!o || o->getUserIndex() <= 0) return nullptr;
  return record(BodyRef{static_cast<uint32_t>(o->getUserIndex()), static_cast<uint32_t>(o->getUserIndex2())});
}

btRigidBody* PhysicsWorld::Impl::bodyOf(const Rigidbody& rb) const {
  BodyRecord* rec = record(rb.body_);
  return rec ? rec->body.get() : nullptr;
}

PhysicsWorld::Impl::BodyRecord& PhysicsWorld::Impl::createRecord(BodyKind kind) {
  uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(records.size());
    records.emplace_back();
    slotGenerations.push_back(0);
  }
  records[slot] = std::make_unique<BodyRecord>();
  BodyRecord& rec = *records[slot];
  rec.slot = slot;
  rec.generation = ++slotGenerations[slot];
  rec.live = true;
  rec.kind = kind;
  rec.shape = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec.shape.get(), btVector3(0, 0, 0));
  rec.body = std::make_unique<btRigidBody>(info);
  rec.body->setUserIndex(static_cast<int>(slot));
  rec.body->setUserIndex2(static_cast<int>(rec.generation));
  rec.liveIndex = liveRecords.size();
  liveRecords.push_back(&rec);
  watches.emplace_back();
  if (rec.isBody()) {
    rec.bodyIndex = bodyRecords.size();
    bodyRecords.push_back(&rec);
  }
  return rec;
}

void PhysicsWorld::Impl::wakeTouching(const btCollisionObject& o) {
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getBody0() == &o) const_cast<btCollisionObject*>(m->getBody1())->activate();
    else if (m->getBody1() == &o) const_cast<btCollisionObject*>(m->getBody0())->activate();
  }
}

void PhysicsWorld::Impl::destroyRecord(BodyRecord& rec) {
  if (!rec.live) return;
  auto listeners = removedListeners;  // a listener may remove itself
  for (auto& [id, fn] : listeners) fn(*rec.body);
  if (rec.inWorld) {
    wakeTouching(*rec.body);  // what rested on it must not hang in the air asleep
    world.removeRigidBody(rec.body.get());
  }
  rec.inWorld = false;
  rec.live = false;
  if (rec.kind == BodyKind::Trigger && rec.rigidbody.id()) --ridingTriggers;
  BodyRecord* last = liveRecords.back();
  liveRecords[rec.liveIndex] = last;
  watches[rec.liveIndex] = watches.back();
  last->liveIndex = rec.liveIndex;
  liveRecords.pop_back();
  watches.pop_back();
  if (rec.isBody()) {
    BodyRecord* lastBody = bodyRecords.back();
    bodyRecords[rec.bodyIndex] = lastBody;
    lastBody->bodyIndex = rec.bodyIndex;
    bodyRecords.pop_back();
  }
  rec.body.reset();
  rec.shape.reset();
  rec.childShapes.clear();
  rec.colliders.clear();
  freeSlots.push_back(rec.slot);
}

// ---- Impl: membership --------------------------------------------------------------------------

void PhysicsWorld::Impl::queueCollider(Collider& c) {
  structureDirty = true;
  if (c.queued_) return;
  c.queued_ = true;
  queuedColliders.emplace_back(&c);
}

void PhysicsWorld::Impl::requestRebuild(BodyRecord& rec) {
  structureDirty = true;
  if (rec.needsRebuild) return;
  rec.needsRebuild = true;
  rebuildQueue.push_back(rec.ref());
}

void PhysicsWorld::Impl::colliderArrived(Collider& c) { queueCollider(c); }

void PhysicsWorld::Impl::colliderLeft(Collider& c) { detach(c); }

void PhysicsWorld::Impl::rigidbodyArrived(Rigidbody& rb) {
  structureDirty = true;
  if (rb.queued_) return;
  rb.queued_ = true;
  queuedRigidbodies.emplace_back(&rb);
}

void PhysicsWorld::Impl::rigidbodyLeft(Rigidbody& rb) {
  BodyRecord* rec = record(rb.body_);
  rb.body_ = {};
  if (!rec) return;
  rb.velocity_ = toVec(rec->body->getLinearVelocity());
  rb.angularVelocity_ = toVec(rec->body->getAngularVelocity());
  // Its colliders, and triggers riding on it, find a new home (an ancestor's body, or static).
  for (auto& h : rec->colliders)
    if (Collider* c = h.get()) queueCollider(*c);
  Handle<Rigidbody> self(&rb);
  for (BodyRecord* other : liveRecords)
    if (other->kind == BodyKind::Trigger && other->rigidbody == self)
      for (auto& h : other->colliders)
        if (Collider* c = h.get()) queueCollider(*c);
  requestRebuild(*rec);  // finds its Rigidbody gone and removes the body
}

void PhysicsWorld::Impl::rigidbodyChanged(Rigidbody& rb, bool structural) {
  BodyRecord* rec = record(rb.body_);
  if (!rec) return;  // not in the world yet: it reads its settings when it joins
  if (stepping) {
    // From an action inside the step: Bullet is iterating its bodies, so wait for the next.
    requestRebuild(*rec);
    return;
  }
  if (!structural) {
    configureBody(*rec);
    return;
  }
  rebuild(*rec);
}

void PhysicsWorld::Impl::detach(Collider& c) {
  if (BodyRecord* rec = record(c.body_)) requestRebuild(*rec);
  c.body_ = {};
}

Rigidbody* PhysicsWorld::Impl::nearestRigidbody(const Collider& c) const {
  for (GameObject* o = &c.gameObject(); o; o = o->parent())
    if (Rigidbody* rb = o->getComponent<Rigidbody>(); rb && rb->registered_ && record(rb->body_)) return rb;
  return nullptr;
}

void PhysicsWorld::Impl::home(Collider& c) {
  Rigidbody* rb = nearestRigidbody(c);
  BodyRecord* rec;
  if (!c.isTrigger_ && rb) {
    rec = record(rb->body_);
    std::erase(rec->colliders, Handle<Collider>(&c));
  } else {
    rec = &createRecord(c.isTrigger_ ? BodyKind::Trigger : BodyKind::Static);
    rec->object = &c.gameObject();
    if (c.isTrigger_ && rb) {
      rec->rigidbody = rb;
      ++ridingTriggers;
    }
  }
  rec->colliders.emplace_back(&c);
  c.body_ = rec->ref();
  requestRebuild(*rec);
}

void PhysicsWorld::Impl::flush() {
  if (!structureDirty || stepping) return;
  structureDirty = false;

  // Bodies first, so that colliders find them when they look for their home.
  auto bodies = std::move(queuedRigidbodies);
  queuedRigidbodies.clear();
  for (auto& h : bodies) {
    Rigidbody* rb = h.get();
    if (!rb) continue;
    rb->queued_ = false;
    if (!rb->registered_ || record(rb->body_)) continue;
    BodyRecord& rec = createRecord(rb->isKinematic_ ? BodyKind::Kinematic : BodyKind::Dynamic);
    rec.rigidbody = rb;
    rec.object = &rb->gameObject();
    rb->body_ = rec.ref();
    if (!rb->isKinematic_) {
      rec.body->setLinearVelocity(toBt(rb->velocity_));
      rec.body->setAngularVelocity(toBt(rb->angularVelocity_));
    }
    requestRebuild(rec);
    for (Collider* c : rb->gameObject().getComponentsInChildren<Collider>(false))
      if (c->registered_) queueCollider(*c);
  }

  while (!queuedColliders.empty()) {
    auto colliders = std::move(queuedColliders);
    queuedColliders.clear();
    for (auto& h : colliders) {
      Collider* c = h.get();
      if (!c) continue;
      c->queued_ = false;
      detach(*c);
      if (c->registered_) home(*c);
    }
  }

  auto rebuilds = std::move(rebuildQueue);
  rebuildQueue.clear();
  for (BodyRef ref : rebuilds)
    if (BodyRecord* rec = record(ref); rec && rec->needsRebuild) rebuild(*rec);
  structureDirty = !queuedColliders.empty() || !queuedRigidbodies.empty() || !rebuildQueue.empty();
}

// ---- Impl: building bodies ----------------------------------------------------------------------

void PhysicsWorld::Impl::rebuild(BodyRecord& rec) {
  rec.needsRebuild = false;
  const BodyRef self = rec.ref();
  std::erase_if(rec.colliders, [&](const Handle<Collider>& h) {
    Collider* c = h.get();
    return !c || !c->registered_ || !(c->body_ == self);
  });
  GameObject* o = rec.object.get();
  bool keep = o != nullptr;
  if (rec.isBody()) {
    Rigidbody* rb = rec.rigidbody.get();
    keep = keep && rb && rb->registered_ && rb->body_ == self;
    const BodyKind kind = rb && rb->isKinematic_ ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (keep && kind != rec.kind) {  // switching either way stops the body
      rec.kind = kind;
      rec.body->setLinearVelocity(btVector3(0, 0, 0));
      rec.body->setAngularVelocity(btVector3(0, 0, 0));
    }
  } else {
    keep = keep && !rec.colliders.empty();
  }
  if (!keep) {
    destroyRecord(rec);
    return;
  }
  if (rec.inWorld) {
    wakeTouching(*rec.body);
    world.removeRigidBody(rec.body.get());
    rec.inWorld = false;
  }
  buildShape(rec);
  configureBody(rec);
  placeFromTransform(rec, *o);
  int category = categoryOf(rec);
  world.addRigidBody(rec.body.get(), category, maskOf(category));
  rec.inWorld = true;
}

void PhysicsWorld::Impl::buildShape(BodyRecord& rec) {
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  bool compound = false;
  if (!rec.isBody()) {
    Collider& c = *rec.colliders.front();
    Collider::ShapeDesc desc = c.shapeDesc();
    rec.scale = c.transform().lossyScale();
    rec.center = desc.center;
    shape = makeBox(desc.halfExtents * rec.scale);
  } else if (rec.colliders.empty()) {
    Rigidbody* rb = rec.rigidbody.get();
    rec.com = rb && rb->centerOfMassSet_ ? rb->centerOfMass_ : Vec3(0);
    shape = std::make_unique<btEmptyShape>();
  } else {
    // Children are placed relative to the body's frame: the object's pose moved to the centre
    // of mass. Unless the Rigidbody sets one, the centre of mass is the parts' centroid,
    // weighted by volume, as in the engine the game mirrors.
    const Transform& bt = rec.object->transform();
    const Vec3 bodyPos = bt.position();
    const Quat inv = glm::conjugate(bt.rotation());
    struct Child {
      Vec3 pos;
      Quat rot;
      Vec3 half;
      btTransform local;
    };
    std::vector<Child> parts;
    Vec3 weighted(0);
    float volume = 0;
    for (auto& h : rec.colliders) {
      Collider& c = *h;
      Collider::ShapeDesc desc = c.shapeDesc();
      const Transform& ct = c.transform();
      Child& p = parts.emplace_back();
      p.pos = inv * (ct.transformPoint(desc.center) - bodyPos);
      p.rot = inv * ct.rotation();
      p.half = glm::abs(desc.halfExtents * ct.lossyScale());
      float v = std::max(p.half.x * p.half.y * p.half.z, 1e-12f);
      weighted += p.pos * v;
      volume += v;
    }
    Rigidbody* rb = rec.rigidbody.get();
    rec.com = rb && rb->centerOfMassSet_ ? rb->centerOfMass_ : weighted / volume;
    for (Child& p : parts) p.local = btTransform(toBt(p.rot), toBt(p.pos - rec.com));
    const Child& first = parts.front();
    bool plain = parts.size() == 1 && first.local.getOrigin().length2() < 1e-10 &&
                 std::abs(std::abs(first.local.getRotation().w()) - 1) < 1e-6;
    if (plain) {
      shape = makeBox(first.half);
    } else {
      compound = true;
      auto comp = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
      for (const Child& p : parts) {
        auto box = makeBox(p.half);
        comp->addChildShape(p.local, box.get());
        children.push_back(std::move(box));
      }
      shape = std::move(comp);
    }
  }
  rec.body->setCollisionShape(shape.get());
  rec.shape = std::move(shape);
  rec.childShapes = std::move(children);
  rec.compound = compound;
}

void PhysicsWorld::Impl::configureBody(BodyRecord& rec) {
  btRigidBody& b = *rec.body;
  const int moving = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                     btCollisionObject::CF_NO_CONTACT_RESPONSE;
  int flags = b.getCollisionFlags() & ~moving;
  Rigidbody* rb = rec.isBody() ? rec.rigidbody.get() : nullptr;
  if (rec.kind == BodyKind::Dynamic && rb) {
    btScalar mass = std::max(rb->mass_, kMinMass);
    btVector3 inertia(0, 0, 0);
    rec.shape->calculateLocalInertia(mass, inertia);
    b.setMassProps(mass, inertia);
    b.setCollisionFlags(flags);
    if (rb->useGravity_) {
      b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(world.getGravity());
    } else {
      b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
      b.setGravity(btVector3(0, 0, 0));
    }
    b.setDamping(dampingFromDrag(rb->drag_), dampingFromDrag(rb->angularDrag_));
    b.setSleepingThresholds(kSleepLinear, kSleepAngular);
    b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  } else {
    b.setMassProps(0, btVector3(0, 0, 0));  // sets the static flag; cleared below where needed
    bool follows = rec.kind == BodyKind::Kinematic || (rec.kind == BodyKind::Trigger && rec.rigidbody.id());
    if (follows) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (rec.kind == BodyKind::Trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.setCollisionFlags(flags);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setGravity(btVector3(0, 0, 0));
    // Kinematic bodies stay awake so Bullet derives their velocity from how they moved.
    if (follows) b.forceActivationState(DISABLE_DEACTIVATION);
  }
  b.updateInertiaTensor();
}

void PhysicsWorld::Impl::placeFromTransform(BodyRecord& rec, GameObject& o) {
  const Transform& t = o.transform();
  const Quat r = t.rotation();
  btTransform pose;
  pose.setRotation(toBt(r));
  if (rec.isBody()) pose.setOrigin(toBt(t.position() + r * rec.com));
  else pose.setOrigin(toBt(t.transformPoint(rec.center)));
  btRigidBody& b = *rec.body;
  b.setWorldTransform(pose);
  if (rec.kind != BodyKind::Kinematic || !rec.inWorld) {
    // A teleport: no sweep from the old place. (A kinematic body in the world keeps its
    // previous pose for Bullet to derive its velocity from.)
    b.setInterpolationWorldTransform(pose);
  }
  if (rec.kind == BodyKind::Dynamic) {
    b.activate(true);
  } else if (rec.inWorld && b.isStaticObject()) {
    world.updateSingleAabb(&b);
    wakeTouching(b);
  }
  watches[rec.liveIndex] = {&t, t.changeStamp()};
}

// ---- Impl: the step -------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncTransforms() {
  // Nothing anywhere was moved since every record was last in step with its transform.
  if (stepping) return;  // a ray from inside the step sees the bodies as Bullet has them
  if (structureDirty) flush();  // the watches are valid only with no leave pending
  const uint64_t latest = Transform::latestStamp();
  if (latest == syncedStamp) return;
  std::vector<BodyRef> rescaled;
  const size_t n = watches.size();
  for (size_t i = 0; i < n; ++i) {
    // The transforms live in scattered objects; ask early for the two cache lines that
    // changeStamp() reads a few places ahead (the stamp, and the object's parent link,
    // which sits beside its child list).
    if (i + 8 < n) {
      const Transform* ahead = watches[i + 8].transform;
      __builtin_prefetch(ahead);
      __builtin_prefetch(&ahead->gameObject().children());
    }
    const TransformWatch& w = watches[i];
    if (!w.transform || w.transform->changeStamp() == w.stamp) continue;
    BodyRecord* rec = liveRecords[i];
    GameObject* o = rec->object.get();
    if (!o) continue;
    if (!rec->isBody() && o->transform().lossyScale() != rec->scale) rescaled.push_back(rec->ref());
    else placeFromTransform(*rec, *o);
  }
  for (BodyRef ref : rescaled)
    if (BodyRecord* rec = record(ref)) rebuild(*rec);
  syncedStamp = latest;
}

void PhysicsWorld::Impl::syncBeforeStep() {
  syncTransforms();
  for (BodyRecord* rec : bodyRecords) {
    rec->preLinear = rec->body->getLinearVelocity();
    rec->preAngular = rec->body->getAngularVelocity();
  }
}

void PhysicsWorld::Impl::writeBackAfterStep() {
  // If nothing moved since the sync before the step, and what we write now moves no other
  // record's object (a body with child objects moves them too, and a trigger riding on a
  // body follows it), the records stay in step.
  bool stillSynced = Transform::latestStamp() == syncedStamp && ridingTriggers == 0;
  for (BodyRecord* rec : bodyRecords) {
    if (rec->kind != BodyKind::Dynamic) continue;
    const bool awake = rec->body->isActive();
    if (!awake && !rec->wasAwake) continue;
    rec->wasAwake = awake;
    GameObject* o = rec->object.get();
    if (!o) continue;
    const btTransform& pose = rec->body->getWorldTransform();
    const Quat r = toQuat(pose.getRotation());
    Transform& t = o->transform();
    t.setRotation(r);
    t.setPosition(toVec(pose.getOrigin()) - r * rec->com);
    watches[rec->liveIndex].stamp = t.changeStamp();
    if (!o->children().empty()) stillSynced = false;
  }
  if (stillSynced) syncedStamp = Transform::latestStamp();
}

void PhysicsWorld::Impl::collectContacts() {
  began.clear();
  nextTouching.clear();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const BodyRecord* ra = record(m->getBody0());
    const BodyRecord* rb = record(m->getBody1());
    if (!ra || !rb) continue;
    int deepest = 0;
    for (int j = 1; j < points; ++j)
      if (m->getContactPoint(j).getDistance() < m->getContactPoint(deepest).getDistance()) deepest = j;
    const btManifoldPoint& pt = m->getContactPoint(deepest);
    Collider* ca = ra->colliderAt(pt.m_index0);
    Collider* cb = rb->colliderAt(pt.m_index1);
    if (!ca || !cb || ca == cb) continue;

    const bool trigger = ra->kind == BodyKind::Trigger || rb->kind == BodyKind::Trigger;
    if (trigger) {
      if (!ra->rigidbody.id() && !rb->rigidbody.id()) continue;
      if (ra->rigidbody.id() && ra->rigidbody == rb->rigidbody) continue;  // a body's own trigger
    } else if (ra->kind != BodyKind::Dynamic && rb->kind != BodyKind::Dynamic) {
      continue;
    }
    const PairKey key = makeKey(ca->id(), cb->id());
    const bool was = std::binary_search(touching.begin(), touching.end(), key);
    if (!was && pt.getDistance() > kTouchDistance) continue;
    nextTouching.push_back(key);
    if (was) continue;

    PendingContact& ev = began.emplace_back();
    ev.trigger = trigger;
    ev.key = key;
    ev.colliderA = ca;
    ev.colliderB = cb;
    ev.rigidbodyA = ra->rigidbody;
    ev.rigidbodyB = rb->rigidbody;
    const btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
    ev.point = toVec(p);
    ev.normalOnA = toVec(pt.m_normalWorldOnB);
    auto velocityAt = [&](const BodyRecord& r) {
      if (!r.isBody()) return Vec3(0);
      return toVec(r.preLinear + r.preAngular.cross(p - r.body->getCenterOfMassPosition()));
    };
    ev.velocityA = velocityAt(*ra);
    ev.velocityB = velocityAt(*rb);
  }
  std::sort(nextTouching.begin(), nextTouching.end());
  nextTouching.erase(std::unique(nextTouching.begin(), nextTouching.end()), nextTouching.end());
  touching.swap(nextTouching);
}

namespace {

// Every behaviour that hears about a contact of `self`: those of the collider's object, then
// those of the body's object when the collider is one part of a body on an ancestor.
std::vector<Handle<Behaviour>> listenersOf(Collider& self, Rigidbody* body) {
  std::vector<Handle<Behaviour>> out;
  for (Behaviour* b : self.gameObject().getComponents<Behaviour>()) out.emplace_back(b);
  if (body && &body->gameObject() != &self.gameObject())
    for (Behaviour* b : body->gameObject().getComponents<Behaviour>()) out.emplace_back(b);
  return out;
}

}  // namespace

void PhysicsWorld::Impl::dispatchContacts() {
  if (began.empty()) return;
  // Keep the first report of each pair (a pair can show in more than one manifold).
  std::vector<PendingContact> events = std::move(began);
  began.clear();
  std::stable_sort(events.begin(), events.end(),
                   [](const PendingContact& x, const PendingContact& y) { return x.key < y.key; });
  events.erase(std::unique(events.begin(), events.end(),
                           [](const PendingContact& x, const PendingContact& y) { return x.key == y.key; }),
               events.end());

  auto deliver = [&](const PendingContact& ev, bool sideA) {
    Collider* self = (sideA ? ev.colliderA : ev.colliderB).get();
    const Handle<Collider>& otherRef = sideA ? ev.colliderB : ev.colliderA;
    if (!self || !otherRef) return;
    Collision collision;
    if (!ev.trigger) {
      collision.otherCollider = otherRef;
      collision.otherRigidbody = sideA ? ev.rigidbodyB : ev.rigidbodyA;
      collision.relativeVelocity = sideA ? ev.velocityB - ev.velocityA : ev.velocityA - ev.velocityB;
      collision.contactPoint = ev.point;
      collision.contactNormal = sideA ? ev.normalOnA : -ev.normalOnA;
    }
    for (auto& h : listenersOf(*self, (sideA ? ev.rigidbodyA : ev.rigidbodyB).get())) {
      Behaviour* b = h.get();
      Collider* other = otherRef.get();
      if (!other) return;
      if (!b || !b->gameObject().activeInHierarchy()) continue;
      if (ev.trigger) engine.runGuarded(*b, "onTriggerEnter", [&] { b->onTriggerEnter(*other); });
      else engine.runGuarded(*b, "onCollisionEnter", [&] { b->onCollisionEnter(collision); });
    }
  };
  for (const PendingContact& ev : events) {
    deliver(ev, true);
    deliver(ev, false);
  }
}

void PhysicsWorld::Impl::step(float seconds) {
  syncBeforeStep();
  stepping = true;
  world.stepSimulation(seconds, 0, seconds);
  stepping = false;
  ++steps;
  writeBackAfterStep();
  collectContacts();
  dispatchContacts();
}

}  // namespace engine
