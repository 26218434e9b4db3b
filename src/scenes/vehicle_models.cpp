#include "scenes/vehicle_models.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "assists/ViewCycler.h"
#include "level/PaintMaterial.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/text_mesh.h"
#include "platform/vehicle/gearbox.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_library.h"
#include "platform/vehicle/vehicle_spec.h"
#include "platform/prefs/player_prefs.h"
#include "scenes/level_look.h"
#include "state/PrefKeys.h"

using namespace engine;

namespace vehicle_models {
namespace {

// From this far from the camera a baked (parked) car is drawn from its coarser build: a
// rounded edge there spans a pixel or two, and the lot holds dozens of cars.
constexpr float kBakedFarMetres = 25;
constexpr float kFarSmallestPartMetres = 0.15f;

// ---- the shared finishes ------------------------------------------------------------------------
// Tinted glass, glossy enough to mirror the sky (the renderer's reflection of it).
const Material kGlass = Material::ofColor({0.04f, 0.06f, 0.09f, 1}, 0.95f);
const Material kTrim = Material::ofColor({0.06f, 0.06f, 0.07f, 1}, 0.25f);
const Material kGrey = Material::ofColor({0.32f, 0.33f, 0.35f, 1}, 0.3f);
const Material kChrome = Material::ofColor({0.72f, 0.74f, 0.78f, 1}, 0.9f);
const Material kCargo = Material::ofColor({0.9f, 0.9f, 0.88f, 1}, 0.35f);
const Material kPlate = Material::ofColor({0.1f, 0.28f, 0.75f, 1}, 0.5f);

// Lamp lenses when off; VehicleLights lights them.
const Color kHeadLens{0.85f, 0.88f, 0.9f, 1};
const Color kTailLens{0.45f, 0.03f, 0.03f, 1};
const Color kReverseLens{0.8f, 0.8f, 0.8f, 1};
const Color kIndicatorLens{0.75f, 0.4f, 0.05f, 1};

Material lens(Color c) { return Material::ofColor(c, 0.9f); }

// Puts the parts of one model together: parts without a rotation sit as offset meshes on one
// body object, rotated ones get an object of their own.
class Kit {
 public:
  Kit(Engine& e, GameObject& root, PaintMaterial* paint, Color colour, bool detailed)
      : e_(e), root_(root), paint_(paint), colour_(paint ? paint->color() : colour), detailed(detailed) {
    body_ = &world::createObject(e, "Body", &root);
  }

  MeshRenderer& part(const MeshShape& shape, const Material& m, Vec3 centre) {
    MeshRenderer& r = body_->addComponent<MeshRenderer>(shape, m);
    r.setOffset(centre);
    r.setLayers(layer);
    return r;
  }
  MeshRenderer& part(const MeshShape& shape, const Material& m, Vec3 centre, Vec3 eulerDeg, GameObject* parent = nullptr) {
    GameObject& o = world::createObject(e_, "Part", parent ? parent : body_);
    o.transform().setLocalPosition(centre);
    o.transform().setLocalEulerAngles(eulerDeg);
    MeshRenderer& r = o.addComponent<MeshRenderer>(shape, m);
    r.setLayers(layer);
    return r;
  }
  // A box between two corners (rounded when `radius` > 0).
  MeshRenderer& block(Vec3 lo, Vec3 hi, const Material& m, float radius = 0) {
    const Vec3 size = glm::abs(hi - lo);
    return part(radius > 0 ? MeshShape::roundedBox(size, radius) : MeshShape::box(size), m, (lo + hi) * 0.5f);
  }
  MeshRenderer& painted(MeshRenderer& r) {
    if (paint_) paint_->addUser(r);
    return r;
  }
  MeshRenderer& paintBlock(Vec3 lo, Vec3 hi, float radius = 0) { return painted(block(lo, hi, paintMaterial(), radius)); }
  Material paintMaterial() const { return Material::ofColor(colour_, 0.75f); }

  void lamp(std::vector<Handle<MeshRenderer>>& group, Vec3 lo, Vec3 hi, Color lensColour) {
    MeshRenderer& r = block(lo, hi, lens(lensColour));
    r.setCastShadows(false);
    group.emplace_back(&r);
  }

  Engine& engine() { return e_; }
  GameObject& root() { return root_; }


 private:
  Engine& e_;
  GameObject& root_;
  GameObject* body_ = nullptr;
  PaintMaterial* paint_;
  Color colour_;

