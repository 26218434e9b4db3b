#pragma once
// Platform-internal: the Bullet side of PhysicsWorld and the records that tie Bullet bodies to
// components. Included only by the physics .cpp files (the vehicle package uses
// bullet_access.h instead).
//
// Ownership: every Bullet body, shape and child shape is owned by a BodyRecord. A Bullet object
// names its record by slot (user index) and generation (user index 2); a record names its
// components and objects only through Handles, so nothing Bullet holds can dangle.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/body_ref.h"
#include "platform/physics/collider.h"
#include "platform/physics/internal/bullet_access.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace engine {

class GameObject;

namespace physics_detail {

using bullet::toBt;
using bullet::toQuat;
using bullet::toVec;

enum class BodyKind : uint8_t { Static, Dynamic, Kinematic, Trigger };

// Broadphase categories. Each mask lists what a category can meet, chosen so that exactly the
// pairs that can report (see physics_world.h) reach the narrow phase. Every mask holds
// kCatDynamic, which is Bullet's DefaultFilter: plain ray tests (group DefaultFilter) see all.
inline constexpr int kCatDynamic = 1;
inline constexpr int kCatStatic = 2;
inline constexpr int kCatKinematic = 4;
inline constexpr int kCatTrigger = 8;       // a trigger with no Rigidbody
inline constexpr int kCatBodyTrigger = 16;  // a trigger attached to a Rigidbody

struct BodyRecord {
  uint32_t slot = 0;
  uint32_t generation = 0;
  bool live = false;
  BodyKind kind = BodyKind::Static;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> childShapes;
  bool compound = false;
  // Static and trigger records hold one collider; a body record holds its compound's
  // children in child-index order.
  std::vector<Handle<Collider>> colliders;
  // Body records: the owner. Trigger records: the Rigidbody the trigger moves with, if any.
  Handle<Rigidbody> rigidbody;
  // The object whose transform the Bullet body follows or drives.
  Handle<GameObject> object;
  Vec3 center{0, 0, 0};  // static and trigger: the collider's centre in its object's space
  Vec3 scale{1, 1, 1};   // static and trigger: the lossy scale the shape was built with
  Vec3 com{0, 0, 0};     // body records: centre of mass in the object's frame (unscaled)
  bool inWorld = false;
  bool needsRebuild = false;
  bool wasAwake = false;  // dynamic: awake after the previous step (its last motion is written)
  size_t liveIndex = 0;
  size_t bodyIndex = 0;  // body records: place in Impl::bodyRecords
  btVector3 preLinear{0, 0, 0};   // velocities before the step, for impact speeds
  btVector3 preAngular{0, 0, 0};

  BodyRef ref() const { return {slot, generation}; }
  bool isBody() const { return kind == BodyKind::Dynamic || kind == BodyKind::Kinematic; }
  Collider* colliderAt(int childIndex) const;
};

// The transform a record follows and the change stamp it last placed from or wrote, kept
// packed beside the record list so the per-step look for game moves stays cheap. The pointer
// is a cache that is valid whenever no leave is pending: an object can only go away after its
// collider or Rigidbody left (onDisable), which queues a flush that drops the record first.
struct TransformWatch {
  const Transform* transform = nullptr;
  uint64_t stamp = 0;
};

struct PairKey {
  uint64_t a = 0, b = 0;  // collider serials, a < b
  auto operator<=>(const PairKey&) const = default;
};

struct PendingContact {
  bool trigger = false;
  PairKey key;
  Handle<Collider> colliderA, colliderB;
  Handle<Rigidbody> rigidbodyA, rigidbodyB;
  Vec3 point{0, 0, 0};
  Vec3 normalOnA{0, 1, 0};  // from B towards A
  Vec3 velocityA{0, 0, 0}, velocityB{0, 0, 0};
};

}  // namespace physics_detail

struct PhysicsWorld::Impl {
  using BodyRecord = physics_detail::BodyRecord;
  using BodyKind = physics_detail::BodyKind;
  using BodyRef = physics_detail::BodyRef;

  explicit Impl(Engine& e);
  ~Impl();

  Engine& engine;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world;

  std::vector<std::unique_ptr<BodyRecord>> records;  // by slot; slot 0 unused
  std::vector<uint32_t> slotGenerations;
  std::vector<uint32_t> freeSlots;
  std::vector<BodyRecord*> liveRecords;
  std::vector<physics_detail::TransformWatch> watches;  // by liveIndex
  std::vector<BodyRecord*> bodyRecords;  // the dynamic and kinematic ones among them
  // Every record was placed from (or wrote) its transform as of this Transform::latestStamp().
  uint64_t syncedStamp = 0;
  size_t ridingTriggers = 0;  // trigger records attached to a Rigidbody (they move with it)

  bool structureDirty = false;
  std::vector<Handle<Collider>> queuedColliders;
  std::vector<Handle<Rigidbody>> queuedRigidbodies;
  std::vector<BodyRef> rebuildQueue;

  std::vector<physics_detail::PairKey> touching, nextTouching;  // sorted after each step
  std::vector<physics_detail::PendingContact> began;

  int nextListenerId = 1;
  std::vector<std::pair<int, std::function<void(btRigidBody&)>>> removedListeners;
  uint64_t steps = 0;
  bool stepping = false;  // inside Bullet's step (actions run there): no bodies come or go

  // ---- membership, called by the components --------------------------------------------
  void colliderArrived(Collider& c);
  void colliderLeft(Collider& c);
  void colliderChanged(Collider& c) { queueCollider(c); }
  void rigidbodyArrived(Rigidbody& rb);
  void rigidbodyLeft(Rigidbody& rb);
  // A setting of a body in the world changed. Structural changes (kinematic flag, centre of
  // mass) rebuild the Bullet body at once; the others only reconfigure it.
  void rigidbodyChanged(Rigidbody& rb, bool structural);

  // Applies queued joins, leaves and rebuilds.
  void flush();
  void step(float seconds);

  BodyRecord* record(BodyRef ref) const;
  BodyRecord* record(const btCollisionObject* o) const;
  btRigidBody* bodyOf(const Rigidbody& rb) const;

 private:
  void queueCollider(Collider& c);
  void requestRebuild(BodyRecord& rec);
  BodyRecord& createRecord(BodyKind kind);
  void destroyRecord(BodyRecord& rec);
  // Wakes the bodies in contact with `o` (sleeping ones would not notice it moved or left).
  void wakeTouching(const btCollisionObject& o);
  void detach(Collider& c);
  void home(Collider& c);
  Rigidbody* nearestRigidbody(const Collider& c) const;
  void rebuild(BodyRecord& rec);
  void buildShape(BodyRecord& rec);
  void configureBody(BodyRecord& rec);
  void placeFromTransform(BodyRecord& rec, GameObject& o);
  void syncBeforeStep();

 public:
  // Places bodies whose objects game code moved since they were last placed or written.
  void syncTransforms();

 private:
  void writeBackAfterStep();
  void collectContacts();
  void dispatchContacts();
};

namespace physics_detail {
// The world of the current engine's physics system, if it has one.
PhysicsWorld::Impl* worldOf(const Component& c);
// Bullet damping per step that matches a drag of `perSecond` at the fixed step.
btScalar dampingFromDrag(float perSecond);
}  // namespace physics_detail

}  // namespace engine
