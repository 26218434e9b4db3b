/*
 * Stores position, rotation and scale relative to the parent and works out world values on demand
 * by walking up the parent chain, with no cached matrices. World setters convert into the parent's
 * space and go through the local setters, which also renew the stamp. Stamps come from one counter
 * shared by all transforms, so comparing them shows which change came later.
 */
#include "platform/core/transform.h"

#include <atomic>

#include "platform/core/game_object.h"

namespace engine {
namespace {
// Starts at 1, so latestStamp gives 0 until the first change.
std::atomic<uint64_t> gStampCounter{1};
}

void Transform::touch() { stamp_ = gStampCounter.fetch_add(1, std::memory_order_relaxed); }

uint64_t Transform::latestStamp() { return gStampCounter.load(std::memory_order_relaxed) - 1; }

Transform* Transform::parent() const {
  GameObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

size_t Transform::childCount() const { return owner_.children().size(); }
Transform& Transform::child(size_t index) const { return owner_.children().at(index)->transform(); }

void Transform::setLocalPosition(const Vec3& p) { localPosition_ = p; touch(); }
void Transform::setLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); touch(); }
void Transform::setLocalScale(const Vec3& s) { localScale_ = s; touch(); }

// Scale applies first, then rotation, then translation, and the parent's matrix last.
Mat4 Transform::localToWorld() const {
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  if (const Transform* p = parent()) return p->localToWorld() * local;
  return local;
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
  if (const Transform* p = parent()) return p->transformPoint(localPosition_);
  return localPosition_;
}

// Under an unrotated, unscaled parent at (10,0,0), world (12,0,0) is stored as local (2,0,0).
void Transform::setPosition(const Vec3& worldPosition) {
  if (const Transform* p = parent()) setLocalPosition(p->inverseTransformPoint(worldPosition));
  else setLocalPosition(worldPosition);
}

Quat Transform::rotation() const {
  if (const Transform* p = parent()) return glm::normalize(p->rotation() * localRotation_);
  return localRotation_;
}

void Transform::setRotation(const Quat& worldRotation) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  if (const Transform* p = parent()) setLocalRotation(glm::inverse(p->rotation()) * worldRotation);
  else setLocalRotation(worldRotation);
}

Vec3 Transform::lossyScale() const {
  if (const Transform* p = parent()) return p->lossyScale() * localScale_;
  return localScale_;
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  Vec3 dir = worldTarget - position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (glm::length(dir) < 1e-6f) return;
  setRotation(math::lookRotation(dir, worldUp));
}

// The w of 1 makes the translation apply.
Vec3 Transform::transformPoint(const Vec3& local) const { return Vec3(localToWorld() * Vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocal() * Vec4(world, 1.0f)); }

// Moving an ancestor leaves stamp_ untouched here, so the newest stamp up the chain counts: own 5
// and parent 9 give 9.
uint64_t Transform::changeStamp() const {
  uint64_t s = stamp_;
  for (const Transform* p = parent(); p; p = p->parent()) s = std::max(s, p->stamp_);
  return s;
}

}  // namespace engine