 public:
  LampSet lamps;
  const bool detailed;
  // What the parts made next are (see ViewCycler's layers): the body below the window line
  // unless a builder says they belong to the cabin.
  uint32_t layer = ViewCycler::kBodyLayer;
};

// A strut between two points in a y-z plane at `x` (pillars of a sloping windscreen).
void strut(Kit& k, float x, Vec2 fromYz, Vec2 toYz, float thickness, const Material& m, bool paint) {
  const Vec2 d = toYz - fromYz;
  const float length = glm::length(d);
  // A positive pitch turns +z down toward -y.
  const float pitch = glm::degrees(std::atan2(-d.x, d.y));
  const Vec2 mid = (fromYz + toYz) * 0.5f;
  MeshRenderer& r = k.part(MeshShape::box({thickness, thickness, length}), m, {x, mid.x, mid.y}, {pitch, 0, 0});
  if (paint) k.painted(r);
}

// ---- lamps, bumpers, plates and mirrors at the two ends ----------------------------------------
struct Ends {
  float halfW;
  float front, rear;  // z of the front and rear faces
  float lampY;        // centre height of the head and tail lamps
  float bumperY;      // centre height of the bumpers
  float lampW = 0.34f, lampH = 0.13f;
  float bumperH = 0.2f;
};

void ends(Kit& k, const Ends& s) {
  const float hw = s.halfW;
  for (float side : {-1.0f, 1.0f}) {
    const float outer = side * (hw - 0.06f);
    const float inner = side * (hw - 0.06f - s.lampW);
    const float x0 = std::min(outer, inner), x1 = std::max(outer, inner);
    auto& indicators = side < 0 ? k.lamps.indicatorLeft : k.lamps.indicatorRight;
    // Front: headlamp, its indicator outboard below.
    k.lamp(k.lamps.head, {x0, s.lampY - s.lampH / 2, s.front - 0.04f}, {x1, s.lampY + s.lampH / 2, s.front + 0.025f}, kHeadLens);
    const float ix0 = side < 0 ? -hw + 0.03f : hw - 0.15f;
    k.lamp(indicators, {ix0, s.lampY - s.lampH / 2 - 0.09f, s.front - 0.04f}, {ix0 + 0.12f, s.lampY - s.lampH / 2 - 0.01f, s.front + 0.02f},
           kIndicatorLens);
    // Rear: tail and brake lamp, the reversing lamp inboard, the indicator below.
    k.lamp(k.lamps.tail, {x0, s.lampY - s.lampH / 2, s.rear - 0.025f}, {x1, s.lampY + s.lampH / 2, s.rear + 0.04f}, kTailLens);
    const float rx = side * (hw - 0.1f - s.lampW);
    k.lamp(k.lamps.reverse, {std::min(rx, rx - side * 0.14f), s.lampY - s.lampH / 2, s.rear - 0.02f},
           {std::max(rx, rx - side * 0.14f), s.lampY + s.lampH / 2 - 0.03f, s.rear + 0.03f}, kReverseLens);
    k.lamp(indicators, {ix0, s.lampY - s.lampH / 2 - 0.09f, s.rear - 0.02f}, {ix0 + 0.12f, s.lampY - s.lampH / 2 - 0.01f, s.rear + 0.04f},
           kIndicatorLens);
  }
  // Bumpers wrap a little round the corners.
  k.block({-hw - 0.02f, s.bumperY - s.bumperH / 2, s.front - 0.18f}, {hw + 0.02f, s.bumperY + s.bumperH / 2, s.front + 0.07f}, kTrim, 0.07f);
  k.block({-hw - 0.02f, s.bumperY - s.bumperH / 2, s.rear - 0.07f}, {hw + 0.02f, s.bumperY + s.bumperH / 2, s.rear + 0.18f}, kTrim, 0.07f);
  if (k.detailed) {
    const float py = s.bumperY + s.bumperH / 2 + 0.08f;
    k.block({-0.24f, py - 0.065f, s.front}, {0.24f, py + 0.065f, s.front + 0.035f}, kPlate);
    k.block({-0.24f, py - 0.065f, s.rear - 0.035f}, {0.24f, py + 0.065f, s.rear}, kPlate);
  }
}

void mirrors(Kit& k, float halfW, float y, float z, float size = 1) {
  for (float side : {-1.0f, 1.0f}) {
    k.painted(k.part(MeshShape::roundedBox(Vec3(0.2f, 0.13f, 0.11f) * size, 0.04f * size), k.paintMaterial(),
                     {side * (halfW + 0.1f * size), y, z}));
    k.part(MeshShape::box(Vec3(0.012f, 0.09f, 0.05f) * size), kGlass, {side * (halfW + 0.1f * size), y, z - 0.055f * size});
  }
}

// The wheels, placed where the data puts them; the controller moves them from there on.
std::vector<Handle<GameObject>> wheels(Kit& k, const VehicleSpec& data) {
  std::vector<Handle<GameObject>> out;
  Material tyre = Material::ofColor({0.07f, 0.07f, 0.08f, 1}, 0.1f);
  tyre.accentColor = {0.72f, 0.74f, 0.78f, 1};
  const float r = data.tyres.radiusM, w = data.tyres.widthM;
  for (size_t i = 0; i < data.wheels.size(); ++i) {
    GameObject& wheel = world::createObject(k.engine(), "Wheel" + std::to_string(i), &k.root());
    wheel.transform().setLocalPosition(data.wheels[i].positionM);
    wheel.addComponent<MeshRenderer>(MeshShape::wheel(w, r * 2), tyre).setLayers(ViewCycler::kBodyLayer);
    // Spokes across the rim, so that a turning wheel is seen turning.
    if (k.detailed)
      for (float a : {0.0f, 60.0f, 120.0f}) {
        GameObject& spoke = world::createObject(k.engine(), "Spoke", &wheel);
        spoke.transform().setLocalEulerAngles({a, 0, 0});
        spoke.addComponent<MeshRenderer>(MeshShape::box({w * 1.28f, r * 1.18f, r * 0.16f}), Material::ofColor({0.55f, 0.57f, 0.6f, 1}, 0.8f))
            .setLayers(ViewCycler::kBodyLayer);
      }
    out.emplace_back(&wheel);
  }
  return out;
}

// The z of the front and rear axles, and the wheels' outer x.
struct Axles {
  float front = 1.3f, rear = -1.3f, track = 0.8f, radius = 0.32f, centreY = 0.32f;
};
// The body's box: half its width, its front and rear ends and its top, in the vehicle's metres.
struct BodyBox {
  float halfWidth, front, rear, top;
};
BodyBox bodyOf(const VehicleSpec& s) {
  const Vec3 lo = s.bodyCentreM - s.bodySizeM * 0.5f, hi = s.bodyCentreM + s.bodySizeM * 0.5f;
  return {s.bodySizeM.x * 0.5f, hi.z, lo.z, hi.y};
}

Axles axlesOf(const VehicleSpec& s) {
  Axles a;
  if (s.wheels.empty()) return a;
  a.front = a.rear = s.wheels[0].positionM.z;
  a.track = 0;
  for (const WheelSpec& w : s.wheels) {
    a.front = std::max(a.front, w.positionM.z);
    a.rear = std::min(a.rear, w.positionM.z);
    a.track = std::max(a.track, std::abs(w.positionM.x));
  }
  a.radius = s.tyres.radiusM;
  a.centreY = s.wheels[0].positionM.y;
  return a;
}

// The lower body with a wheel well round each axle: full-width panels ahead of, between and
// behind the wells, a full-length shoulder above them, and a dark core inside the wells.
void lowerBody(Kit& k, float halfW, float sill, float archTop, float belt, float front, float rear, const Axles& ax, float radius,
               const Material* cladding = nullptr) {
  const float gap = ax.radius + 0.09f;
  k.paintBlock({-halfW, archTop - 0.02f, rear}, {halfW, belt, front}, std::min(radius, (belt - archTop) * 0.5f));
  const float spans[][2] = {{rear, ax.rear - gap}, {ax.rear + gap, ax.front - gap}, {ax.front + gap, front}};
  for (const auto& span : spans) {
    const float s[2] = {std::max(span[0], rear), std::min(span[1], front)};
    if (s[1] - s[0] < 0.05f) continue;
    if (cladding) k.block({-halfW, sill, s[0]}, {halfW, archTop, s[1]}, *cladding, std::min(0.08f, (archTop - sill) * 0.4f));
    else k.paintBlock({-halfW, sill, s[0]}, {halfW, archTop, s[1]}, std::min(0.08f, (archTop - sill) * 0.4f));
  }
  const float inner = std::max(0.2f, ax.track - 0.16f);
  k.block({-inner, sill + 0.04f, std::max(rear, ax.rear - gap) + 0.1f}, {inner, archTop, front - 0.1f}, kTrim);
  // Arch liners: a dark lip over each well.
  for (float z : {ax.front, ax.rear})
    if (z > rear && z < front) k.block({-halfW - 0.015f, archTop - 0.06f, z - gap - 0.03f}, {halfW + 0.015f, archTop + 0.02f, z + gap + 0.03f}, cladding ? *cladding : kTrim,
            0.03f);
}

// ---- cars: the saloon, the SUV, the van and the sports car share one recipe ------------------
struct CarShape {
  float sill, belt, roof;             // heights: bottom of the panels, window line, roof
  float wsBase, wsTop, rwTop, rwBase; // z: windscreen foot and head, rear window head and foot
  float inset = 0.12f;                // glasshouse inset from the body side
  float radius = 0.16f;               // edge radius of the panels
  bool solidRear = false;             // van: a panel box behind the front doors, no side glass
  float lampY = 0;                    // 0: a little under the window line
};

void car(Kit& k, const VehicleSpec& data, const CarShape& c, Style style) {
  const Axles ax = axlesOf(data);
  const BodyBox body = bodyOf(data);
  const float halfW = body.halfWidth, front = body.front, rear = body.rear;
  const float archTop = std::min(ax.centreY + ax.radius + 0.07f, c.belt - 0.12f);
  const Material* cladding = style == Style::Suv ? &kGrey : nullptr;
  lowerBody(k, halfW, c.sill, archTop, c.belt, front, rear, ax, c.radius, cladding);

  // The glasshouse: a glass core under the roof, wedges for the sloping screens, the roof and
  // the pillars in the paint. Above the window line: the cabin, which the cockpit sees from
  // inside instead.
  k.layer = ViewCycler::kCabinLayer;
  const float gw = halfW - c.inset;
  const float h = c.roof - c.belt;
  const Material& core = c.solidRear ? kGlass : kGlass;
  k.block({-gw, c.belt - 0.01f, c.rwTop}, {gw, c.roof, c.wsTop}, core);
  if (c.wsBase - c.wsTop > 0.05f) k.part(MeshShape::wedge({gw * 2, h, c.wsBase - c.wsTop}), kGlass, {0, c.belt + h / 2, (c.wsBase + c.wsTop) / 2});
  if (c.rwTop - c.rwBase > 0.05f)
    k.part(MeshShape::wedge({gw * 2, h, c.rwTop - c.rwBase}), kGlass, {0, c.belt + h / 2, (c.rwTop + c.rwBase) / 2}, {0, 180, 0});
  k.paintBlock({-gw - 0.03f, c.roof - 0.03f, c.rwTop - 0.05f}, {gw + 0.03f, c.roof + 0.05f, c.wsTop + 0.05f}, 0.04f);
  for (float side : {-1.0f, 1.0f}) {
    strut(k, side * (gw - 0.02f), {c.belt, c.wsBase}, {c.roof, c.wsTop}, 0.08f, k.paintMaterial(), true);
    if (c.rwTop - c.rwBase > 0.05f) strut(k, side * (gw - 0.02f), {c.belt, c.rwBase}, {c.roof, c.rwTop}, 0.12f, k.paintMaterial(), true);
  }
  // B pillar (and a C pillar on the longer glasshouses) across both sides at once.
  const float mid = c.wsTop - (c.wsTop - c.rwTop) * (style == Style::Van ? 0.12f : 0.42f);
  k.paintBlock({-gw - 0.012f, c.belt, mid - 0.06f}, {gw + 0.012f, c.roof, mid + 0.06f});
  if (c.solidRear) {
    // The van's load box: paint behind the cab, a window in the back doors.
    k.paintBlock({-gw - 0.02f, c.belt - 0.01f, rear + 0.02f}, {gw + 0.02f, c.roof, mid}, 0.08f);
    k.block({-gw + 0.12f, c.belt + 0.12f, rear + 0.005f}, {gw - 0.12f, c.roof - 0.15f, rear + 0.03f}, kGlass);
    k.block({-0.015f, c.sill + 0.1f, rear - 0.005f}, {0.015f, c.roof - 0.05f, rear + 0.04f}, kTrim);
    // The sliding door's rail.
    k.block({gw + 0.01f, c.belt + 0.25f, mid - 1.3f}, {gw + 0.035f, c.belt + 0.29f, mid - 0.05f}, kTrim);
  } else if (style == Style::Suv || style == Style::Car) {
    const float cp = c.rwTop + (mid - c.rwTop) * 0.3f;
    if (style == Style::Suv) k.paintBlock({-gw - 0.012f, c.belt, c.rwTop}, {gw + 0.012f, c.roof, c.rwTop + 0.22f});
    else k.paintBlock({-gw - 0.012f, c.belt, cp - 0.05f}, {gw + 0.012f, c.roof, cp + 0.05f});
  }

  k.layer = ViewCycler::kBodyLayer;
  // The nose: a grille between the lamps, a bonnet crease.
  const float lampY = c.lampY > 0 ? c.lampY : c.belt - 0.13f;
  k.block({-halfW * 0.42f, lampY - 0.1f, front - 0.05f}, {halfW * 0.42f, lampY + 0.05f, front + 0.02f}, kTrim, 0.03f);
  Ends e{halfW, front, rear, lampY, c.sill + 0.1f};
  e.lampW = std::min(0.38f, halfW * 0.38f);
  ends(k, e);
  k.layer = ViewCycler::kCabinLayer;
  mirrors(k, gw, c.belt + 0.09f, c.wsBase - 0.18f);
  k.layer = ViewCycler::kBodyLayer;
  if (k.detailed)
    for (float side : {-1.0f, 1.0f})
      for (float z : {mid + 0.35f, mid - 0.55f})
        if (!c.solidRear || z > mid)
          k.block({side * halfW - 0.02f, c.belt - 0.14f, z - 0.1f}, {side * halfW + 0.02f, c.belt - 0.1f, z + 0.1f}, kChrome);

  switch (style) {
    case Style::Suv:
      // Roof rails and a spare wheel on the tailgate.
      k.layer = ViewCycler::kCabinLayer;
      for (float side : {-1.0f, 1.0f}) k.block({side * (gw - 0.12f) - 0.03f, c.roof + 0.05f, c.rwTop}, {side * (gw - 0.12f) + 0.03f, c.roof + 0.1f, c.wsTop}, kChrome);
      k.part(MeshShape::wheel(0.24f, ax.radius * 1.9f), Material::ofColor({0.07f, 0.07f, 0.08f, 1}, 0.1f), {0, c.belt + 0.05f, rear - 0.13f},
             {0, 90, 0});
      k.layer = ViewCycler::kBodyLayer;
      k.block({-halfW * 0.55f, c.sill - 0.05f, front - 0.35f}, {halfW * 0.55f, c.sill + 0.05f, front + 0.05f}, kChrome);
      break;
    case Style::Sports: {
      // A rear wing on two posts, side intakes, a splitter.
      const float wingY = c.belt + 0.2f;
      k.painted(k.part(MeshShape::wedge({halfW * 1.8f, 0.06f, 0.32f}), k.paintMaterial(), {0, wingY, rear + 0.22f}));
      for (float side : {-1.0f, 1.0f}) k.block({side * 0.55f - 0.03f, c.belt - 0.02f, rear + 0.15f}, {side * 0.55f + 0.03f, wingY - 0.02f, rear + 0.3f}, kTrim);
      for (float side : {-1.0f, 1.0f})
        k.block({side * halfW - 0.02f, c.sill + 0.12f, ax.rear + ax.radius + 0.15f}, {side * halfW + 0.02f, c.belt - 0.1f, ax.rear + ax.radius + 0.7f},
                kTrim, 0.02f);
      k.block({-halfW + 0.05f, c.sill - 0.04f, front - 0.25f}, {halfW - 0.05f, c.sill, front + 0.1f}, kTrim);
      break;
    }
    default: break;
  }
}

CarShape shapeFor(Style style, const VehicleSpec& s) {
  const float bottom = s.bodyCentreM.y - s.bodySizeM.y * 0.5f;
  const float top = s.bodyCentreM.y + s.bodySizeM.y * 0.5f;
  const float len = s.bodySizeM.z, zc = s.bodyCentreM.z;
  auto z = [&](float share) { return zc + len * share; };  // share of the length from the centre
  CarShape c{};
  switch (style) {
    case Style::Suv:
      c = {bottom + 0.1f, bottom + 0.78f, top - 0.04f, z(0.2f), z(0.06f), z(-0.43f), z(-0.47f)};
      c.radius = 0.14f;
      break;
    case Style::Van:
      c = {bottom + 0.02f, bottom + 0.72f, top - 0.03f, z(0.36f), z(0.22f), z(-0.49f), z(-0.49f)};
      c.solidRear = true;
      c.inset = 0.05f;
      break;
    case Style::Sports:
      c = {bottom + 0.03f, bottom + 0.5f, top - 0.05f, z(0.17f), z(-0.08f), z(-0.19f), z(-0.4f)};
      c.inset = 0.16f;
      c.radius = 0.17f;
      break;
    default:
      c = {bottom + 0.04f, bottom + 0.66f, top - 0.05f, z(0.2f), z(0.02f), z(-0.25f), z(-0.39f)};
      break;
  }
  return c;
}

// ---- the bus ------------------------------------------------------------------------------------
// The bus and the cab-over truck have no bonnet: from the seat, their whole shell is the cabin.
void bus(Kit& k, const VehicleSpec& data) {
  k.layer = ViewCycler::kCabinLayer;
  const Axles ax = axlesOf(data);
  const BodyBox body = bodyOf(data);
  const float hw = body.halfWidth, front = body.front, rear = body.rear, top = body.top;
  const float sill = ax.centreY - ax.radius * 0.3f;
  const float archTop = ax.centreY + ax.radius + 0.1f;
  const float winLo = archTop + 0.35f, winHi = top - 0.55f;
  lowerBody(k, hw, sill, archTop, top, front, rear, ax, 0.22f);
  // A white band under the windows, the window band itself with pillars, a roof unit.
  k.block({-hw - 0.012f, winLo - 0.22f, rear + 0.2f}, {hw + 0.012f, winLo - 0.1f, front - 0.2f}, Material::ofColor({0.95f, 0.95f, 0.93f, 1}, 0.4f));
  k.block({-hw - 0.01f, winLo, rear + 0.5f}, {hw + 0.01f, winHi, front - 0.3f}, kGlass, 0.04f);
  const int pillars = static_cast<int>((front - rear - 0.8f) / 1.5f);
  for (int i = 0; i <= pillars; ++i) {
    const float z = rear + 0.5f + (front - rear - 0.8f) * static_cast<float>(i) / static_cast<float>(pillars);
    // A post on each side only: the saloon is open from the driver's seat to the back.
    for (float side : {-1.0f, 1.0f})
      k.paintBlock({side > 0 ? hw - 0.06f : -hw - 0.02f, winLo - 0.02f, z - 0.07f}, {side > 0 ? hw + 0.02f : -hw + 0.06f, winHi + 0.02f, z + 0.07f});
  }
  k.block({-hw * 0.6f, top - 0.02f, rear + 2.2f}, {hw * 0.6f, top + 0.24f, rear + 5.0f}, Material::ofColor({0.75f, 0.76f, 0.78f, 1}, 0.4f), 0.08f);
  // Windscreen, a lit route sign above it, a small rear window.
  k.block({-hw + 0.1f, archTop + 0.12f, front - 0.02f}, {hw - 0.1f, winHi + 0.05f, front + 0.02f}, kGlass, 0.02f);
  k.block({-hw + 0.12f, winHi + 0.1f, front - 0.02f}, {hw - 0.12f, top - 0.1f, front + 0.03f}, kTrim);
  Material sign = Material::ofColor({1.0f, 0.6f, 0.1f, 1}, 0.5f);
  sign.emission = {0.9f, 0.5f, 0.05f, 1};
  k.block({-hw + 0.5f, winHi + 0.15f, front + 0.02f}, {hw - 0.9f, top - 0.15f, front + 0.04f}, sign).setCastShadows(false);
  k.block({hw - 0.75f, winHi + 0.15f, front + 0.02f}, {hw - 0.2f, top - 0.15f, front + 0.04f}, sign).setCastShadows(false);
  k.block({-hw + 0.3f, winLo + 0.2f, rear - 0.02f}, {hw - 0.3f, winHi - 0.1f, rear + 0.02f}, kGlass, 0.02f);
  // Two doors on the kerb side, a glass panel each with a dark frame and a split.
  for (float zc : {front - 1.05f, (ax.front + ax.rear) * 0.5f + 0.6f}) {
    k.block({hw - 0.01f, sill + 0.08f, zc - 0.6f}, {hw + 0.03f, winHi, zc + 0.6f}, kTrim);
    k.block({hw + 0.02f, sill + 0.14f, zc - 0.54f}, {hw + 0.045f, winHi - 0.06f, zc + 0.54f}, kGlass);
    k.block({hw + 0.03f, sill + 0.14f, zc - 0.02f}, {hw + 0.05f, winHi - 0.06f, zc + 0.02f}, kTrim);
  }
  Ends e{hw, front, rear, sill + 0.45f, sill + 0.12f};
  e.lampW = 0.42f;
  e.lampH = 0.16f;
  e.bumperH = 0.26f;
  ends(k, e);
  // Mirrors on arms reaching forward.
  for (float side : {-1.0f, 1.0f}) {
    k.block({side * (hw + 0.02f) - 0.025f, winHi - 0.05f, front - 0.2f}, {side * (hw + 0.22f) + 0.025f, winHi, front + 0.35f}, kTrim);
    k.block({side * (hw + 0.22f) - 0.05f, winHi - 0.55f, front + 0.28f}, {side * (hw + 0.22f) + 0.05f, winHi, front + 0.4f}, kTrim, 0.03f);
  }
}

// ---- the truck ------------------------------------------------------------------------------------
void truck(Kit& k, const VehicleSpec& data) {
  k.layer = ViewCycler::kCabinLayer;
  const Axles ax = axlesOf(data);
  const BodyBox body = bodyOf(data);
  const float hw = body.halfWidth, front = body.front, rear = body.rear, top = body.top;
  const float archTop = ax.centreY + ax.radius + 0.08f;
  const float cabBack = ax.front - ax.radius - 0.55f;
  const float cabTop = top - 0.35f;
  const float sill = ax.centreY + 0.05f;
  // Chassis rails the whole length, a fuel tank and side guards between the axles.
  k.block({-0.55f, ax.centreY + 0.15f, rear + 0.1f}, {0.55f, ax.centreY + 0.45f, front - 0.3f}, kTrim);
  k.part(MeshShape::cylinder(0.5f, 1.1f), kChrome, {-hw + 0.35f, ax.centreY + 0.25f, cabBack - 0.8f}, {90, 0, 0});
  for (float side : {-1.0f, 1.0f})
    k.block({side * (hw - 0.08f) - 0.03f, ax.centreY + 0.05f, ax.rear + ax.radius + 0.2f}, {side * (hw - 0.08f) + 0.03f, ax.centreY + 0.4f,
                                                                                           cabBack - 1.5f}, kGrey);
  // The cab.
  const Axles cabAxles{ax.front, rear - 10, ax.track, ax.radius, ax.centreY};
  lowerBody(k, hw, sill, archTop, archTop + 0.5f, front, cabBack, cabAxles, 0.12f);
  k.paintBlock({-hw, archTop + 0.45f, cabBack}, {hw, cabTop, front}, 0.18f);
  k.painted(k.part(MeshShape::wedge({hw * 1.7f, top - cabTop - 0.02f, 1.3f}), k.paintMaterial(), {0, (cabTop + top) * 0.5f - 0.04f, cabBack + 0.75f}));
  k.block({-hw + 0.1f, archTop + 0.95f, front - 0.02f}, {hw - 0.1f, cabTop - 0.12f, front + 0.025f}, kGlass, 0.03f);
  k.block({-hw - 0.012f, archTop + 0.95f, front - 1.1f}, {hw + 0.012f, cabTop - 0.15f, front - 0.2f}, kGlass, 0.03f);
  // Grille with chrome bars, lamps and a deep bumper.
  k.block({-hw * 0.55f, archTop - 0.05f, front - 0.02f}, {hw * 0.55f, archTop + 0.6f, front + 0.03f}, kTrim);
  for (int i = 0; i < 3; ++i) {
    const float y = archTop + 0.07f + 0.18f * static_cast<float>(i);
    k.block({-hw * 0.52f, y, front + 0.02f}, {hw * 0.52f, y + 0.05f, front + 0.05f}, kChrome);
  }
  Ends e{hw, front, rear, archTop - 0.1f, sill + 0.05f};
  e.lampW = 0.36f;
  e.lampH = 0.16f;
  e.bumperH = 0.3f;
  ends(k, e);
  mirrors(k, hw, cabTop - 0.5f, front - 0.35f, 1.6f);
  // The cargo box: white, ribbed, the paint as a band along it, doors at the back.
  const float boxFront = cabBack - 0.12f;
  const float boxBottom = archTop + 0.1f;
  k.block({-hw, boxBottom, rear}, {hw, top, boxFront}, kCargo, 0.06f);
  k.paintBlock({-hw - 0.012f, boxBottom + 0.25f, rear + 0.1f}, {hw + 0.012f, boxBottom + 0.55f, boxFront - 0.1f});
  for (float z = rear + 0.9f; z < boxFront - 0.5f; z += 1.1f)
    k.block({-hw - 0.02f, boxBottom + 0.05f, z - 0.04f}, {hw + 0.02f, top - 0.05f, z + 0.04f}, Material::ofColor({0.78f, 0.79f, 0.8f, 1}, 0.4f));
  k.block({-0.02f, boxBottom + 0.05f, rear - 0.02f}, {0.02f, top - 0.05f, rear + 0.01f}, kTrim);
  for (float side : {-1.0f, 1.0f})
    k.block({side * 0.35f - 0.03f, boxBottom + 0.3f, rear - 0.04f}, {side * 0.35f + 0.03f, top - 0.3f, rear}, kChrome);
  // An underrun bar at the back.
  k.block({-hw + 0.15f, sill - 0.05f, rear + 0.05f}, {hw - 0.15f, sill + 0.1f, rear + 0.2f}, kGrey);
}

}  // namespace

Style styleFor(const VehicleSpec& data) {
  if (data.name == "bus") return Style::Bus;
  if (data.name == "truck") return Style::Truck;
  if (data.name == "suv") return Style::Suv;
  if (data.name == "van") return Style::Van;
  if (data.name == "sports car") return Style::Sports;
  return Style::Car;
}

namespace {

// Where the driver sits and what surrounds the seat, in the vehicle's frame (metres). The dash
// rises just high enough to leave a sliver of bonnet between its top and the bonnet's front
// edge; the bus and the truck, with no bonnet, have a low dash and a raised instrument pod.
struct CockpitShape {
  Vec3 eye;
  float innerHalfW;               // the inside of the doors or walls
  float outerHalfW;               // the body's side
  float dashTop, dashLip, dashFront, dashBottom;
  float podDrop, podRise;         // the instrument pod below and above the dash top
  float sill;                     // the side windows' lower edge
  float headerY, headerZ, roofY;  // the roof's front edge inside, and the roof
  float pillarX, pillarFootY, pillarFootZ, pillarWidth;  // A-pillars, up to the header
  Vec3 wheelCentre;
  float wheelDiameter, wheelTiltDeg;
  Vec3 rearMirror, leftMirror;
  bool flatFront;  // bus and truck: upright windscreen, upright pillars
};

CockpitShape cockpitShape(const VehicleSpec& data) {
  const BodyBox body = bodyOf(data);
  const Axles ax = axlesOf(data);
  const float hw = body.halfWidth, front = body.front, top = body.top;
  CockpitShape k{};
  k.outerHalfW = hw;
  const Style style = styleFor(data);
  if (style == Style::Bus || style == Style::Truck) {
    const bool bus = style == Style::Bus;
    const float archTop = ax.centreY + ax.radius + (bus ? 0.1f : 0.08f);
    const float cabTop = bus ? top : top - 0.35f;
    const float winHi = bus ? top - 0.55f : cabTop - 0.12f;  // the windscreen's head
    k.flatFront = true;
    k.eye = {-hw + (bus ? 0.7f : 0.65f), bus ? winHi - 0.3f : cabTop - 0.55f, front - (bus ? 1.15f : 1.1f)};
    k.innerHalfW = hw - 0.05f;
    k.dashLip = k.eye.z + 0.55f;
    k.dashTop = k.eye.y - 0.45f;
    k.dashFront = front - 0.02f;
    k.dashBottom = archTop;
    k.podDrop = 0.0f;
    k.podRise = 0.28f;
    k.sill = bus ? archTop + 0.35f : archTop + 0.95f;
    k.headerY = winHi + (bus ? 0.05f : 0.0f);
    k.headerZ = front - 0.03f;
    k.roofY = cabTop - 0.03f;
    k.pillarX = hw - 0.09f;
    k.pillarFootY = k.dashTop - 0.05f;
    k.pillarFootZ = front - 0.08f;
    k.pillarWidth = 0.1f;
    k.wheelDiameter = bus ? 0.52f : 0.48f;
    // High enough that its upper half rises in front of the pod, as a driver sees it.
    k.wheelTiltDeg = 40;
    k.wheelCentre = {k.eye.x, k.eye.y - 0.3f, k.eye.z + 0.3f};
    k.rearMirror = {0, k.headerY - 0.1f, front - 0.3f};
    k.leftMirror = bus ? Vec3(-(hw + 0.22f), winHi - 0.3f, front + 0.22f) : Vec3(-(hw + 0.2f), cabTop - 0.5f, front - 0.5f);
    return k;
  }
  const CarShape c = shapeFor(style, data);
  const float gw = hw - c.inset;
  k.eye = {-gw * 0.5f, c.belt + (c.roof - c.belt) * 0.6f, c.wsTop - 0.42f};
  k.innerHalfW = hw - 0.06f;
  k.dashLip = k.eye.z + 0.5f;
  // Short: a deeper shelf at that height would hide the bonnet it is meant to leave a sliver of.
  k.dashFront = k.dashLip + 0.2f;
  // The bonnet's front edge (where its rounding starts), and three degrees of it above the
  // dash's far edge.
  const float edgeDeg = glm::degrees(std::atan2(k.eye.y - c.belt, front - c.radius - k.eye.z));
  k.dashTop = k.eye.y - (k.dashFront - k.eye.z) * std::tan(glm::radians(edgeDeg + 3.0f));
  k.dashBottom = c.belt - 0.4f;
  k.podDrop = 0.1f;
  k.podRise = 0.01f;
  k.sill = c.belt + 0.04f;
  k.headerY = c.roof - 0.07f;
  k.headerZ = c.wsTop;
  k.roofY = c.roof;
  k.pillarX = gw - 0.03f;
  // From the dash's front corners up to the roof's edge, framing the windscreen.
  k.pillarFootY = k.dashTop - 0.07f;
  k.pillarFootZ = k.dashFront - 0.06f;
  k.pillarWidth = 0.09f;
  k.wheelDiameter = 0.38f;
  k.wheelTiltDeg = 25;
  // Its upper half in the picture, the rim's head over the pod's top edge: the speed reads
  // through the wheel, and a turn shows.
  k.wheelCentre = {k.eye.x, k.eye.y - 0.25f, k.dashLip - 0.14f};
  k.rearMirror = {0, c.roof - 0.12f, c.wsTop - 0.1f};
  k.leftMirror = {-(gw + 0.12f), c.belt + 0.09f, c.wsBase - 0.26f};
  return k;
}

// The steering wheel as one mesh in the x-y plane (facing +z): a rim, a hub and three spokes.
int steeringWheelMesh(float diameter) {
  static std::map<int, int> built;
  const int key = static_cast<int>(std::lround(diameter * 1000));
  if (auto it = built.find(key); it != built.end()) return it->second;
  MeshData m;
  const float tube = diameter * 0.055f, radius = diameter * 0.5f - tube;
  constexpr int kAround = 28, kTube = 8;
  for (int i = 0; i <= kAround; ++i)
    for (int j = 0; j <= kTube; ++j) {
      const float u = glm::two_pi<float>() * static_cast<float>(i) / kAround;
      const float v = glm::two_pi<float>() * static_cast<float>(j) / kTube;
      const Vec3 n{std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)};
      const Vec3 p{(radius + tube * std::cos(v)) * std::cos(u), (radius + tube * std::cos(v)) * std::sin(u), tube * std::sin(v)};
      m.vertices.push_back({p, n, 0});
    }
  for (int i = 0; i < kAround; ++i)
    for (int j = 0; j < kTube; ++j) {
      const uint32_t a = static_cast<uint32_t>(i * (kTube + 1) + j), b = a + kTube + 1;
      for (const std::array<uint32_t, 3> t : {std::array<uint32_t, 3>{a, b, a + 1}, std::array<uint32_t, 3>{b, b + 1, a + 1}}) {
        // Wound counter-clockwise seen from outside.
        const Vec3 pa = m.vertices[t[0]].position, pb = m.vertices[t[1]].position, pc = m.vertices[t[2]].position;
        const bool outward = glm::dot(glm::cross(pb - pa, pc - pa), m.vertices[t[0]].normal) > 0;
        m.indices.insert(m.indices.end(), {t[0], outward ? t[1] : t[2], outward ? t[2] : t[1]});
      }
    }
  // The hub and the spokes: left, right and down, a little behind the rim's plane.
  appendMesh(m, buildMesh(MeshShape::cylinder(diameter * 0.3f, tube * 1.6f)), glm::rotate(glm::translate(Mat4(1), Vec3(0, 0, tube * 0.6f)), glm::half_pi<float>(), Vec3(1, 0, 0)));
  for (float a : {0.0f, 180.0f, 270.0f}) {
    Mat4 t = glm::rotate(Mat4(1), glm::radians(a), Vec3(0, 0, 1));
    t = glm::translate(t, Vec3(radius * 0.55f, 0, tube * 0.4f));
    appendMesh(m, buildMesh(MeshShape::box({radius * 0.9f, tube * 1.6f, tube * 1.1f})), t);
  }
  m.boundsMin = Vec3(1e9f), m.boundsMax = Vec3(-1e9f);
  for (const MeshVertex& v : m.vertices) m.boundsMin = glm::min(m.boundsMin, v.position), m.boundsMax = glm::max(m.boundsMax, v.position);
  const int id = registerCustomMesh(std::move(m));
  built[key] = id;
  return id;
}

}  // namespace

