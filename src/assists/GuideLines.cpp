#include "assists/GuideLines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assists/AssistSettings.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_spec.h"

using namespace engine;

namespace {

constexpr float kLineWidthMetres = 0.08f;
constexpr float kMarkWidthMetres = 0.1f;
constexpr float kLiftMetres = 0.035f;  // above the road and bay markings
constexpr Color kMarkColours[3] = {{0.95f, 0.2f, 0.15f, 1}, {1.0f, 0.82f, 0.1f, 1}, {0.2f, 0.85f, 0.35f, 1}};

Material lineMaterial(Color c) {
  Material m = Material::ofColor(c, 0);
  m.emission = {c.r * 0.6f, c.g * 0.6f, c.b * 0.6f, 1};  // readable in the shade and at night
  return m;
}

// The colour band a point of the line at `travel` metres lies in.
Color bandColour(float travel) {
  if (travel <= GuideLines::kMarkMetres[0]) return kMarkColours[0];
  if (travel <= GuideLines::kMarkMetres[1]) return kMarkColours[1];
  return kMarkColours[2];
}

}  // namespace

void GuideLines::reflect(Reflector<GuideLines>& r) {
  r.field("showing", &GuideLines::showing).field("backwards", &GuideLines::backwards);
}

GuideLines::Geometry GuideLines::geometryOf(const VehicleSpec& vehicle) {
  Geometry g;
  if (vehicle.wheels.empty()) return g;
  g.rearAxleZ = vehicle.rearAxleZM();
  g.steeredOffsetZ = vehicle.steeredAxleOffsetM();
  return g;
}

float GuideLines::turningRadius(const Geometry& g, float steerDeg) {
  if (std::abs(steerDeg) < 1e-3f || std::abs(g.steeredOffsetZ) < 1e-3f) return 0;
  return g.steeredOffsetZ / std::tan(glm::radians(steerDeg));
}

Vec2 GuideLines::sweep(const Geometry& g, float steerDeg, Vec2 p, float travel) {
  const float r = turningRadius(g, steerDeg);
  if (r == 0) return {p.x, p.y + travel};
  // The body turns about C = (r, rearAxleZ): travelling s turns it by -s / r (x toward z
  // positive), so a point ahead of the axle moves right when r > 0.
  const Vec2 c{r, g.rearAxleZ};
  const float a = -travel / r;
  const Vec2 v = p - c;
  return c + Vec2(v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a));
}

void GuideLines::onStart() {
  reverseSwitch_ = AssistSettings::on(AssistSettings::Switch::GuideLines);
  forwardSwitch_ = AssistSettings::on(AssistSettings::Switch::GuideForward);
  if (auto* v = world::findObjectOfType<VehicleController>()) vehicle_ = v;
  build();
}

void GuideLines::build() {
  Engine& e = gameObject().engine();
  GameObject& root = world::createObject(e, "GuideLinePieces");
  root_ = &root;
  for (int i = 0; i < 2 * kSegments + 3; ++i) {
    GameObject& piece = world::createObject(e, "Piece" + std::to_string(i), &root);
    MeshRenderer& mesh = piece.addComponent<MeshRenderer>();
    mesh.setShape(MeshShape::plane(1, 1));
    mesh.setCastShadows(false);
    pieces_.emplace_back(&piece);
  }
  root.setActive(false);
}

void GuideLines::hide() {
  showing = false;
  if (GameObject* r = root_.get(); r && r->activeSelf()) r->setActive(false);
}

