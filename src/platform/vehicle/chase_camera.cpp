#include "platform/vehicle/chase_camera.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/app/camera.h"
#include "platform/vehicle/camera_support.h"

namespace engine {
namespace {

ChaseCamera::StartProvider& providerSlot() {
  static ChaseCamera::StartProvider provider;
  return provider;
}

// The target's heading on the ground plane, or `fallback` while it points straight up/down.
Vec3 flatHeading(const Transform& t, Vec3 fallback) {
  Vec3 f = t.forward();
  f.y = 0;
  float len = glm::length(f);
  return len > 1e-3f ? f / len : fallback;
}

}  // namespace

void ChaseCamera::reflect(Reflector<ChaseCamera>& r) {
  r.field("target", &ChaseCamera::target)
      .field("distanceMetres", &ChaseCamera::distanceMetres)
      .field("heightMetres", &ChaseCamera::heightMetres)
      .field("fieldOfView", &ChaseCamera::fieldOfView)
      .field("wantedPosition", [](const ChaseCamera& c) { return toJson(c.wantedPosition()); });
}

void ChaseCamera::setStartProvider(StartProvider provider) { providerSlot() = std::move(provider); }
bool ChaseCamera::hasStartProvider() { return static_cast<bool>(providerSlot()); }

void ChaseCamera::onEnable() {
  // Taking over from another motion, the zoom eases to its own value with the swing (below).
  if (!startFromCurrentPlace) camera_support::applyFieldOfView(*this, fieldOfView);
}

void ChaseCamera::onStart() {
  if (target) return;
  std::optional<StartPoint> start;
  if (const StartProvider& p = providerSlot()) start = p();
  if (!start || !start->target) {
    Log::warning("chase camera on \"" + gameObject().name() + "\" has no target and no start point");
    return;
  }
  target = start->target;
  if (startFromCurrentPlace) return;
  transform().setPosition(start->startPosition + kStartOffset);
  transform().lookAt(start->startPosition);
  // This frame shows the camera where it was put; the swing in begins with the next.
  placedThisFrame_ = true;
}

void ChaseCamera::onLateUpdate() {
  GameObject* t = target.get();
  if (!t) return;
  if (placedThisFrame_) {
    placedThisFrame_ = false;
    return;
  }
  const float dt = Time::deltaTime();
  const Transform& tt = t->transform();
  heading_ = flatHeading(tt, heading_);
  const camera_support::Extent ext = camera_support::vehicleExtent(*t);

  const Vec3 origin = tt.position();
  wanted_ = origin - heading_ * (ext.backMetres + distanceMetres) + Vec3(0, ext.roofMetres + heightMetres, 0);
  camera_support::keepAboveGround(gameObject().engine(), wanted_, groundClearanceMetres, t);

  Transform& me = transform();
  if (startFromCurrentPlace)
    if (Camera* cam = gameObject().getComponent<Camera>(); cam && fieldOfView > 0)
      cam->fieldOfViewDegrees += (fieldOfView - cam->fieldOfViewDegrees) * camera_support::blend(turnSharpness, dt);
  Vec3 pos = math::lerp(me.position(), wanted_, camera_support::blend(followSharpness, dt));
  // The way there may pass over a rise the wanted point does not see.
  camera_support::keepAboveGround(gameObject().engine(), pos, groundClearanceMetres, t);
  me.setPosition(pos);

  const Vec3 look = origin + Vec3(0, lookHeightMetres, 0) - pos;
  if (glm::length(look) > 1e-3f) {
    Quat want = math::lookRotation(look);
    me.setRotation(math::slerp(me.rotation(), want, camera_support::blend(turnSharpness, dt)));
  }
}

}  // namespace engine