CabinView cabinView(const VehicleSpec& data) {
  const CockpitShape k = cockpitShape(data);
  return {k.eye, k.rearMirror, k.leftMirror};
}

void buildCockpit(Engine& e, GameObject& vehicle, const VehicleSpec& data) {
  const CockpitShape c = cockpitShape(data);
  GameObject& root = world::createObject(e, "Cockpit", &vehicle);
  Kit k(e, root, nullptr, {0, 0, 0, 1}, true);
  k.layer = ViewCycler::kInteriorLayer;
  const Material dash = Material::ofColor({0.13f, 0.13f, 0.14f, 1}, 0.12f);
  const Material trim = Material::ofColor({0.2f, 0.2f, 0.21f, 1}, 0.15f);
  const Material headliner = Material::ofColor({0.6f, 0.6f, 0.58f, 1}, 0.05f);
  const Material black = Material::ofColor({0.03f, 0.03f, 0.035f, 1}, 0.3f);
  const Material pillar = Material::ofColor({0.36f, 0.36f, 0.37f, 1}, 0.1f);
  const float w = c.innerHalfW;

  // The dash across the whole width, from the windscreen's foot back to its lip.
  k.block({-w, c.dashBottom, c.dashLip}, {w, c.dashTop, c.dashFront}, dash, 0.03f);
  // A lighter pad along its lip, where the light from the windscreen catches it.
  k.block({-w, c.dashTop - 0.035f, c.dashLip - 0.01f}, {w, c.dashTop + 0.004f, c.dashLip + 0.05f}, trim, 0.015f);
  // The instrument pod in front of the driver: a black face, the speed on it.
  const float podLo = c.dashTop - c.podDrop, podHi = c.dashTop + c.podRise;
  const float podW = 0.15f;
  k.block({c.eye.x - podW, podLo, c.dashLip - 0.05f}, {c.eye.x + podW, podHi + 0.015f, c.dashLip + 0.2f}, dash, 0.015f);
  k.block({c.eye.x - podW + 0.02f, podLo + 0.01f, c.dashLip - 0.056f}, {c.eye.x + podW - 0.02f, podHi - 0.005f, c.dashLip - 0.05f}, black);
  for (float side : {-1.0f, 1.0f}) {
    // Two dial rings either side of the readout.
    Material ring = Material::ofColor({0.55f, 0.6f, 0.65f, 1}, 0.5f);
    ring.emission = {0.1f, 0.14f, 0.18f, 1};
    const float d = std::min(0.06f, (podHi - podLo) * 0.8f), x = c.eye.x + side * (podW - 0.015f - d * 0.5f);
    const float y = podHi - 0.01f - d * 0.5f;
    k.part(MeshShape::cylinder(d, 0.004f), ring, {x, y, c.dashLip - 0.058f}, {90, 0, 0}).setCastShadows(false);
    k.part(MeshShape::cylinder(d * 0.82f, 0.004f), black, {x, y, c.dashLip - 0.061f}, {90, 0, 0}).setCastShadows(false);
  }
  GameObject& speed = world::createObject(e, "Speed", &root);
  // Where the wheel's upper opening shows it: high on the car's low pod, lower on the tall pod
  // of the bus and the truck, under the rim's head.
  const float readoutY = c.flatFront ? podHi - 0.1f : podHi - 0.032f;
  speed.transform().setLocalPosition({c.eye.x - 0.012f, readoutY, c.dashLip - 0.062f});
  TextMesh& speedText = speed.addComponent<TextMesh>();
  speedText.setText("0");
  speedText.setFontSize(32);
  speedText.setCharacterSize(0.05f * 10 / 32);
  speedText.setColor({0.75f, 0.92f, 1.0f, 1});
  GameObject& unit = world::createObject(e, "Unit", &root);
  unit.transform().setLocalPosition({c.eye.x + 0.045f, readoutY - 0.013f, c.dashLip - 0.062f});
  TextMesh& unitText = unit.addComponent<TextMesh>();
  unitText.setText("km/h");
  unitText.setFontSize(24);
  unitText.setCharacterSize(0.018f * 10 / 24);
  unitText.setColor({0.6f, 0.66f, 0.7f, 1});

  // The door tops and the walls below the side windows.
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * w, x1 = side * (c.outerHalfW - 0.01f);
    k.block({std::min(x0, x1), c.dashBottom, c.eye.z - 1.2f}, {std::max(x0, x1), c.sill - 0.05f, c.dashFront}, trim, 0.02f);
    k.block({std::min(x0, x1) - 0.02f, c.sill - 0.06f, c.eye.z - 1.2f}, {std::max(x0, x1) + 0.02f, c.sill, c.dashFront}, dash, 0.02f);
  }
  // The roof's front edge and the roof over the seats.
  k.block({-w, c.headerY, c.headerZ - 0.35f}, {w, c.roofY, c.headerZ + 0.03f}, headliner, 0.02f);
  k.block({-w, c.roofY - 0.02f, c.eye.z - 1.5f}, {w, c.roofY, c.headerZ - 0.3f}, headliner);
  // The A-pillars, from the dash up to the roof's edge.
  for (float side : {-1.0f, 1.0f}) {
    if (c.flatFront) {
      k.block({side * c.pillarX - c.pillarWidth / 2, c.pillarFootY, c.pillarFootZ - 0.06f},
              {side * c.pillarX + c.pillarWidth / 2, c.headerY + 0.05f, c.pillarFootZ + 0.06f}, pillar, 0.03f);
      // The upper walls beside the head, above the side windows.
      k.block({side > 0 ? w - 0.02f : -c.outerHalfW, c.headerY, c.eye.z - 1.5f}, {side > 0 ? c.outerHalfW : -w + 0.02f, c.roofY, c.dashFront},
              headliner);
    } else {
      strut(k, side * c.pillarX, {c.pillarFootY, c.pillarFootZ}, {c.headerY + 0.04f, c.headerZ}, c.pillarWidth, pillar, false);
    }
  }
  // The steering wheel on its column, tilted back toward the driver; CockpitInstruments turns it.
  GameObject& column = world::createObject(e, "Column", &root);
  column.transform().setLocalPosition(c.wheelCentre);
  column.transform().setLocalEulerAngles({c.wheelTiltDeg, 0, 0});
  GameObject& wheel = world::createObject(e, "CockpitWheel", &column);
  MeshRenderer& rim = wheel.addComponent<MeshRenderer>(MeshShape::custom(steeringWheelMesh(c.wheelDiameter)),
                                                       Material::ofColor({0.07f, 0.07f, 0.08f, 1}, 0.35f));
  rim.setLayers(ViewCycler::kInteriorLayer);
  // A band at the top of the rim, so that a turn reads at a glance.
  MeshRenderer& band = wheel.addComponent<MeshRenderer>(MeshShape::box({0.022f, c.wheelDiameter * 0.115f, c.wheelDiameter * 0.115f}),
                                                        Material::ofColor({0.75f, 0.5f, 0.25f, 1}, 0.3f));
  band.setOffset({0, c.wheelDiameter * 0.5f - c.wheelDiameter * 0.055f, 0});
  band.setLayers(ViewCycler::kInteriorLayer);
  MeshRenderer& boss = column.addComponent<MeshRenderer>(MeshShape::box({0.09f, 0.09f, 0.4f}), dash);
  boss.setOffset({0, 0, 0.22f});
  boss.setLayers(ViewCycler::kInteriorLayer);

  // No shadows from the trim: seen from the seat it would darken the bonnet in odd patches (the
  // cabin's own shell, glass and all, is not drawn from there and casts none either).
  for (MeshRenderer* r : root.getComponentsInChildren<MeshRenderer>(true)) r->setCastShadows(false);

  CockpitInstruments& instruments = root.addComponent<CockpitInstruments>();
  instruments.wheel = &wheel;
  instruments.speed = &speedText;
}