void GuideLines::onLateUpdate() {
  VehicleController* v = vehicle_.get();
  if (!v || !v->isActiveAndEnabled()) {
    if (auto* found = world::findObjectOfType<VehicleController>()) vehicle_ = v = found;
  }
  GameObject* root = root_.get();
  if (!v || !root) return hide();
  const bool reversing = v->currentGear() < 0 || VehicleController::reverseGear || v->forwardSpeedKmh() < -0.5f;
  const bool slowForward = !reversing && v->canControl && v->speedKmh() < kForwardBelowKmh;
  if (!v->canControl || !((reversing && reverseSwitch_) || (slowForward && forwardSwitch_))) return hide();
  showing = true;
  backwards = reversing;
  if (!root->activeSelf()) root->setActive(true);

  const VehicleSpec& data = v->vehicleSpec();
  const Geometry g = geometryOf(data);
  const float steer = v->steerAngleDeg();
  const float dir = backwards ? -1.0f : 1.0f;
  const float bumperZ = data.bodyCentreM.z + dir * data.bodySizeM.z * 0.5f;
  // The rear wheels' tracks (the outermost wheels behind the steered axle), from the bumper.
  float halfTrack = 0;
  for (const WheelSpec& w : data.wheels)
    if (!w.steered) halfTrack = std::max(halfTrack, std::abs(w.positionM.x));
  if (halfTrack <= 0) halfTrack = data.bodySizeM.x * 0.5f - 0.1f;
  const Transform& t = v->transform();
  const Vec3 position = t.position();
  const Quat rotation = t.rotation();
  // The lines lie on the road behind the bumper: its height is found by a ray straight down
  // (the vehicle's own origin sits a little into the ground when the springs are loaded).
  float groundY = t.position().y + 0.07f;
  {
    RaycastHit hit;
    const Vec3 probe = position + rotation * Vec3(0, 0, bumperZ + dir * 0.5f) + Vec3(0, 1.0f, 0);
    if (world::system<PhysicsWorld>().raycast(probe, {0, -1, 0}, 3.0f, &hit) && hit.normal.y > 0.7f)
      groundY = hit.point.y;
  }
  auto toWorld = [&](Vec2 p) {
    Vec3 w = position + rotation * Vec3(p.x, 0, p.y);
    w.y = groundY + kLiftMetres;
    return w;
  };
  const float yawDeg = t.eulerAngles().y;
  // The pieces hang under a root that stays at the world's origin: their local pose is their
  // world pose, without a parent's inverse to apply.

  auto place = [&](GameObject& piece, Vec3 a, Vec3 b, float width, Color colour) {
    const Vec3 mid = (a + b) * 0.5f;
    const Vec3 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    piece.transform().setLocalPosition(mid);
    const float yaw = len > 1e-4f ? glm::degrees(std::atan2(d.x, d.z)) : yawDeg;
    piece.transform().setLocalRotation(math::angleAxis(yaw, {0, 1, 0}));
    piece.transform().setLocalScale({width, 1, std::max(len, 1e-3f)});
    if (auto* m = piece.getComponent<MeshRenderer>()) {
      const Material mat = lineMaterial(colour);
      if (!(m->material() == mat)) m->setMaterial(mat);
    }
  };
  const float step = kLengthMetres / kSegments;
  for (int side = 0; side < 2; ++side) {
    const Vec2 start{side == 0 ? -halfTrack : halfTrack, bumperZ};
    for (int i = 0; i < kSegments; ++i) {
      const float s0 = step * static_cast<float>(i), s1 = step * static_cast<float>(i + 1);
      GameObject* piece = pieces_[static_cast<size_t>(side * kSegments + i)].get();
      if (!piece) continue;
      place(*piece, toWorld(sweep(g, steer, start, dir * s0)), toWorld(sweep(g, steer, start, dir * s1)), kLineWidthMetres,
            bandColour(s1 - 0.01f));
    }
  }
  for (int m = 0; m < 3; ++m) {
    GameObject* piece = pieces_[static_cast<size_t>(2 * kSegments + m)].get();
    if (!piece) continue;
    const float s = dir * kMarkMetres[m];
    place(*piece, toWorld(sweep(g, steer, {-halfTrack, bumperZ}, s)), toWorld(sweep(g, steer, {halfTrack, bumperZ}, s)),
          kMarkWidthMetres, kMarkColours[m]);
  }
}
