#include "assists/ViewCycler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "level/CameraLerpSR.h"
#include "level/ParkingBay.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/app/camera.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_spec.h"

using namespace engine;

namespace {

constexpr float kCockpitFovDegrees = 68;
constexpr float kTopFovDegrees = 50;
constexpr float kMirrorFovDegrees = 32;
constexpr Color kMirrorFrame{0.08f, 0.08f, 0.1f, 1};

constexpr float kMirrorNearClip = 0.2f;

ViewCycler::Cabin noGlassInTheWay(const VehicleSpec&) {
  return {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
}
ViewCycler::CabinOf gCabinOf = noGlassInTheWay;

// The driver sits on the left (left-hand traffic vehicles) behind the windscreen: well back
// in a car, right at the front of a bus or a cab-over truck.
Vec3 seatLocal(const VehicleSpec& s) {
  const float front = s.bodyCentreM.z + s.bodySizeM.z * 0.5f;
  const bool longVehicle = s.bodySizeM.z > 7;
  const float z = front - (longVehicle ? 1.1f : 1.9f);
  const float y = s.bodyCentreM.y + s.bodySizeM.y * (longVehicle ? 0.2f : 0.28f);
  return {-s.bodySizeM.x * 0.22f, y, z};
}

// The bay of the level being played: the active one.
const ParkingBay* activeBay() {
  for (ParkingBay* b : world::findObjectsOfType<ParkingBay>())
    if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

}  // namespace

void ViewCycler::setCabinOf(CabinOf cabinOf) { gCabinOf = cabinOf ? cabinOf : noGlassInTheWay; }

float ViewCycler::cockpitNearClip(const VehicleSpec& s, float normal) {
  // Past the windscreen's faces that stand between the seat and the road (the view looks a
  // little down, so a margin).
  return std::max(normal, gCabinOf(s).glassClearZ + 0.12f - seatLocal(s).z);
}

float ViewCycler::rearMirrorNearClip(const VehicleSpec& s) {
  // From the mirror back past the rear glass (or the whole body where it is solid behind the
  // driver): the mirror shows what follows.
  return std::max(kMirrorNearClip, seatLocal(s).z + 0.4f - gCabinOf(s).rearClearZ + 0.15f);
}

void ViewCycler::reflect(Reflector<ViewCycler>& r) {
  r.field("view", [](const ViewCycler& c) { return std::string(viewName(c.view_)); })
      .field("mainCamera", &ViewCycler::mainCamera)
      .field("dashboard", &ViewCycler::dashboard)
      .handler("NextView", &ViewCycler::NextView);
}

const char* ViewCycler::viewName(View v) {
  switch (v) {
    case View::Chase: return "chase";
    case View::Top: return "top";
    case View::Cockpit: return "cockpit";
  }
  return "chase";
}

ViewCycler::Pose ViewCycler::topPose(const VehicleController& v) {
  const VehicleSpec& s = v.vehicleSpec();
  const float height = std::max(13.0f, s.bodySizeM.z * 2.8f);
  const Transform& t = v.transform();
  // Centred a little ahead of the way the vehicle goes, so that more of what it moves toward
  // (and the guide lines behind it when reversing) is in the picture.
  const bool backwards = v.currentGear() < 0 || VehicleController::reverseGear;
  const float lead = (backwards ? -0.35f : 0.25f) * s.bodySizeM.z;
  const Vec3 centre = t.position() + t.rotation() * Vec3(0, 0, s.bodyCentreM.z + lead);
  return {centre + Vec3(0, height, 0), {90, t.eulerAngles().y, 0}};
}

ViewCycler::Pose ViewCycler::topPose(const VehicleController& v, const BayOutline& bay, float fovYDegrees, float aspect) {
  const Pose near = topPose(v);
  const float yaw = near.eulerDeg.y;
  // The picture's axes on the ground: right across the screen, forward up it.
  const Vec2 fwd{std::sin(glm::radians(yaw)), std::cos(glm::radians(yaw))}, right{fwd.y, -fwd.x};
  const Vec2 origin{near.position.x, near.position.z};
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  auto take = [&](Vec2 p) {
    const Vec2 d = p - origin;
    const float x = glm::dot(d, right), y = glm::dot(d, fwd);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  };
  // The vehicle's box and the bay's corners.
  const VehicleSpec& s = v.vehicleSpec();
  const Transform& t = v.transform();
  for (float a : {-0.5f, 0.5f})
    for (float b : {-0.5f, 0.5f}) {
      const Vec3 c = t.transformPoint(Vec3(a * s.bodySizeM.x, 0, s.bodyCentreM.z + b * s.bodySizeM.z));
      take({c.x, c.z});
    }
  const Vec2 bf{std::sin(glm::radians(bay.yawDeg)), std::cos(glm::radians(bay.yawDeg))}, br{bf.y, -bf.x};
  for (float a : {-0.5f, 0.5f})
    for (float b : {-0.5f, 0.5f}) take(bay.centre + br * (a * bay.widthM) + bf * (b * bay.lengthM));
  // Height for the box to fill at most the clear part of the picture, with a metre to spare
  // all round; never lower than the view over the vehicle alone.
  const float tanHalf = std::tan(glm::radians(fovYDegrees) / 2);
  const float spare = 1.0f;
  const float needAcross = (x1 - x0 + 2 * spare) / ((kTopViewRight - kTopViewLeft) * 2 * tanHalf * std::max(aspect, 0.1f));
  const float needAlong = (y1 - y0 + 2 * spare) / ((kTopViewBottom - kTopViewTop) * 2 * tanHalf);
  const float height = std::max({near.position.y - t.position().y, needAcross, needAlong});
  // The camera over the point that puts the box's middle in the middle of the clear part.
  const float halfV = height * tanHalf, halfH = halfV * aspect;
  const float midX = (x0 + x1) / 2 - ((kTopViewLeft + kTopViewRight) / 2 - 0.5f) * 2 * halfH;
  const float midY = (y0 + y1) / 2 + ((kTopViewTop + kTopViewBottom) / 2 - 0.5f) * 2 * halfV;
  const Vec2 at = origin + right * midX + fwd * midY;
  return {{at.x, t.position().y + height, at.y}, near.eulerDeg};
}

ViewCycler::Pose ViewCycler::cockpitPose(const VehicleController& v) {
  const Transform& t = v.transform();
  const Vec3 e = t.eulerAngles();
  // Level with the road, a degree down: the dash hides the near bonnet.
  return {t.position() + t.rotation() * seatLocal(v.vehicleSpec()), {e.x + 1, e.y, e.z}};
}

ViewCycler::Pose ViewCycler::mirrorPose(const VehicleController& v, int mirror) {
  const VehicleSpec& s = v.vehicleSpec();
  const Transform& t = v.transform();
  const Vec3 e = t.eulerAngles();
  if (mirror == 0) {
    const Vec3 seat = seatLocal(s);
    return {t.position() + t.rotation() * (seat + Vec3(s.bodySizeM.x * 0.22f, 0.15f, 0.4f)), {e.x + 7, e.y + 180, e.z}};
  }
  const float side = mirror == 1 ? -1.0f : 1.0f;
  const Vec3 seat = seatLocal(s);
  const Vec3 local{side * (s.bodySizeM.x * 0.5f + 0.12f), seat.y - 0.1f, seat.z + 0.5f};
  // Looking back along the flank, turned a little outward.
  return {t.position() + t.rotation() * local, {e.x + 4, e.y + 180 - side * 10, e.z}};
}

void ViewCycler::onStart() {
  if (GameObject* cam = mainCamera.get())
    if (auto* c = cam->getComponent<Camera>()) {
      mainFovDegrees_ = c->fieldOfViewDegrees;
      mainNearClip_ = c->nearClip;
    }
  makeMirrors();
}

void ViewCycler::makeMirrors() {
  Engine& e = gameObject().engine();
  const Vec4 rects[3] = {kRearMirrorRect, kLeftMirrorRect, kRightMirrorRect};
  const char* names[3] = {"RearMirrorCamera", "LeftMirrorCamera", "RightMirrorCamera"};
  for (int i = 0; i < 3; ++i) {
    GameObject& o = world::createObject(e, names[i]);
    Camera& c = o.addComponent<Camera>();
    c.viewportRect = rects[i];
    c.mirrored = true;
    c.fieldOfViewDegrees = kMirrorFovDegrees;
    c.nearClip = kMirrorNearClip;
    c.farClip = 300;
    c.depth = 10 + i;
    c.backgroundColor = kMirrorFrame;
    o.setActive(false);
    mirrors_[static_cast<size_t>(i)] = &o;
  }
}

void ViewCycler::showMirrors(bool on) {
  if (GameObject* d = dashboard.get(); d && d->activeSelf() != on) d->setActive(on);
  for (auto& h : mirrors_)
    if (GameObject* m = h.get(); m && m->activeSelf() != on) m->setActive(on);
}

VehicleController* ViewCycler::vehicle() {
  VehicleController* v = vehicle_.get();
  if (!v || !v->isActiveAndEnabled()) {
    v = world::findObjectOfType<VehicleController>();
    vehicle_ = v;
  }
  return v;
}

void ViewCycler::NextView() {
  // The intro flight owns the camera until it hands over.
  if (GameObject* cam = mainCamera.get())
    if (auto* intro = cam->getComponent<CameraLerpSR>(); intro && intro->isActiveAndEnabled()) return;
  setView(static_cast<View>((static_cast<int>(view_) + 1) % 3));
}

void ViewCycler::setView(View v) {
  GameObject* cam = mainCamera.get();
  if (!cam) return;
  auto* chase = cam->getComponent<ChaseCamera>();
  auto* orbit = cam->getComponent<OrbitCamera>();
  auto* camera = cam->getComponent<Camera>();
  view_ = v;
  if (v == View::Chase) {
    if (chase) chase->setEnabled(true);
    if (orbit) orbit->setEnabled(false);
    if (camera) {
      camera->fieldOfViewDegrees = mainFovDegrees_;
      camera->nearClip = mainNearClip_;
    }
    showMirrors(false);
    return;
  }
  // Leaving the chase or orbit camera: keep its field of view for the way back.
  if (camera && ((chase && chase->enabled()) || (orbit && orbit->enabled()))) mainFovDegrees_ = camera->fieldOfViewDegrees;
  if (chase) chase->setEnabled(false);
  if (orbit) orbit->setEnabled(false);
  if (camera) {
    camera->fieldOfViewDegrees = v == View::Top ? kTopFovDegrees : kCockpitFovDegrees;
    camera->nearClip = mainNearClip_;
  }
  showMirrors(v == View::Cockpit);
  onLateUpdate();
}

void ViewCycler::onLateUpdate() {
  if (view_ == View::Chase) return;
  GameObject* cam = mainCamera.get();
  if (!cam) return;
  // The camera button turned one of its two cameras back on: its view wins.
  auto* chase = cam->getComponent<ChaseCamera>();
  auto* orbit = cam->getComponent<OrbitCamera>();
  if ((chase && chase->enabled()) || (orbit && orbit->enabled())) {
    view_ = View::Chase;
    if (auto* camera = cam->getComponent<Camera>()) {
      camera->fieldOfViewDegrees = mainFovDegrees_;
      camera->nearClip = mainNearClip_;
    }
    showMirrors(false);
    return;
  }
  VehicleController* v = vehicle();
  if (!v) return;
  Pose p = view_ == View::Top ? topPose(*v) : cockpitPose(*v);
  if (view_ == View::Top)
    if (const ParkingBay* bay = activeBay()) {
      const Transform& bt = bay->transform();
      const Vec3 f = bt.forward();
      const auto* camera = cam->getComponent<Camera>();
      p = topPose(*v, {{bt.position().x, bt.position().z}, glm::degrees(std::atan2(f.x, f.z)), bay->widthM, bay->lengthM},
                  camera ? camera->fieldOfViewDegrees : kTopFovDegrees, camera ? camera->aspect() : 16.0f / 9.0f);
    }
  cam->transform().setPosition(p.position);
  cam->transform().setEulerAngles(p.eulerDeg);
  if (view_ != View::Cockpit) return;
  // The vehicle may change under the view (a garage pick, a respawn): the clips follow it.
  if (auto* camera = cam->getComponent<Camera>()) camera->nearClip = cockpitNearClip(v->vehicleSpec(), mainNearClip_);
  for (int i = 0; i < 3; ++i)
    if (GameObject* m = mirrors_[static_cast<size_t>(i)].get()) {
      const Pose mp = mirrorPose(*v, i);
      m->transform().setPosition(mp.position);
      m->transform().setEulerAngles(mp.eulerDeg);
      if (auto* c = m->getComponent<Camera>()) c->nearClip = i == 0 ? rearMirrorNearClip(v->vehicleSpec()) : kMirrorNearClip;
    }
}