BuiltVehicle build(Engine& e, GameObject& vehicle, const VehicleSpec& data, PaintMaterial* paint, Color colour, bool detailed) {
  Kit k(e, vehicle, paint, colour, detailed);
  const Style style = styleFor(data);
  switch (style) {
    case Style::Bus: bus(k, data); break;
    case Style::Truck: truck(k, data); break;
    default: car(k, data, shapeFor(style, data), style); break;
  }
  BuiltVehicle out;
  out.wheels = wheels(k, data);
  out.lamps = k.lamps;
  return out;
}

int bakedModel(Engine& e, const VehicleSpec& data) {
  static std::map<std::string, int> baked;
  if (auto it = baked.find(data.name); it != baked.end()) return it->second;
  // Built the usual way under a hidden object with a marker paint, then merged.
  const Color marker{1, 0, 1, 1};
  GameObject& scratch = world::createObject(e, "BakeScratch");
  scratch.setActive(false);
  build(e, scratch, data, nullptr, marker, false);
  MeshData merged, far;
  for (MeshRenderer* r : scratch.getComponentsInChildren<MeshRenderer>(true)) {
    Mat4 m = r->transform().localToWorld();
    if (r->offset() != Vec3(0)) m = glm::translate(m, r->offset());
    const bool painted = r->material().color == marker;
    // Small roundings do not show on a car across the lot: plain boxes there save triangles.
    MeshShape shape = r->shape();
    if (shape.kind == MeshKind::RoundedBox && shape.roundness <= 0.1f) shape = MeshShape::box(shape.size);
    // A standing wheel shows as a plain disc: a cylinder laid on its side.
    if (shape.kind == MeshKind::Wheel) {
      m = glm::rotate(m, glm::radians(90.0f), Vec3(0, 0, 1));
      shape = MeshShape::cylinder(shape.size.y, shape.size.x);
    }
    appendMesh(merged, buildMesh(shape), m, painted ? 0.0f : 1.0f);
    // From afar, parts a few centimetres across (handles, mirrors, small lamps) are under a
    // pixel: the far build leaves them out.
    const Vec3 extent = shape.size * Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
    if (std::max({extent.x, extent.y, extent.z}) >= kFarSmallestPartMetres)
      appendMesh(far, buildMesh(shape, MeshDetail::Far), m, painted ? 0.0f : 1.0f);
  }
  destroy(scratch);
  // A parked car is never seen from below: the far build also drops the faces looking down.
  std::vector<uint32_t> kept;
  for (size_t i = 0; i + 2 < far.indices.size(); i += 3) {
    const Vec3 a = far.vertices[far.indices[i]].position, b = far.vertices[far.indices[i + 1]].position,
               c = far.vertices[far.indices[i + 2]].position;
    const Vec3 n = glm::cross(b - a, c - a);
    if (n.y < -0.99f * glm::length(n)) continue;
    kept.insert(kept.end(), {far.indices[i], far.indices[i + 1], far.indices[i + 2]});
  }
  far.indices = std::move(kept);
  const int id = merged.indices.empty() ? 0 : registerCustomMesh(std::move(merged));
  // Across the lot the coarser build looks the same and costs a fraction of the triangles.
  if (id) setCustomMeshFarVersion(id, registerCustomMesh(std::move(far)), kBakedFarMetres);
  baked[data.name] = id;
  return id;
}

