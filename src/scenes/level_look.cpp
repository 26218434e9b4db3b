#include "scenes/level_look.h"

#include "level/PaintMaterial.h"
#include "platform/engine.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/scene_lighting.h"
#include "platform/vehicle/vehicle_spec.h"

namespace level_look {

using namespace engine;

Theme themeFor(int buildIndex) {
  Theme t;
  const int pair = (buildIndex - 1) / 2;  // 0 town, 1 harbour, 2 desert
  const bool evening = buildIndex % 2 == 0;
  switch (pair) {
    case 1:
      t.ground = {0.55f, 0.56f, 0.55f, 1};
      t.road = {0.24f, 0.25f, 0.28f, 1};
      t.water = {0.1f, 0.32f, 0.5f, 0.85f};
      t.building = {0.62f, 0.45f, 0.32f, 1};
      break;
    case 2:
      t.ground = {0.78f, 0.64f, 0.42f, 1};
      t.road = {0.3f, 0.28f, 0.27f, 1};
      t.water = {0.2f, 0.45f, 0.5f, 0.85f};
      t.building = {0.85f, 0.72f, 0.52f, 1};
      break;
    default:
      t.ground = {0.34f, 0.5f, 0.28f, 1};
      t.road = {0.21f, 0.21f, 0.23f, 1};
      t.water = {0.12f, 0.36f, 0.55f, 0.85f};
      t.building = {0.72f, 0.72f, 0.76f, 1};
      break;
  }
  t.marking = {0.93f, 0.93f, 0.9f, 1};
  if (evening) {
    t.skyTop = {0.16f, 0.2f, 0.42f, 1};
    t.skyHorizon = {0.95f, 0.6f, 0.38f, 1};
    t.sun = {1.0f, 0.78f, 0.55f, 1};
    t.sunIntensity = 0.75f;
  } else {
    t.skyTop = {0.33f, 0.55f, 0.86f, 1};
    t.skyHorizon = {0.78f, 0.86f, 0.94f, 1};
    t.sun = {1.0f, 0.96f, 0.88f, 1};
    t.sunIntensity = 1.0f;
  }
  return t;
}

Material material(Surface surface, const Theme& theme) {
  auto glow = [](Color c, float strength) {
    Material m = Material::ofColor(c, 0.2f);
    m.emission = {c.r * strength, c.g * strength, c.b * strength, 1};
    return m;
  };
  switch (surface) {
    case Surface::Ground: return Material::ofColor(theme.ground, 0.05f);
    case Surface::Road: return Material::ofColor(theme.road, 0.1f);
    case Surface::Marking: return Material::ofColor(theme.marking, 0.1f);
    case Surface::Water: return Material::ofColor(theme.water, 0.9f);
    case Surface::BayMarker: return glow({0.15f, 0.95f, 0.35f, 0.5f}, 0.5f);
    case Surface::FinishMarker: return glow({1.0f, 0.8f, 0.1f, 1}, 0.6f);
    case Surface::Cone: return Material::ofColor({0.98f, 0.42f, 0.05f, 1}, 0.3f);
    case Surface::Barrier: return Material::ofColor({0.98f, 0.8f, 0.1f, 1}, 0.4f);
    case Surface::Bollard: return Material::ofColor({0.85f, 0.85f, 0.88f, 1}, 0.5f);
    case Surface::ParkedCar: return Material::ofColor({0.2f, 0.35f, 0.7f, 1}, 0.7f);
    case Surface::Stone: return Material::ofColor({0.5f, 0.48f, 0.45f, 1}, 0.05f);
    case Surface::Stand: return Material::ofColor({0.55f, 0.57f, 0.6f, 1}, 0.3f);
    case Surface::Building: return Material::ofColor(theme.building, 0.1f);
  }
  return {};
}

MeshRenderer& addMesh(GameObject& o, const MeshShape& shape, const Material& m, Vec3 offsetM) {
  MeshRenderer& r = o.addComponent<MeshRenderer>(shape, m);
  r.setOffset(offsetM);
  return r;
}

void addLighting(Engine& e, const Theme& theme) {
  GameObject& env = e.createObject("Environment");
  SceneLighting& sky = env.addComponent<SceneLighting>();
  sky.skyTop = theme.skyTop;
  sky.skyHorizon = theme.skyHorizon;
  sky.fogColor = theme.skyHorizon;
  sky.fogStartMetres = 90;
  sky.fogEndMetres = 380;
  GameObject& sun = e.createObject("Sun");
  sun.transform().setLocalEulerAngles({45, -60, 0});
  Light& light = sun.addComponent<Light>();
  light.setColor(theme.sun);
  light.setIntensity(theme.sunIntensity);
}

void obstacleLook(GameObject& o, ObstacleKind kind, Vec3 sizeM, const Theme& theme) {
  const Vec3 up{0, sizeM.y * 0.5f, 0};
  switch (kind) {
    case ObstacleKind::Cone:
      addMesh(o, MeshShape::cone(sizeM.x, sizeM.y, 0.12f), material(Surface::Cone, theme), up);
      addMesh(o, MeshShape::box({sizeM.x * 1.1f, 0.05f, sizeM.z * 1.1f}), material(Surface::Marking, theme), {0, 0.025f, 0});
      break;
    case ObstacleKind::Barrier:
      addMesh(o, MeshShape::roundedBox(sizeM, 0.08f), material(Surface::Barrier, theme), up);
      break;
    case ObstacleKind::Bollard:
      addMesh(o, MeshShape::cylinder(sizeM.x, sizeM.y), material(Surface::Bollard, theme), up);
      break;
    case ObstacleKind::Wall:
      addMesh(o, MeshShape::box(sizeM), material(Surface::Building, theme), up);
      break;
    case ObstacleKind::Kerb:
      // The kerbstone, with a low rail along it at the height the box reaches.
      addMesh(o, MeshShape::box({sizeM.x, 0.18f, sizeM.z}), material(Surface::Barrier, theme), {0, 0.09f, 0});
      addMesh(o, MeshShape::box({sizeM.x * 0.4f, 0.08f, sizeM.z}), material(Surface::Bollard, theme), {0, sizeM.y - 0.04f, 0});
      break;
    case ObstacleKind::ParkedCar:
      addMesh(o, MeshShape::roundedBox({sizeM.x, sizeM.y * 0.5f, sizeM.z}, 0.2f), material(Surface::ParkedCar, theme),
              {0, sizeM.y * 0.3f, 0});
      addMesh(o, MeshShape::roundedBox({sizeM.x * 0.85f, sizeM.y * 0.45f, sizeM.z * 0.5f}, 0.18f),
              Material::ofColor({0.16f, 0.2f, 0.26f, 1}, 0.95f), {0, sizeM.y * 0.75f, -sizeM.z * 0.05f});
      break;
  }
}

void bayLook(Engine& e, GameObject& bay, Vec2 sizeM, const Theme& theme) {
  GameObject& paint = e.createObject("BayPaint", &bay);
  const Material line = material(Surface::Marking, theme);
  addMesh(paint, MeshShape::box({sizeM.x, 0.02f, 0.15f}), line, {0, 0.03f, sizeM.y * 0.5f});
  for (float side : {-0.5f, 0.5f})
    addMesh(paint, MeshShape::box({0.15f, 0.02f, sizeM.y}), line, {side * sizeM.x, 0.03f, 0});
  MeshRenderer& glow = addMesh(paint, MeshShape::box({sizeM.x - 0.3f, 0.02f, sizeM.y - 0.3f}), material(Surface::BayMarker, theme),
                               {0, 0.035f, 0});
  glow.setCastShadows(false);
}

void finishMarkerLook(Engine& e, GameObject& marker, const Theme& theme) {
  GameObject& arrow = e.createObject("Arrow", &marker);
  arrow.transform().setLocalPosition({0, 4, 0});
  arrow.transform().setLocalEulerAngles({180, 0, 0});
  addMesh(arrow, MeshShape::cone(1.2f, 1.4f), material(Surface::FinishMarker, theme)).setCastShadows(false);
  addMesh(arrow, MeshShape::cylinder(0.45f, 1.2f), material(Surface::FinishMarker, theme), {0, -1.2f, 0}).setCastShadows(false);
}

Color defaultPaint(int vehicleIndex) {
  static const Color kPaints[] = {{0.95f, 0.45f, 0.05f, 1}, {0.95f, 0.8f, 0.1f, 1}, {0.15f, 0.4f, 0.8f, 1},
                                  {0.2f, 0.55f, 0.3f, 1},   {0.9f, 0.9f, 0.92f, 1}, {0.8f, 0.1f, 0.1f, 1}};
  return kPaints[static_cast<size_t>(vehicleIndex) % std::size(kPaints)];
}

std::vector<Handle<GameObject>> vehicleLook(Engine& e, GameObject& vehicle, const VehicleSpec& vehicleSpec, PaintMaterial& paint) {
  const Vec3 body = vehicleSpec.bodySizeM;
  const Vec3 centre = vehicleSpec.bodyCentreM;
  // The lower body in the paint, a glass cabin on the upper part (set back on a car, the whole
  // length on a bus or truck).
  GameObject& shell = e.createObject("Body", &vehicle);
  const float lower = body.y * 0.55f;
  MeshRenderer& panels = addMesh(shell, MeshShape::roundedBox({body.x, lower, body.z}, 0.2f), Material::ofColor(paint.color(), 0.75f),
                                 {centre.x, centre.y - body.y * 0.5f + lower * 0.5f, centre.z});
  paint.addUser(panels);
  const bool long_ = body.z > 6;
  const Vec3 cabin{body.x * 0.9f, body.y - lower, long_ ? body.z * 0.96f : body.z * 0.5f};
  addMesh(shell, MeshShape::roundedBox(cabin, 0.18f), Material::ofColor({0.16f, 0.2f, 0.26f, 1}, 0.95f),
          {centre.x, centre.y + body.y * 0.5f - cabin.y * 0.5f, centre.z - (long_ ? 0 : body.z * 0.08f)});

  std::vector<Handle<GameObject>> wheels;
  Material tyre = Material::ofColor({0.07f, 0.07f, 0.08f, 1}, 0.1f);
  tyre.accentColor = {0.72f, 0.74f, 0.78f, 1};
  for (size_t i = 0; i < vehicleSpec.wheels.size(); ++i) {
    GameObject& w = e.createObject("Wheel" + std::to_string(i), &vehicle);
    w.transform().setLocalPosition(vehicleSpec.wheels[i].positionM);
    addMesh(w, MeshShape::wheel(vehicleSpec.tyres.widthM, vehicleSpec.tyres.radiusM * 2), tyre);
    wheels.emplace_back(&w);
  }
  return wheels;
}

}  // namespace level_look
