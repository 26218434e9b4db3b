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
#include "platform/ui/rect_transform.h"

using namespace engine;

namespace {

constexpr float kCockpitFovDegrees = 68;
constexpr float kTopFovDegrees = 50;
constexpr float kMirrorFovDegrees = 32;
constexpr Color kMirrorFrame{0.08f, 0.08f, 0.1f, 1};

constexpr float kMirrorNearClip = 0.2f;
// The side mirrors look back along the flank, turned outward so that it is a strip at their
// inner edge; they look a little down, at the road beside the rear wheels.
constexpr float kSideMirrorOutwardDegrees = 20;
constexpr float kSideMirrorDownDegrees = 9;
constexpr float kRearMirrorDownDegrees = 4;

// Without word from the models: the driver sits on the left behind the windscreen, well back
// in a car, right at the front of a bus or a cab-over truck; the mirrors near the eye.
ViewCycler::Cabin fromTheBox(const VehicleSpec& s) {
  const float front = s.bodyCentreM.z + s.bodySizeM.z * 0.5f;
  const bool longVehicle = s.bodySizeM.z > 7;
  const float z = front - (longVehicle ? 1.1f : 1.9f);
  const float y = s.bodyCentreM.y + s.bodySizeM.y * (longVehicle ? 0.2f : 0.28f);
  const Vec3 eye{-s.bodySizeM.x * 0.22f, y, z};
  return {eye, eye + Vec3(s.bodySizeM.x * 0.22f, 0.15f, 0.4f), {-(s.bodySizeM.x * 0.5f + 0.12f), y - 0.1f, z + 0.5f}};
}
ViewCycler::CabinOf gCabinOf = fromTheBox;

// The bay of the level being played: the active one.
const ParkingBay* activeBay() {
  for (ParkingBay* b : world::findObjectsOfType<ParkingBay>())
    if (b->isActiveAndEnabled()) return b;
  return nullptr;
}

}  // namespace

void ViewCycler::setCabinOf(CabinOf cabinOf) { gCabinOf = cabinOf ? cabinOf : fromTheBox; }
ViewCycler::Cabin ViewCycler::cabinOf(const VehicleSpec& s) { return gCabinOf(s); }

Vec4 ViewCycler::mirrorRect(const VehicleSpec& s, int mirror) {
  if (mirror == 0) return kRearMirrorRect;
  const bool tall = s.bodySizeM.y > 2.2f;
  if (mirror == 1) return tall ? kLeftTallMirrorRect : kLeftMirrorRect;
  return tall ? kRightTallMirrorRect : kRightMirrorRect;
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
  return {t.position() + t.rotation() * cabinOf(v.vehicleSpec()).eye, {e.x + 1, e.y, e.z}};
}

ViewCycler::Pose ViewCycler::mirrorPose(const VehicleController& v, int mirror) {
  const Cabin c = cabinOf(v.vehicleSpec());
  const Transform& t = v.transform();
  const Vec3 e = t.eulerAngles();
  if (mirror == 0) return {t.position() + t.rotation() * c.rearMirror, {e.x + kRearMirrorDownDegrees, e.y + 180, e.z}};
  const float side = mirror == 1 ? -1.0f : 1.0f;
  const Vec3 local{side * std::abs(c.leftMirror.x), c.leftMirror.y, c.leftMirror.z};
  // Looking back along the flank, turned outward.
  return {t.position() + t.rotation() * local, {e.x + kSideMirrorDownDegrees, e.y + 180 - side * kSideMirrorOutwardDegrees, e.z}};
}

void ViewCycler::onStart() {
  if (GameObject* cam = mainCamera.get())
    if (auto* c = cam->getComponent<Camera>()) {
      mainFovDegrees_ = c->fieldOfViewDegrees;
      mainNearClip_ = c->nearClip;
      // The interior is seen only from the seat.
      c->cullingMask = kOutsideMask;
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
    // The rear-view mirror sees what follows, as through the rear window; the side mirrors the
    // flank from outside too. Neither needs a shadow map of its own at this size.
    c.cullingMask = i == 0 ? kWorldLayer : kOutsideMask;
    c.shadows = false;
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
      camera->cullingMask = kOutsideMask;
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
    camera->nearClip = v == View::Cockpit ? kCockpitNearClip : mainNearClip_;
    camera->cullingMask = v == View::Cockpit ? kCockpitMask : kOutsideMask;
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
      camera->cullingMask = kOutsideMask;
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
  // The vehicle may change under the view (a garage pick, a respawn): the mirrors follow it,
  // and their frames follow the mirrors.
  const char* frames[3] = {"RearMirrorFrame", "LeftMirrorFrame", "RightMirrorFrame"};
  const Rect screen = screenRect();
  for (int i = 0; i < 3; ++i)
    if (GameObject* m = mirrors_[static_cast<size_t>(i)].get()) {
      const Pose mp = mirrorPose(*v, i);
      m->transform().setPosition(mp.position);
      m->transform().setEulerAngles(mp.eulerDeg);
      const Vec4 r = mirrorRect(v->vehicleSpec(), i);
      if (auto* c = m->getComponent<Camera>()) c->viewportRect = r;
      GameObject* d = dashboard.get();
      GameObject* f = d ? d->findChild(frames[i]) : nullptr;
      if (auto* rt = f ? f->getComponent<RectTransform>() : nullptr) {
        // The canvas box's centre is its children's origin here (anchored at the middle).
        const Vec2 size = Vec2(r.z, r.w) * screen.size;
        const Vec2 centre = screen.min + Vec2(r.x, r.y) * screen.size + size * 0.5f;
        rt->setAnchoredPosition(centre - Vec2(kCanvasWidth, kCanvasHeight) * 0.5f);
        rt->setSizeDelta(size);
      }
    }
}