void buildShowroom(Engine& e, GameObject& parent) {
  ShowroomVehicles& show = parent.addComponent<ShowroomVehicles>();
  for (int i = 0; i < VehicleLibrary::count(); ++i) {
    const VehicleSpec data = VehicleLibrary::vehicleSpec(i);
    GameObject& v = world::createObject(e, "Vehicle" + std::to_string(i), &parent);
    PaintMaterial& paint = PaintMaterial::named("Paint_" + data.name, level_look::defaultPaint(i));
    BuiltVehicle built = build(e, v, data, &paint, paint.color());
    VehicleLights& lights = v.addComponent<VehicleLights>();
    lights.lamps = built.lamps;
    // The bus and the truck are longer than the turntable's view: shown a little smaller.
    const float fit = std::min(1.0f, 5.2f / std::max(1.0f, data.bodySizeM.z));
    v.transform().setLocalScale(Vec3(fit));
    v.setActive(false);
    show.vehicles.emplace_back(&v);
  }
}

}  // namespace vehicle_models

void ShowroomVehicles::reflect(engine::Reflector<ShowroomVehicles>& r) {
  r.field("shown", [](const ShowroomVehicles& s) { return engine::Json(s.shown_); });
}

void ShowroomVehicles::onUpdate() {
  if (vehicles.empty()) return;
  const int chosen = std::clamp(engine::PlayerPrefs::GetInt(PrefKeys::CarID), 0, static_cast<int>(vehicles.size()) - 1);
  if (chosen == shown_) return;
  for (size_t i = 0; i < vehicles.size(); ++i)
    if (engine::GameObject* v = vehicles[i].get()) v->setActive(static_cast<int>(i) == chosen);
  shown_ = chosen;
}

