/*
 * Turns drags, pinches and wheel steps into yaw, pitch and distance, and in the late update places
 * the camera from those three around a pivot above the target. The order there matters: a view
 * moved from outside is read back first, then input changes it, then the position is written and
 * remembered. That remembered position is how the next frame tells its own placement from someone
 * else's.
 */
#include "platform/vehicle/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/camera_support.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
namespace {
constexpr float kRadToDeg = 57.29578f;
}  // namespace

void OrbitCamera::reflect(Reflector<OrbitCamera>& r) {
  r.field("target", &OrbitCamera::target)
      .field("blockingPanels", &OrbitCamera::blockingPanels)
      .field("distanceMetres", &OrbitCamera::distanceMetres)
      .field("yawDeg", &OrbitCamera::yawDeg)
      .field("pitchDeg", &OrbitCamera::pitchDeg)
      .field("fieldOfView", &OrbitCamera::fieldOfView)
      .field("inputBlocked", [](const OrbitCamera& c) { return c.inputBlocked(); });
}

// A panel whose handle no longer resolves does not block.
bool OrbitCamera::inputBlocked() const {
  return std::any_of(blockingPanels.begin(), blockingPanels.end(), [](const Handle<GameObject>& h) {
    const GameObject* p = h.get();
    return p && p->activeInHierarchy();
  });
}

GameObject* OrbitCamera::resolveTarget() {
  if (!target) {
    if (VehicleController* v = gameObject().engine().findObjectOfType<VehicleController>()) target = &v->gameObject();
  }
  return target.get();
}

Vec3 OrbitCamera::pivot(const GameObject& t) const { return t.transform().position() + Vec3(0, lookHeightMetres, 0); }

// The inverse of the placement in onLateUpdate. With the camera 10 m behind (-z) and 10 m above
// the pivot, distance is 14.1, yaw 0 and pitch 45.
void OrbitCamera::takeOverView(const GameObject& t) {
  Vec3 toCamera = transform().position() - pivot(t);
  float d = glm::length(toCamera);
  // At the pivot itself there is no direction to read, so the old angles and distance stay.
  if (d < 1e-3f) return;
  distanceMetres = std::clamp(d, minDistanceMetres, maxDistanceMetres);
  Vec3 view = -toCamera / d;  // from the camera toward the target
  yawDeg = math::normalizeDegrees(std::atan2(view.x, view.z) * kRadToDeg);
  // The inner clamp keeps rounding from pushing asin outside its domain, which would give NaN.
  pitchDeg = std::clamp(std::asin(std::clamp(-view.y, -1.0f, 1.0f)) * kRadToDeg, minPitchDeg, maxPitchDeg);
}

void OrbitCamera::onEnable() {
  camera_support::applyFieldOfView(*this, fieldOfView);
  drags_.clear();
  lastSpread_ = 0;
  placed_ = false;  // the first frame takes the view from wherever the camera stands then
}

void OrbitCamera::onDisable() {
  drags_.clear();
  placed_ = false;
}

void OrbitCamera::readPointers() {
  Engine& e = gameObject().engine();
  const InputSystem& in = e.system<InputSystem>();
  const UiSystem* ui = e.findSystem<UiSystem>();
  // Counted before this frame's events, so a second finger that has just landed does not zoom
  // against an older spread.
  const int before = static_cast<int>(drags_.size());
  Vec2 turn{0, 0};
  for (const PointerEvent& ev : in.pointerEvents()) {
    switch (ev.action) {
      case PointerAction::Down:
        // A press that a widget took (the steering wheel, a pedal) is the widget's.
        if (!(ui && ui->isPressingUi(ev.pointerId))) drags_[ev.pointerId] = ev.position;
        break;
      case PointerAction::Move:
        if (auto it = drags_.find(ev.pointerId); it != drags_.end()) {
          // With two fingers down moves do not turn the view, but positions are still stored, so
          // the finger left after a pinch carries on without a jump.
          if (drags_.size() == 1) turn += ev.position - it->second;
          it->second = ev.position;
        }
        break;
      case PointerAction::Up:
        drags_.erase(ev.pointerId);
        break;
    }
  }
  yawDeg = math::normalizeDegrees(yawDeg + turn.x * degreesPerCanvasUnit);
  pitchDeg = std::clamp(pitchDeg + turn.y * degreesPerCanvasUnit, minPitchDeg, maxPitchDeg);

  // Two fingers: the camera comes in as they spread apart.
  if (drags_.size() >= 2) {
    auto a = drags_.begin(), b = std::next(a);
    float spread = glm::length(a->second - b->second);
    // Spreading from 100 to 200 units halves the distance. The checks against 1 keep a near-zero
    // spread out of the ratio.
    if (before >= 2 && lastSpread_ > 1 && spread > 1) distanceMetres *= lastSpread_ / spread;
    lastSpread_ = spread;
  } else {
    lastSpread_ = 0;
  }
  distanceMetres -= in.wheelDelta().y * metresPerWheelStep;
  distanceMetres = std::clamp(distanceMetres, minDistanceMetres, maxDistanceMetres);
}

void OrbitCamera::onLateUpdate() {
  GameObject* t = resolveTarget();
  // Moved by someone else since the last frame (the level's camera button hands over the
  // other camera's place right after enabling this one): orbit from there.
  if (t && (!placed_ || glm::length(transform().position() - lastPlaced_) > 1e-4f)) takeOverView(*t);
  if (inputBlocked()) {
    // A finger held down while the panel was open must press again, since moves of unknown
    // pointers are ignored.
    drags_.clear();
    lastSpread_ = 0;
  } else {
    readPointers();
  }
  if (!t) return;
  const Quat view = math::fromEuler({pitchDeg, yawDeg, 0});
  const Vec3 centre = pivot(*t);
  Vec3 pos = centre - (view * math::kForward) * distanceMetres;
  camera_support::keepAboveGround(gameObject().engine(), pos, groundClearanceMetres, t);
  transform().setPosition(pos);
  // Aimed from the final position, so the pivot stays centred even when the ground check has moved
  // the camera.
  if (glm::length(centre - pos) > 1e-3f) transform().setRotation(math::lookRotation(centre - pos));
  lastPlaced_ = transform().position();
  placed_ = true;
}

}  // namespace engine
