/*
 * Turns a scene's build index into a Theme of colours, light and fog, then dresses engine objects
 * from that Theme. themeFor comes first; its result is passed to the other functions, which hang
 * meshes on the objects they are given through addMesh, or gather rectangles and hand them to
 * lot_props. Sizes are in metres, and a Vec2 holds ground x and z, so its y is world z. The
 * paving, the turning heads and the headlight pools share the mesh cache in outlineMesh, which
 * outlives a scene.
 */
#include "scenes/level_look.h"

#include <algorithm>
#include <map>

#include "level/PaintMaterial.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/point_light.h"
#include "platform/render/scene_lighting.h"
#include "platform/vehicle/vehicle_spec.h"
#include "scenes/lot_props.h"
#include "scenes/vehicle_models.h"

namespace level_look {

using namespace engine;

// Fills the shared colours first and lets one case overwrite what differs, so a colour set in the
// block below reaches each look that does not replace it. A field that neither sets, such as the
// city day's sun angles, fog distances and exposure, stays as Theme itself starts it.
Theme themeFor(int buildIndex) {
  Theme t;
  // Shared by most looks; each case below changes what makes it its own.
  t.road = {0.2f, 0.2f, 0.22f, 1};
  t.lot = {0.25f, 0.25f, 0.27f, 1};
  t.kerb = {0.72f, 0.72f, 0.7f, 1};
  t.pavement = {0.6f, 0.6f, 0.58f, 1};
  t.marking = {0.95f, 0.95f, 0.92f, 1};
  t.markingYellow = {0.98f, 0.78f, 0.1f, 1};
  t.water = {0.12f, 0.36f, 0.55f, 0.85f};
  t.trunk = {0.4f, 0.28f, 0.18f, 1};
  t.window = {0.2f, 0.3f, 0.42f, 1};
  t.ambientSky = {0.46f, 0.52f, 0.62f, 1};
  t.ambientGround = {0.3f, 0.28f, 0.25f, 1};
  // An index outside 1 to 6 lands on the nearest end: 0 becomes 1, which has no case of its own
  // and falls to the city day, and 9 becomes 6, the desert.
  switch (std::clamp(buildIndex, 1, 6)) {
    case 2:  // snow: white ground, pale overcast sky, close fog, snow-capped firs
      t.look = Look::Snow;
      t.name = "snow";
      t.ground = {0.9f, 0.92f, 0.96f, 1};
      t.groundPatch = {0.8f, 0.84f, 0.9f, 1};
      t.road = {0.27f, 0.28f, 0.31f, 1};
      t.lot = {0.33f, 0.34f, 0.37f, 1};
      t.pavement = {0.82f, 0.84f, 0.88f, 1};
      t.water = {0.55f, 0.7f, 0.8f, 0.9f};
      t.building = {0.62f, 0.36f, 0.3f, 1};
      t.buildingTrim = {0.93f, 0.94f, 0.96f, 1};
      t.foliage[0] = {0.12f, 0.3f, 0.2f, 1};
      t.foliage[1] = {0.15f, 0.34f, 0.24f, 1};
      t.foliage[2] = {0.1f, 0.26f, 0.18f, 1};
      t.skyTop = {0.56f, 0.64f, 0.76f, 1};
      t.skyHorizon = {0.86f, 0.89f, 0.93f, 1};
      t.fog = {0.84f, 0.87f, 0.92f, 1};
      t.ambientSky = {0.62f, 0.68f, 0.78f, 1};
      t.ambientGround = {0.55f, 0.58f, 0.64f, 1};
      t.sun = {0.95f, 0.97f, 1.0f, 1};
      t.sunIntensity = 0.7f;
      t.sunPitchDeg = 30;
      t.exposure = 0.9f;
      t.fogStartMetres = 35;
      t.fogEndMetres = 230;
      t.conifers = t.snow = true;
      break;
    case 3:  // night: dark blue sky, moonlight, lit street lamps, windows and headlights
      t.look = Look::Night;
      t.name = "night";
      t.ground = {0.16f, 0.24f, 0.16f, 1};
      t.groundPatch = {0.13f, 0.2f, 0.14f, 1};
      t.building = {0.38f, 0.4f, 0.46f, 1};
      t.buildingTrim = {0.25f, 0.26f, 0.3f, 1};
      t.window = {1.0f, 0.82f, 0.5f, 1};
      t.foliage[0] = {0.14f, 0.3f, 0.16f, 1};
      t.foliage[1] = {0.18f, 0.34f, 0.18f, 1};
      t.foliage[2] = {0.12f, 0.26f, 0.14f, 1};
      t.skyTop = {0.01f, 0.02f, 0.07f, 1};
      t.skyHorizon = {0.09f, 0.12f, 0.24f, 1};
      t.fog = {0.06f, 0.08f, 0.16f, 1};
      t.ambientSky = {0.24f, 0.28f, 0.44f, 1};
      t.ambientGround = {0.1f, 0.1f, 0.13f, 1};
      t.sun = {0.55f, 0.65f, 0.95f, 1};
      t.sunIntensity = 0.45f;
      t.sunPitchDeg = 55;
      t.sunYawDeg = 30;
      t.exposure = 1.1f;
      t.fogStartMetres = 60;
      t.fogEndMetres = 300;
      // Of all the looks only this one sets headlights, so vehicleLook adds beams and light pools
      // for the night alone.
      t.lampsLit = t.headlights = true;
      // Pale kerbs catch the blue moonlight and read as glowing rails at night.
      t.kerb = {0.38f, 0.38f, 0.37f, 1};
      t.pavement = {0.34f, 0.34f, 0.34f, 1};
      break;
    case 4:  // warm evening: low orange sun, long shadows, lamps coming on
      t.look = Look::Evening;
      t.name = "evening";
      t.ground = {0.42f, 0.46f, 0.26f, 1};
      t.groundPatch = {0.5f, 0.48f, 0.3f, 1};
      t.building = {0.8f, 0.62f, 0.5f, 1};
      t.buildingTrim = {0.55f, 0.4f, 0.32f, 1};
      t.window = {0.98f, 0.72f, 0.42f, 1};
      t.foliage[0] = {0.3f, 0.42f, 0.18f, 1};
      t.foliage[1] = {0.36f, 0.46f, 0.2f, 1};
      t.foliage[2] = {0.26f, 0.38f, 0.16f, 1};
      t.skyTop = {0.2f, 0.24f, 0.5f, 1};
      t.skyHorizon = {1.0f, 0.62f, 0.36f, 1};
      t.fog = {0.95f, 0.62f, 0.42f, 1};
      t.ambientSky = {0.5f, 0.44f, 0.5f, 1};
      t.ambientGround = {0.34f, 0.26f, 0.2f, 1};
      t.sun = {1.0f, 0.66f, 0.4f, 1};
      t.sunIntensity = 0.95f;
      // The low angle is what stretches the shadows: at 14 degrees a shadow is about 4 times the
      // height of what casts it, against about 1.7 times at the snow look's 30.
      t.sunPitchDeg = 14;
      t.sunYawDeg = -110;
      t.fogStartMetres = 80;
      t.fogEndMetres = 360;
      // Lamps without headlights: the cone bands glow and the kerb rails are toned down as at
      // night, but the vehicle gets no beams.
      t.lampsLit = true;
      break;
    case 5:  // autumn park: golden grass, red and orange trees, soft light
      t.look = Look::AutumnPark;
      t.name = "autumn park";
      t.ground = {0.4f, 0.46f, 0.22f, 1};
      t.groundPatch = {0.66f, 0.42f, 0.16f, 1};
      t.road = {0.23f, 0.22f, 0.23f, 1};
      t.building = {0.7f, 0.66f, 0.56f, 1};
      t.buildingTrim = {0.45f, 0.3f, 0.22f, 1};
      t.foliage[0] = {0.85f, 0.42f, 0.1f, 1};
      t.foliage[1] = {0.72f, 0.16f, 0.08f, 1};
      t.foliage[2] = {0.92f, 0.7f, 0.16f, 1};
      t.trunk = {0.3f, 0.2f, 0.14f, 1};
      t.skyTop = {0.4f, 0.56f, 0.78f, 1};
      t.skyHorizon = {0.9f, 0.84f, 0.72f, 1};
      t.fog = {0.88f, 0.82f, 0.7f, 1};
      t.ambientSky = {0.54f, 0.52f, 0.5f, 1};
      t.ambientGround = {0.36f, 0.3f, 0.2f, 1};
      t.sun = {1.0f, 0.88f, 0.7f, 1};
      t.sunIntensity = 0.9f;
      t.sunPitchDeg = 32;
      t.sunYawDeg = -40;
      t.fogStartMetres = 70;
      t.fogEndMetres = 320;
      break;
    case 6:  // desert: sand, sandstone, cacti, a hot hazy sky
      t.look = Look::Desert;
      t.name = "desert";
      t.ground = {0.86f, 0.72f, 0.5f, 1};
      t.groundPatch = {0.78f, 0.62f, 0.42f, 1};
      t.road = {0.3f, 0.28f, 0.27f, 1};
      t.lot = {0.36f, 0.33f, 0.31f, 1};
      t.kerb = {0.85f, 0.8f, 0.7f, 1};
      t.pavement = {0.82f, 0.72f, 0.56f, 1};
      t.water = {0.2f, 0.5f, 0.55f, 0.85f};
      t.building = {0.88f, 0.74f, 0.54f, 1};
      t.buildingTrim = {0.7f, 0.52f, 0.36f, 1};
      t.window = {0.25f, 0.3f, 0.34f, 1};
      t.foliage[0] = {0.3f, 0.5f, 0.25f, 1};
      t.foliage[1] = {0.36f, 0.56f, 0.28f, 1};
      t.foliage[2] = {0.26f, 0.44f, 0.22f, 1};
      t.skyTop = {0.28f, 0.55f, 0.88f, 1};
      t.skyHorizon = {0.96f, 0.88f, 0.74f, 1};
      t.fog = {0.93f, 0.84f, 0.68f, 1};
      t.ambientSky = {0.56f, 0.58f, 0.64f, 1};
      t.ambientGround = {0.5f, 0.4f, 0.28f, 1};
      t.sun = {1.0f, 0.95f, 0.82f, 1};
      t.sunIntensity = 1.15f;
      t.sunPitchDeg = 62;
      t.sunYawDeg = -20;
      t.fogStartMetres = 100;
      t.fogEndMetres = 420;
      t.desert = true;
      break;
    default:  // bright city day: green grass, blue sky, glass towers
      t.look = Look::CityDay;
      t.name = "city day";
      t.ground = {0.32f, 0.52f, 0.26f, 1};
      t.groundPatch = {0.38f, 0.58f, 0.3f, 1};
      t.building = {0.74f, 0.76f, 0.8f, 1};
      t.buildingTrim = {0.5f, 0.54f, 0.6f, 1};
      t.window = {0.3f, 0.5f, 0.68f, 1};
      t.foliage[0] = {0.22f, 0.5f, 0.2f, 1};
      t.foliage[1] = {0.3f, 0.56f, 0.22f, 1};
      t.foliage[2] = {0.18f, 0.44f, 0.18f, 1};
      t.skyTop = {0.22f, 0.48f, 0.88f, 1};
      t.skyHorizon = {0.74f, 0.85f, 0.96f, 1};
      t.fog = {0.76f, 0.85f, 0.95f, 1};
      t.sun = {1.0f, 0.97f, 0.9f, 1};
      t.sunIntensity = 1.05f;
      break;
  }
  return t;
}

// Surfaces that belong to the scenery take their colour from the theme; markers and obstacles have
// fixed colours, so they read the same in each look.
Material material(Surface surface, const Theme& theme) {
  // The emission is the colour scaled by strength, so the surface stays visible without light on
  // it. For the finish marker, {1.0, 0.8, 0.1} at 0.6 gives {0.6, 0.48, 0.06}. The base colour
  // keeps its own alpha, which leaves the bay marker half transparent.
  auto glow = [](Color c, float strength) {
    Material m = Material::ofColor(c, 0.2f);
    m.emission = {c.r * strength, c.g * strength, c.b * strength, 1};
    return m;
  };
  switch (surface) {
    case Surface::Ground: {
      Material m = Material::ofColor(theme.ground, 0.05f);
      m.grain = 1;
      return m;
    }
    case Surface::Road: {
      Material m = Material::ofColor(theme.road, 0.1f);
      m.grain = 0.6f;
      return m;
    }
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
  // Reached only by a value with no case above. The switch has no default, so a compiler that
  // warns about unhandled enumerators can point out a new Surface.
  return {};
}

// Adds one more renderer at each call, so a single object can carry several parts, told apart by
// their offsets. The renderer is returned so that callers can chain settings such as
// setCastShadows(false).
MeshRenderer& addMesh(GameObject& o, const MeshShape& shape, const Material& m, Vec3 offsetM) {
  MeshRenderer& r = o.addComponent<MeshRenderer>(shape, m);
  r.setOffset(offsetM);
  return r;
}

void addLighting(Engine& e, const Theme& theme) {
  GameObject& env = world::createObject(e, "Environment");
  SceneLighting& sky = env.addComponent<SceneLighting>();
  sky.skyTop = theme.skyTop;
  sky.skyHorizon = theme.skyHorizon;
  sky.ambientSky = theme.ambientSky;
  sky.ambientGround = theme.ambientGround;
  sky.fogColor = theme.fog;
  sky.fogStartMetres = theme.fogStartMetres;
  sky.fogEndMetres = theme.fogEndMetres;
  sky.exposure = theme.exposure;
  GameObject& sun = world::createObject(e, "Sun");
  // Pitch tips the light down from the horizontal and yaw turns it round the vertical, so a small
  // pitch is a low sun.
  sun.transform().setLocalEulerAngles({theme.sunPitchDeg, theme.sunYawDeg, 0});
  Light& light = sun.addComponent<Light>();
  light.setColor(theme.sun);
  light.setIntensity(theme.sunIntensity);
}

// Builds the look around the object's origin, taken as the middle of its footprint at ground
// level: each part is lifted by its own centre height. The object must already be placed, because
// the parked car's variant is read from its position.
void obstacleLook(GameObject& o, ObstacleKind kind, Vec3 sizeM, const Theme& theme) {
  const Vec3 up{0, sizeM.y * 0.5f, 0};
  Engine& e = o.engine();
  switch (kind) {
    case ObstacleKind::Cone: {
      // A traffic cone: square rubber base, orange body, a white reflective band.
      addMesh(o, MeshShape::box({sizeM.x * 1.15f, 0.05f, sizeM.z * 1.15f}), Material::ofColor({0.12f, 0.12f, 0.13f, 1}, 0.1f),
              {0, 0.025f, 0});
      // The body starts on top of the 5 cm base and is shortened by as much, so the tip ends at
      // sizeM.y. It narrows to 0.12 of its foot width.
      addMesh(o, MeshShape::cone(sizeM.x * 0.9f, sizeM.y - 0.05f, 0.12f), material(Surface::Cone, theme), {0, 0.05f + (sizeM.y - 0.05f) * 0.5f, 0});
      const float bandLow = 0.45f, bandHigh = 0.62f;  // share of the height
      // The band has to follow the body's taper. The body loses 0.88 of its width from foot to
      // tip, so at 0.45 of the height it is 1 - 0.396 = 0.604 of the foot width and at 0.62 it is
      // 0.454. A change to the 0.12 taper above must be carried into the 0.88 here.
      const float dLow = sizeM.x * 0.9f * (1 - bandLow * 0.88f), dHigh = sizeM.x * 0.9f * (1 - bandHigh * 0.88f);
      Material white = Material::ofColor({0.97f, 0.97f, 0.97f, 1}, 0.6f);
      // Some emission stands in for the reflective strip, so the band still shows in the looks
      // with lit lamps.
      if (theme.lampsLit) white.emission = {0.25f, 0.25f, 0.25f, 1};
      // Four percent wider than the body, so the band lies outside its surface instead of
      // flickering against it. The taper ratio dHigh / dLow, about 0.75, keeps its sides parallel
      // to the cone's.
      addMesh(o, MeshShape::cone(dLow * 1.04f, sizeM.y * (bandHigh - bandLow), dHigh / dLow), white,
              {0, 0.05f + sizeM.y * (bandLow + bandHigh) * 0.5f, 0});
      break;
    }
    case ObstacleKind::Barrier: {
      // A road barrier: red and white panels on two dark feet.
      const int panels = 4;
      // Lays the panels side by side from the left edge, red first. A barrier 2 m wide gives
      // panels of 0.5 m centred at -0.75, -0.25, 0.25 and 0.75.
      for (int i = 0; i < panels; ++i) {
        const Color c = i % 2 ? Color{0.95f, 0.95f, 0.95f, 1} : Color{0.85f, 0.1f, 0.08f, 1};
        const float w = sizeM.x / panels;
        addMesh(o, MeshShape::box({w, sizeM.y * 0.45f, sizeM.z * 0.5f}), Material::ofColor(c, 0.4f),
                {-sizeM.x * 0.5f + w * (static_cast<float>(i) + 0.5f), sizeM.y * 0.7f, 0});
      }
      // The feet reach half the height and the panels begin at 0.475 of it, so the two overlap
      // slightly and no gap shows between them.
      for (float side : {-0.38f, 0.38f})
        addMesh(o, MeshShape::box({0.18f, sizeM.y * 0.5f, sizeM.z}), Material::ofColor({0.15f, 0.15f, 0.16f, 1}, 0.2f),
                {side * sizeM.x, sizeM.y * 0.25f, 0});
      break;
    }
    case ObstacleKind::Bollard:
      addMesh(o, MeshShape::cylinder(sizeM.x, sizeM.y), material(Surface::Bollard, theme), up);
      addMesh(o, MeshShape::cylinder(sizeM.x * 1.04f, sizeM.y * 0.12f), Material::ofColor({0.98f, 0.75f, 0.1f, 1}, 0.5f), {0, sizeM.y * 0.78f, 0});
      // Centred on the cylinder's top, so the lower half is hidden inside and the upper half forms
      // a dome above sizeM.y.
      addMesh(o, MeshShape::sphere(sizeM.x), Material::ofColor({0.2f, 0.2f, 0.22f, 1}, 0.4f), {0, sizeM.y, 0});
      break;
    case ObstacleKind::Wall:
      // A concrete wall with a cap and a painted hazard band at the foot.
      addMesh(o, MeshShape::box(sizeM), Material::ofColor(theme.pavement, 0.1f), up);
      addMesh(o, MeshShape::box({sizeM.x + 0.06f, 0.12f, sizeM.z + 0.06f}), Material::ofColor(theme.kerb, 0.2f), {0, sizeM.y + 0.06f, 0});
      // Runs from 10 to 40 cm above the ground and stands 1 cm proud of the wall on each side,
      // which keeps the painted faces from coinciding with the concrete.
      addMesh(o, MeshShape::box({sizeM.x + 0.02f, 0.3f, sizeM.z + 0.02f}), Material::ofColor(theme.markingYellow, 0.3f), {0, 0.25f, 0});
      break;
    case ObstacleKind::Kerb:
      // The kerbstone, with a low rail along it at the height the box reaches.
      addMesh(o, MeshShape::box({sizeM.x, 0.18f, sizeM.z}), Material::ofColor(theme.kerb, 0.2f), {0, 0.09f, 0});
      // The rail's top is exactly sizeM.y, so the player can see how high the obstacle reaches,
      // although the stone is only 18 cm high. With lamps lit it takes the darker kerb colour
      // instead of the pale bollard one.
      addMesh(o, MeshShape::box({sizeM.x * 0.4f, 0.08f, sizeM.z}),
              theme.lampsLit ? Material::ofColor(theme.kerb, 0.1f) : material(Surface::Bollard, theme), {0, sizeM.y - 0.04f, 0});
      break;
    case ObstacleKind::ParkedCar: {
      // One of the models in a colour picked by where it stands, so a row of them varies.
      const Vec3 p = o.transform().position();
      // Depends on position alone, so a car keeps its variant each time the scene is built. At x =
      // 5, z = -3 the floors are 15 and -6, giving |105 - 78| = 27. The abs is needed because
      // ground coordinates can be negative.
      const int variant = static_cast<int>(std::abs(std::floor(p.x * 3.1f) * 7 + std::floor(p.z * 1.7f) * 13));
      lot_props::parkedCar(e, o, variant, sizeM);
      break;
    }
  }
}

// Lays the goal bay in layers: the painted lines, the entry marking, a translucent glow just above
// the ground and the hold ring a little higher. The separate heights keep the flat layers from
// fighting for the same depth.
void bayLook(Engine& e, GameObject& bay, Vec2 sizeM, const Theme& theme, BayEntry entry, bool mouthAhead) {
  // Has to run before the lookup of BayPaint, which turns the finished lines by half a turn. The
  // entry marking is told the side through mouthAhead instead and is not turned here.
  lot_props::bayMarkings(e, bay, sizeM, lot_props::BayKind::Goal, theme);
  // The lines are painted with the entrance at -z; a bay backed into opens ahead of the nose.
  if (mouthAhead)
    if (GameObject* paint = bay.findChild("BayPaint")) paint->transform().setLocalEulerAngles({0, 180, 0});
  lot_props::bayEntryMarking(e, bay, sizeM, entry, mouthAhead, theme);
  GameObject& glowObject = world::createObject(e, "BayGlow", &bay);
  // 15 cm smaller than the bay on each side, so the glow stays inside the lines.
  MeshRenderer& glow = addMesh(glowObject, MeshShape::plane(sizeM.x - 0.3f, sizeM.y - 0.3f), material(Surface::BayMarker, theme), {0, 0.02f, 0});
  glow.setCastShadows(false);
  // The hold ring: segments laid end to end round the lines, a little outside them, clockwise
  // from the middle of the entrance seen from above.
  constexpr int kSegments = 24;
  constexpr float kOutM = 0.4f;
  GameObject& ring = world::createObject(e, "HoldRing", &bay);
  const float hw = sizeM.x * 0.5f + kOutM, hl = sizeM.y * 0.5f + kOutM;
  // The entrance side is split in two so that the path can start and end at its middle; that makes
  // five edges from six points.
  const Vec2 corners[] = {{0, -hl}, {-hw, -hl}, {-hw, hl}, {hw, hl}, {hw, -hl}, {0, -hl}};
  float perimeter = 0;
  for (int i = 0; i < 5; ++i) perimeter += glm::length(corners[i + 1] - corners[i]);
  // For a bay of 3.6 by 6.8 m, hw is 2.2 and hl is 3.8, so the perimeter is 24 m and each of the
  // 24 segments gets 1 m of it.
  const float step = perimeter / kSegments;
  for (int k = 0; k < kSegments; ++k) {
    // Distance along the path to the segment's middle, which the loop below reduces to a distance
    // along one edge. With 1 m steps, segment 2 starts at 2.5, loses the first edge's 2.2 and lies
    // 0.3 m along the second. Stopping at edge 4 keeps a rounding error at the end from running
    // past the last corner.
    float at = (static_cast<float>(k) + 0.5f) * step;
    int edge = 0;
    while (edge < 4 && at > glm::length(corners[edge + 1] - corners[edge])) at -= glm::length(corners[edge + 1] - corners[edge]), ++edge;
    const Vec2 a = corners[edge], b = corners[edge + 1], d = glm::normalize(b - a), c = a + d * at;
    GameObject& seg = world::createObject(e, "Segment" + std::to_string(k), &ring);
    seg.transform().setLocalPosition({c.x, 0.035f, c.y});
    // The yaw that turns local +z onto the edge's direction: an edge towards -x gives atan2(-1,
    // 0), which is -90 degrees.
    seg.transform().setLocalEulerAngles({0, glm::degrees(std::atan2(d.x, d.y)), 0});
    // Only 0.72 of the step is covered, which leaves the gaps between segments.
    addMesh(seg, MeshShape::plane(0.28f, step * 0.72f), material(Surface::BayMarker, theme)).setCastShadows(false);
    // Segments start hidden and the ring shows nothing until they are activated. Their names,
    // Segment0 to Segment23, follow the order along the path, so switching them on in that order
    // draws the ring round the bay.
    seg.setActive(false);
  }
}

namespace {
lot_props::Rect rectOf(const GroundPlacement& p, Vec2 size) { return {p.position, p.yawDeg, size}; }
lot_props::Rect rectOf(const GroundSlab& s) { return {s.place.position, s.place.yawDeg, s.sizeM}; }

// A flat mesh of a convex outline (world [x, z], counter-clockwise), made once per outline:
// every scene load builds the same levels again, and registered meshes are kept for the run.
int outlineMesh(const level_paving::Outline& outline) {
  // Maps an outline to its mesh id, including 0 for an outline too small to draw.
  static std::map<std::vector<long>, int> made;
  std::vector<long> key;
  // Whole centimetres make a key that tolerates float noise: 12.342 and 12.344 both become 1234
  // and share the mesh made first. The order of points counts, so the same shape begun at another
  // corner gets its own mesh.
  for (Vec2 p : outline) key.insert(key.end(), {std::lround(p.x * 100), std::lround(p.y * 100)});
  if (auto it = made.find(key); it != made.end()) return it->second;
  MeshData m;
  const Vec3 up(0, 1, 0);
  for (Vec2 p : outline) m.vertices.push_back({{p.x, 0, p.y}, up, 0});
  // A fan about the first corner; the outline turns counter-clockwise in (x, z), which is
  // clockwise seen from above, so each triangle is wound the other way round.
  for (uint32_t i = 1; i + 1 < outline.size(); ++i) m.indices.insert(m.indices.end(), {0, i + 1, i});
  // Needs at least one point in the outline; the bounds start from a real vertex so that they
  // never take in the origin by accident.
  m.boundsMin = m.boundsMax = m.vertices[0].position;
  for (const MeshVertex& v : m.vertices) {
    m.boundsMin = glm::min(m.boundsMin, v.position);
    m.boundsMax = glm::max(m.boundsMax, v.position);
  }
  // Fewer than three points enclose no area, so nothing is registered and the id is 0, which
  // callers test before adding a mesh.
  const int id = outline.size() >= 3 ? registerCustomMesh(std::move(m)) : 0;
  made[key] = id;
  return id;
}

// The heights of the paved layers, between the grass (4 cm down) and the roads (their top at 2 cm):
// the pale rim, the lot on it, and the turning heads, under the road they widen.
constexpr float kRimHeightM = -0.014f, kLotHeightM = 0.003f, kTurningHeadHeightM = 0.011f;
}  // namespace

// Draws the lot as two stacked sheets: a pale one grown by 45 cm, and the asphalt 17 mm above it,
// so only a border of the lower one shows. The vertices already hold world positions and the Lot
// object is not moved, so group must stand unturned at the origin.
void pavingLook(GameObject& group, const level_paving::LevelPaving& paving, const Theme& theme) {
  if (paving.lot.size() < 3) return;
  GameObject& lot = world::createObject(group.engine(), "Lot", &group);
  const int rim = outlineMesh(level_paving::roundedHull(paving.lot, 0.45f));
  const int top = outlineMesh(paving.lot);
  if (rim) addMesh(lot, MeshShape::custom(rim), Material::ofColor(theme.pavement, 0.1f), {0, kRimHeightM, 0}).setCastShadows(false);
  Material asphalt = Material::ofColor(theme.lot, 0.1f);
  asphalt.grain = 0.7f;
  if (top) addMesh(lot, MeshShape::custom(top), asphalt, {0, kLotHeightM, 0}).setCastShadows(false);
}

void turningHeadLook(GameObject& track, const std::vector<GroundSlab>& slabs, const Theme& theme) {
  for (const level_paving::TurningHead& h : level_paving::turningHeads(slabs)) {
    GameObject& o = world::createObject(track.engine(), "TurningHead", &track);
    // The rounded hull of a single point is a circle of the given radius. Its centre is baked into
    // the vertices, so the track object must also stand unturned at the origin, and each head in a
    // different place has a mesh of its own.
    const int disc = outlineMesh(level_paving::roundedHull({h.centre}, h.radiusM));
    const int rim = outlineMesh(level_paving::roundedHull({h.centre}, h.radiusM + 0.45f));
    if (rim) addMesh(o, MeshShape::custom(rim), Material::ofColor(theme.pavement, 0.1f), {0, kRimHeightM, 0}).setCastShadows(false);
    if (disc) addMesh(o, MeshShape::custom(disc), material(Surface::Road, theme), {0, kTurningHeadHeightM, 0}).setCastShadows(false);
  }
}

// Gathers what the markings of one road must take into account: the other slabs of its layout, the
// bays of all levels, and the aprons of the levels played on this layout. The layout is recognised
// by address, so slabs must be the library's own track1 or track2; a copy would match neither and
// yield no entrances.
void roadLook(Engine& e, GameObject& road, const std::vector<GroundSlab>& slabs, size_t index, int vehicleIndex, const Theme& theme) {
  std::vector<lot_props::Rect> crossing, clear, entrances;
  for (size_t i = 0; i < slabs.size(); ++i)
    if (i != index) crossing.push_back(rectOf(slabs[i]));
  const LevelContent& content = LevelLibrary::content();
  const VehicleFootprint v = vehicleFootprint(vehicleIndex);
  for (int i = 0; i < LevelContent::kLevelCount; ++i) {
    const BuiltLevel l = LevelLibrary::built(i, vehicleIndex);
    // Added before the layout test, so bays count on both layouts.
    clear.push_back(rectOf(l.bay.place, {l.bay.widthM, l.bay.lengthM}));
    // Only the levels played on this layout open entrances in its roads.
    if (&(LevelContent::usesSecondLayout(i) ? content.track2 : content.track1) != &slabs) continue;
    entrances.push_back(rectOf(level_paving::paveLevel(content.levels[static_cast<size_t>(i)], l, v).apron));
  }
  lot_props::roadMarkings(e, road, rectOf(slabs[index]), crossing, clear, entrances, theme);
}

// Collects the roads and the areas to leave free for both layouts and all levels, then dresses the
// ground in one call. The vehicle matters because its footprint sets the margins and its index
// selects the built levels.
void dressGrounds(Engine& e, const LevelContent& content, int vehicleIndex, Vec2 freeGoalSizeM, const Theme& theme) {
  lot_props::Grounds g;
  for (const auto* track : {&content.track1, &content.track2})
    for (const GroundSlab& s : *track) g.roads.push_back(rectOf(s));
  const VehicleFootprint v = vehicleFootprint(vehicleIndex);
  for (int i = 0; i < LevelContent::kLevelCount; ++i) {
    const BuiltLevel l = LevelLibrary::built(i, vehicleIndex);
    // The bay with room to swing in, the start with the vehicle's length, every obstacle.
    g.keepClear.push_back(rectOf(l.bay.place, {l.bay.widthM + v.lengthM, l.bay.lengthM + v.lengthM}));
    g.keepClear.push_back(rectOf(l.start, {v.widthM + 3, v.lengthM * 2 + 4}));
    // The ground between the start and the bay, wide enough to turn a vehicle in.
    const Vec2 a = l.start.position, b = l.bay.place.position;
    const float along = glm::length(b - a);
    // The heading from start to bay, which lines up the rectangle's length with the way between
    // them. Within a centimetre there is no meaningful direction, so 0 is used.
    const float yaw = along > 0.01f ? glm::degrees(std::atan2(b.x - a.x, b.y - a.y)) : 0.0f;
    // With the bay 20 m from the start, a 4.5 m vehicle and a 3 m bay, this is 21 m wide and 20 +
    // 13.5 = 33.5 m long, reaching 6.75 m past both points.
    g.keepClear.push_back({(a + b) * 0.5f, yaw, {v.lengthM * 4 + l.bay.widthM, along + v.lengthM * 3}});
    for (const ObstacleSpec& o : l.obstacles) {
      const Vec3 size = o.size();
      // The extra 3 m is shared by both sides, so 1.5 m stays free all round; the other margins
      // added to sizes here halve in the same way.
      g.keepClear.push_back(rectOf(o.place, {size.x + 3, size.z + 3}));
    }
  }
  for (const ObstacleSpec& o : content.track2Obstacles) g.keepClear.push_back(rectOf(o.place, {o.size().x + 3, o.size().z + 3}));
  for (const GroundSlab& z : content.crashZones) g.keepClear.push_back({z.place.position, z.place.yawDeg, z.sizeM + Vec2(4, 4)});
  // Stones are there to be driven into: room all round them.
  for (Vec2 s : content.stones) g.keepClear.push_back({s, 0, {16, 16}});
  for (Vec2 s : content.stonePiles) g.keepClear.push_back({s, 0, {16, 16}});
  g.keepClear.push_back(rectOf(content.freeSpawn, {10, 12}));
  g.keepClear.push_back(rectOf(content.freeGoal, freeGoalSizeM + Vec2(3, 4)));
  // Comes last because the dressing works from the complete lists gathered above.
  lot_props::dressGrounds(e, world::createObject(e, "Grounds"), g, theme);
}

void buildingLook(Engine& e, GameObject& o, Vec3 sizeM, int variant, const Theme& theme) { lot_props::building(e, o, sizeM, variant, theme); }

void finishMarkerLook(Engine& e, GameObject& marker, const Theme& theme) {
  GameObject& arrow = world::createObject(e, "Arrow", &marker);
  arrow.transform().setLocalPosition({0, 4, 0});
  // Half a turn about x points the cone's tip at the ground. It also flips local y, so the shaft's
  // offset of -1.2 puts it above the head, at about 5.2 m over the marker.
  arrow.transform().setLocalEulerAngles({180, 0, 0});
  addMesh(arrow, MeshShape::cone(1.2f, 1.4f), material(Surface::FinishMarker, theme)).setCastShadows(false);
  addMesh(arrow, MeshShape::cylinder(0.45f, 1.2f), material(Surface::FinishMarker, theme), {0, -1.2f, 0}).setCastShadows(false);
}

namespace {
// The light the headlamps throw on the ground ahead, as a lamp's light alone cannot show it: it
// strikes the road at a grazing angle and fades to nothing a few metres out. Two soft lobes, one
// per lamp, each a faint outer glow and a brighter core (blended layers: the picture around them
// stays as dark as the night), riding with the vehicle.
void headlightPools(Engine& e, GameObject& vehicle, const VehicleSpec& data) {
  // Half a metre of radius makes a disc 1 m across, so the scale given to the mesh below is
  // directly the pool's width and length in metres, and one cached disc serves all the pools.
  const int disc = outlineMesh(level_paving::roundedHull({{0, 0}}, 0.5f));
  if (!disc) return;
  const float front = data.bodyCentreM.z + data.bodySizeM.z * 0.5f;
  // Longer vehicles light further, within limits: a 4.5 m body gives 7.2 m, a 3 m one is raised to
  // 7 and a 10 m one is cut to 12.
  const float reach = std::clamp(data.bodySizeM.z * 1.6f, 7.0f, 12.0f);
  GameObject& pools = world::createObject(e, "HeadlightPools", &vehicle);
  struct Layer {
    float width, length, ahead, alpha;
  };
  // The ahead share of its length sets how far out a layer's centre lies. At a reach of 7.2 m the
  // faint layer begins about 0.76 m in front of the body, while the core, 3.96 m long, begins
  // right at it.
  const Layer layers[] = {{3.0f, reach, 0.55f, 0.12f}, {1.7f, reach * 0.55f, 0.4f, 0.17f}};
  for (float side : {-1.0f, 1.0f})
    for (const Layer& l : layers) {
      GameObject& pool = world::createObject(e, "Pool", &pools);
      // At 5 cm the pools lie above the road surface and the bay's flat markers, so those do not
      // cover them.
      pool.transform().setLocalPosition({side * data.bodySizeM.x * 0.3f, 0.05f, front + 0.4f + l.length * l.ahead});
      Material m = Material::ofColor({1.0f, 0.93f, 0.75f, l.alpha}, 0);
      m.emission = {0.55f, 0.5f, 0.38f, 1};
      addMesh(pool, MeshShape::custom(disc, {l.width, 1, l.length}), m).setCastShadows(false);
    }
}
}  // namespace

// The index wraps round the six colours, so 7 gives the same paint as 1 and a vehicle beyond the
// table still gets a colour.
Color defaultPaint(int vehicleIndex) {
  static const Color kPaints[] = {{0.95f, 0.45f, 0.05f, 1}, {0.95f, 0.8f, 0.1f, 1}, {0.15f, 0.4f, 0.8f, 1},
                                  {0.2f, 0.55f, 0.3f, 1},   {0.9f, 0.9f, 0.92f, 1}, {0.8f, 0.1f, 0.1f, 1}};
  return kPaints[static_cast<size_t>(vehicleIndex) % std::size(kPaints)];
}

// Builds the body and the cockpit, connects the lamps to a VehicleLights component and adds beams
// in themes with headlights. Returns the wheel handles from the build so that the caller can move
// the wheels.
std::vector<Handle<GameObject>> vehicleLook(Engine& e, GameObject& vehicle, const VehicleSpec& vehicleSpec, PaintMaterial& paint,
                                            const Theme& theme) {
  vehicle_models::BuiltVehicle built = vehicle_models::build(e, vehicle, vehicleSpec, &paint, paint.color());
  vehicle_models::buildCockpit(e, vehicle, vehicleSpec);
  VehicleLights& lights = vehicle.addComponent<VehicleLights>();
  // The lamps exist only once the model is built, so this step has to follow build.
  lights.lamps = built.lamps;
  lights.headlights = theme.headlights;
  if (theme.headlights) {
    // Two beams ahead of the vehicle, from the front of its body, dipped a little.
    const float front = vehicleSpec.bodyCentreM.z + vehicleSpec.bodySizeM.z * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
      GameObject& beam = world::createObject(e, "Headlight", &vehicle);
      beam.transform().setLocalPosition({side * vehicleSpec.bodySizeM.x * 0.35f, vehicleSpec.bodyCentreM.y * 0.8f, front + 0.1f});
      // A tilt of 8 degrees from a lamp 0.6 m up brings the middle of the beam to the road about
      // 4.3 m ahead.
      beam.transform().setLocalEulerAngles({8, 0, 0});
      PointLight& l = beam.addComponent<PointLight>();
      l.color = {1.0f, 0.95f, 0.85f, 1};
      l.intensity = 3.0f;
      l.rangeMetres = 26;
      // The angle narrows the point light to a cone, so it shines ahead instead of all round.
      l.spotAngleDegrees = 55;
      l.spotSoftness = 0.4f;
    }
    headlightPools(e, vehicle, vehicleSpec);
  }
  return built.wheels;
}

}  // namespace level_look