// ---- CockpitInstruments -------------------------------------------------------------------------

void CockpitInstruments::reflect(engine::Reflector<CockpitInstruments>& r) {
  r.field("wheel", &CockpitInstruments::wheel)
      .field("wheelDegrees", [](const CockpitInstruments& c) { return engine::Json(c.wheelDegrees_); })
      .field("shownKmh", [](const CockpitInstruments& c) { return engine::Json(c.shownKmh_); });
}

void CockpitInstruments::onLateUpdate() {
  const engine::Transform* up = transform().parent();
  const engine::VehicleController* v = up ? up->gameObject().getComponent<engine::VehicleController>() : nullptr;
  if (!v) return;
  const float lock = std::max(1.0f, v->vehicleSpec().steering.lockDeg);
  wheelDegrees_ = std::clamp(v->steerAngleDeg() / lock, -1.0f, 1.0f) * kFullLockWheelDegrees;
  // The wheel's face looks back at the driver: a turn clockwise to the driver is a negative
  // roll about the column's axis.
  if (engine::GameObject* w = wheel.get()) w->transform().setLocalEulerAngles({0, 0, -wheelDegrees_});
  const int kmh = static_cast<int>(std::lround(std::abs(v->speedKmh())));
  if (kmh != shownKmh_)
    if (engine::TextMesh* t = speed.get()) {
      t->setText(std::to_string(kmh));
      shownKmh_ = kmh;
    }
}

// ---- VehicleLights ------------------------------------------------------------------------------

void VehicleLights::reflect(engine::Reflector<VehicleLights>& r) {
  r.field("headlights", &VehicleLights::headlights)
      .field("signal", &VehicleLights::signal)
      .field("braking", [](const VehicleLights& l) { return engine::Json(l.braking_); })
      .field("reversing", [](const VehicleLights& l) { return engine::Json(l.reversing_); })
      .field("indicating", [](const VehicleLights& l) { return engine::Json(l.indicating_); })
      .handler("Signal", &VehicleLights::Signal);
}

void VehicleLights::onUpdate() {
  braking_ = reversing_ = false;
  indicating_ = signal;
  if (const VehicleController* v = gameObject().getComponent<VehicleController>(); v && v->canControl) {
    const DriveInput& in = v->driveInput();
    reversing_ = v->currentGear() == kReverseGear;
    // The brake pedal: while it only slows the vehicle (held at a stop it means reverse on a
    // keyboard, and the reversing lamps say so).
    braking_ = (in.brake > 0.05f && !(in.brakeReverses && reversing_)) || in.handbrake;
    const float lock = std::max(1.0f, v->vehicleSpec().steering.lockDeg);
    if (signal == 0 && v->speedKmh() < kIndicateBelowKmh && std::abs(v->steerAngleDeg()) >= kIndicateSteerShare * lock)
      indicating_ = v->steerAngleDeg() > 0 ? 1 : -1;
  }
  blinkOn_ = std::fmod(engine::Time::time(), 0.8) < 0.45;
  leftLit_ = indicating_ < 0 && blinkOn_;
  rightLit_ = indicating_ > 0 && blinkOn_;
  // The driver's own indicator stalk and hazard switch, where the vehicle has them (a
  // "TurnSignals" component, read by name: they flash on their own clock and win while on).
  for (const auto& c : gameObject().components()) {
    if (c->typeInfo().name != "TurnSignals") continue;
    const engine::Json f = c->typeInfo().fieldsJson(*c);
    auto flag = [&](const char* key) { return f.contains(key) && f[key].is_boolean() && f[key].get<bool>(); };
    if (flag("left") || flag("right") || flag("hazard")) {
      leftLit_ = flag("leftLampLit");
      rightLit_ = flag("rightLampLit");
      indicating_ = flag("hazard") ? 2 : flag("left") ? -1 : 1;
    }
    break;
  }
  apply();
}

void VehicleLights::apply() {
  using engine::Color;
  auto set = [](const std::vector<engine::Handle<engine::MeshRenderer>>& group, Color base, Color glow, float strength) {
    for (const auto& h : group)
      if (engine::MeshRenderer* r = h.get()) {
        engine::Material m = r->material();
        const float lit = std::min(1.0f, strength);
        m.color = {base.r + (glow.r - base.r) * lit, base.g + (glow.g - base.g) * lit, base.b + (glow.b - base.b) * lit, 1};
        m.emission = {glow.r * strength, glow.g * strength, glow.b * strength, 1};
        if (m != r->material()) r->setMaterial(m);
      }
  };
  set(lamps.head, vehicle_models::kHeadLens, {1.0f, 0.96f, 0.85f, 1}, headlights ? 1.4f : 0.0f);
  set(lamps.tail, vehicle_models::kTailLens, {1.0f, 0.08f, 0.05f, 1}, braking_ ? 1.3f : headlights ? 0.45f : 0.0f);
  set(lamps.reverse, vehicle_models::kReverseLens, {1, 1, 1, 1}, reversing_ ? 1.2f : 0.0f);
  set(lamps.indicatorLeft, vehicle_models::kIndicatorLens, {1.0f, 0.6f, 0.05f, 1}, leftLit_ ? 1.4f : 0.0f);
  set(lamps.indicatorRight, vehicle_models::kIndicatorLens, {1.0f, 0.6f, 0.05f, 1}, rightLit_ ? 1.4f : 0.0f);
}
