/*
 * Builds three fixed scenes in a given engine: a parking lot in 3D, a HUD and a menu. Small
 * helpers create an object, place it and add its components; the builders call them with literal
 * sizes and positions, and the two UI builders return their canvas. World units are laid out with
 * y up and the ground at y 0, while UI positions grow right and down from an anchor in the parent.
 * Shown values such as fuel or speed are plain literals, so a bar and its caption must be changed
 * together.
 */
#include "support/demo_scene.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "platform/app/camera.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/world_create.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/panel_style.h"
#include "platform/render/scene_lighting.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"

namespace engine {
namespace {

// A linear congruential generator whose state wraps modulo 2^32. The seed is fixed and
// buildDemoLevel() makes a new one per call, so a build repeats the same scenery each time. An
// extra draw shifts the values of all draws after it.
class Random {
 public:
  float next() {  // 0..1
    state_ = state_ * 1664525u + 1013904223u;
    // The low bits of such a generator are the weakest, so they are dropped. The 24 bits left fit
    // a float exactly, which keeps the result below 1.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  float range(float a, float b) { return a + (b - a) * next(); }

 private:
  uint32_t state_ = 20240601u;
};

// With a parent, position is an offset inside it; without one it is a world position. The returned
// object lets the caller adjust the renderer that was just added.
GameObject& meshObject(Engine& e, const char* name, const MeshShape& shape, const Material& m, Vec3 position,
                       Vec3 euler = {0, 0, 0}, GameObject* parent = nullptr) {
  GameObject& o = world::createObject(e, name, parent);
  if (parent) o.transform().setLocalPosition(position);
  else o.transform().setPosition(position);
  o.transform().setLocalEulerAngles(euler);
  o.addComponent<MeshRenderer>(shape, m);
  return o;
}

Material paint(float r, float g, float b, float smooth = 0.25f) { return Material::ofColor({r, g, b, 1}, smooth); }

// Emission is the colour scaled by strength with alpha 1, while the base colour keeps its own
// alpha, so a translucent glow such as the parking marker is possible.
Material glow(Color c, float strength) {
  Material m = Material::ofColor(c, 0.2f);
  m.emission = {c.r * strength, c.g * strength, c.b * strength, 1};
  return m;
}

// A car: rounded body and cabin, four wheels with rims, head and tail lights.
GameObject& car(Engine& e, const char* name, Vec3 position, float yaw, Color body) {
  // Only the root carries the world position and yaw. The parts are its children at local offsets,
  // so the car is placed and turned as one, with its front towards +z at yaw 0.
  GameObject& root = world::createObject(e, name);
  root.transform().setPosition(position);
  root.transform().setLocalEulerAngles({0, yaw, 0});
  meshObject(e, "Body", MeshShape::roundedBox({1.8f, 0.62f, 4.2f}, 0.22f), Material::ofColor(body, 0.75f),
             {0, 0.62f, 0}, {}, &root);
  Material glass = paint(0.16f, 0.2f, 0.26f, 0.95f);
  meshObject(e, "Cabin", MeshShape::roundedBox({1.56f, 0.56f, 2.1f}, 0.2f), glass, {0, 1.16f, -0.25f}, {}, &root);
  Material tyre = paint(0.07f, 0.07f, 0.08f, 0.1f);
  tyre.accentColor = {0.72f, 0.74f, 0.78f, 1};
  // Wheels on the negative x side are turned by 180 degrees, so the same face of the shape points
  // outwards on both sides. The height 0.36 is half of the 0.72 given to the shape.
  for (float x : {-0.84f, 0.84f})
    for (float z : {-1.35f, 1.35f})
      meshObject(e, "Wheel", MeshShape::wheel(0.3f, 0.72f), tyre, {x, 0.36f, z}, {0, x < 0 ? 180.0f : 0.0f, 0}, &root);
  // The lights sit at z 2.1 and -2.1, half of the body's 4.2 length, so they straddle its front
  // and rear ends.
  for (float x : {-0.6f, 0.6f}) {
    meshObject(e, "HeadLight", MeshShape::roundedBox({0.36f, 0.14f, 0.06f}, 0.05f), glow({1, 0.97f, 0.85f, 1}, 0.9f),
               {x, 0.7f, 2.1f}, {}, &root);
    meshObject(e, "TailLight", MeshShape::roundedBox({0.34f, 0.12f, 0.06f}, 0.05f), glow({0.9f, 0.08f, 0.06f, 1}, 0.7f),
               {x, 0.72f, -2.1f}, {}, &root);
  }
  return root;
}

// The RectTransform is added here first because image() and label() fetch it straight afterwards
// to place the object.
GameObject& uiObject(Engine& e, const char* name, GameObject* parent) {
  GameObject& o = world::createObject(e, name, parent);
  o.addComponent<RectTransform>();
  return o;
}

// The anchor is a fraction of the parent, with {0, 0} its top left and {1, 1} its bottom right;
// pos is the offset from there to the pivot point of the new rectangle. A bottom or right anchor
// therefore goes with negative offsets.
Image& image(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, const char* sprite,
             Color color, Vec2 pivot = {0.5f, 0.5f}) {
  GameObject& o = uiObject(e, name, parent);
  o.getComponent<RectTransform>()->place(anchor, pos, size, pivot);
  Image& img = o.addComponent<Image>();
  img.setSprite(sprite);
  img.setColor(color);
  return img;
}

Text& label(Engine& e, const char* name, GameObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& s,
            int fontSize, TextAnchor align, Color color = {1, 1, 1, 1}, Vec2 pivot = {0.5f, 0.5f}) {
  GameObject& o = uiObject(e, name, parent);
  o.getComponent<RectTransform>()->place(anchor, pos, size, pivot);
  Text& t = o.addComponent<Text>();
  t.setText(s);
  t.setFontSize(fontSize);
  t.setAlignment(align);
  t.setColor(color);
  return t;
}

// Returns the component so that the caller can set what the parameters leave out, such as a
// gradient.
PanelStyle& style(GameObject& o, float radius, float border, Color borderColor, bool shadow = true) {
  PanelStyle& s = o.addComponent<PanelStyle>();
  s.cornerRadius = radius;
  s.borderWidth = border;
  s.borderColor = borderColor;
  s.shadow = shadow;
  return s;
}

GameObject& canvas(Engine& e, const char* name) {
  GameObject& c = world::createObject(e, name);
  c.addComponent<RectTransform>();
  c.addComponent<Canvas>();
  return c;
}

}  // namespace

void buildDemoLevel(Engine& e) {
  Random rnd;
  GameObject& env = world::createObject(e, "Environment");
  SceneLighting& sky = env.addComponent<SceneLighting>();
  sky.fogStartMetres = 70;
  sky.fogEndMetres = 260;
  GameObject& sun = world::createObject(e, "Sun");
  sun.transform().setLocalEulerAngles({42, -70, 0});
  sun.addComponent<Light>();

  GameObject& cam = world::createObject(e, "Main Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({-2.5f, 4.0f, 1.5f});
  // The aim point at z 17 lies between the player's car at 11.5 and the target bay at 22, which
  // keeps both in view.
  cam.transform().lookAt({1.5f, 0.6f, 17.0f});
  cam.addComponent<Camera>().fieldOfViewDegrees = 55;

  meshObject(e, "Ground", MeshShape::plane(600, 600), paint(0.34f, 0.5f, 0.28f, 0.05f), {0, 0, 0});
  // The slab is 0.1 thick and centred at 0.05, so its top is at y 0.1. Markings, cones and the
  // marker take their heights from that, and its edges are x -23 to 23 and z -25 to 45.
  meshObject(e, "Lot", MeshShape::box({46, 0.1f, 70}), paint(0.23f, 0.24f, 0.26f, 0.1f), {0, 0.05f, 10});
  meshObject(e, "Road", MeshShape::box({9, 0.1f, 200}), paint(0.2f, 0.2f, 0.22f, 0.1f), {28, 0.05f, 10});
  // Lies 0.001 higher than the road it crosses, since two surfaces at the same height would
  // flicker where they overlap.
  meshObject(e, "CrossRoad", MeshShape::box({120, 0.1f, 9}), paint(0.2f, 0.2f, 0.22f, 0.1f), {20, 0.051f, 50});
  // Shared by lane marks and bay lines. Both are 0.02 thick and centred at 0.11, so they reach
  // from 0.10 to 0.12 and show just above the surface.
  const Material white = paint(0.92f, 0.92f, 0.9f, 0.1f);
  for (int i = 0; i < 24; ++i)
    meshObject(e, "LaneMark", MeshShape::box({0.16f, 0.02f, 3}), white, {28, 0.11f, -85 + i * 8.0f});
  // Two rows of bays facing each other across the aisle.
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i <= 12; ++i)
      meshObject(e, "BayLine", MeshShape::box({0.12f, 0.02f, 5.2f}), white,
                 {-18 + i * 3.0f, 0.11f, row == 0 ? 2.0f : 22.0f});
  // The target bay: a glowing marker and a label standing above it.
  Material marker = glow({0.15f, 0.95f, 0.35f, 0.45f}, 0.5f);
  // The marker is 2.7 wide in a bay of 3, and its x of 1.5 is the centre of bay 6 in the far row.
  // It is a sign and not a solid thing, so it casts no shadow.
  meshObject(e, "ParkingMarker", MeshShape::box({2.7f, 0.06f, 5}), marker, {1.5f, 0.13f, 22}).getComponent<MeshRenderer>()->setCastShadows(false);
  GameObject& tag = world::createObject(e, "BayLabel");
  tag.transform().setPosition({1.5f, 2.6f, 22});
  tag.transform().setLocalEulerAngles({0, 0, 0});
  TextMesh& tm = tag.addComponent<TextMesh>();
  tm.setText("停车位 P");
  tm.setFontSize(40);
  tm.setCharacterSize(0.18f);
  tm.setColor({1, 1, 1, 1});

  const Color bodies[] = {{0.8f, 0.1f, 0.1f, 1}, {0.1f, 0.3f, 0.8f, 1}, {0.9f, 0.9f, 0.92f, 1}, {0.15f, 0.15f, 0.17f, 1},
                          {0.95f, 0.75f, 0.1f, 1}, {0.2f, 0.55f, 0.3f, 1}};
  // Stands in the aisle between the two rows, turned slightly, with the target bay ahead of it.
  car(e, "PlayerCar", {1.0f, 0, 11.5f}, 6, {0.95f, 0.45f, 0.05f, 1});
  for (int i = 0; i < 9; ++i) {
    // 5 and 12 share no factor, so the bays do not repeat: 0, 5, 10, 3, 8, 1, 6, 11, 4. Bay
    // centres are at -16.5 + bay * 3, midway between the painted lines.
    const int bay = (i * 5) % 12;
    // Keeps the target bay free. Bay 6 comes up at i = 6, which is even and so would put a car at
    // z 22, right on the marker.
    if (bay == 6) continue;
    // Even i parks in the row at z 22 facing +z, odd i in the row at z 2 turned by 180 degrees, so
    // both rows point their noses away from the aisle.
    car(e, "ParkedCar", {-16.5f + bay * 3.0f, 0, i % 2 ? 2.0f : 22.0f}, i % 2 ? 180.0f : 0.0f, bodies[i % 6]);
  }

  const Material orange = paint(0.98f, 0.42f, 0.05f, 0.3f), band = paint(0.95f, 0.95f, 0.95f, 0.3f);
  for (int i = 0; i < 60; ++i) {
    // Three rows of 20 cones, 2.1 apart from x -20 to 19.9. For example, i = 25 is the sixth cone
    // of the second row, at x -9.5 and z 12.
    const float x = -20 + (i % 20) * 2.1f, z = i < 20 ? -10.0f : i < 40 ? 12.0f : 38.0f;
    // 0.45 is the lot's top at 0.1 plus half of the cone's 0.7 height.
    meshObject(e, "Cone", MeshShape::cone(0.36f, 0.7f, 0.12f), orange, {x, 0.45f, z});
    meshObject(e, "ConeBase", MeshShape::box({0.42f, 0.06f, 0.42f}), band, {x, 0.13f, z});
  }
  const Material kerbRed = paint(0.8f, 0.15f, 0.12f, 0.2f), kerbWhite = paint(0.9f, 0.9f, 0.88f, 0.2f);
  // 70 pieces of length 1 cover z -25 to 45, the full length of the lot, in alternating colours.
  // At 0.4 wide and centred on -23.2, they touch the lot's edge at -23.
  for (int i = 0; i < 70; ++i)
    meshObject(e, "Kerb", MeshShape::roundedBox({0.4f, 0.22f, 1.0f}, 0.06f), i % 2 ? kerbRed : kerbWhite,
               {-23.2f, 0.11f, -24.5f + i * 1.0f});
  const Material yellow = paint(0.98f, 0.8f, 0.1f, 0.4f);
  // A spacing of 2.4 for pieces 2.2 wide leaves gaps of 0.2, from x -16 to 20, just beyond the
  // lot's end at z 45.
  for (int i = 0; i < 16; ++i)
    meshObject(e, "Barrier", MeshShape::roundedBox({2.2f, 0.9f, 0.35f}, 0.1f), yellow, {-16 + i * 2.4f, 0.45f, 45.5f});

  for (int i = 0; i < 40; ++i) {
    // Alternates between the two sides of the lot. Because i / 2 drops the remainder, buildings 0
    // and 1 share the base z -80, 2 and 3 share -71, and so on before the random shift.
    const float side = i % 2 ? 1.0f : -1.0f;
    const Vec3 size(rnd.range(8, 16), rnd.range(6, 26), rnd.range(8, 14));
    const Vec3 pos(side * rnd.range(45, 90), size.y / 2, -80 + (i / 2) * 9.0f + rnd.range(-2, 2));
    const float shade = rnd.range(0.55f, 0.9f);
    // Green and blue are scaled by at most 1, so red stays the strongest channel and the greys
    // lean warm.
    meshObject(e, "Building", MeshShape::box(size), paint(shade, shade * rnd.range(0.85f, 1.0f), shade * rnd.range(0.8f, 1.0f)), pos);
    // pos.y is half the height, so adding the other half reaches the top and 0.3 more centres the
    // 0.6 thick roof on it. A building 10 high has pos.y 5 and its roof at 10.3.
    meshObject(e, "Roof", MeshShape::box({size.x * 0.9f, 0.6f, size.z * 0.9f}), paint(0.3f, 0.3f, 0.33f), pos + Vec3(0, size.y / 2 + 0.3f, 0));
  }
  const Material trunk = paint(0.4f, 0.27f, 0.16f, 0.05f), leaves = paint(0.18f, 0.42f, 0.16f, 0.05f);
  for (int i = 0; i < 40; ++i) {
    // The trees stay between x -40 and -26, outside the kerb, spaced 3.5 apart in z. The y of 0
    // makes p the foot of the tree, from which trunk and canopy are raised.
    const Vec3 p(rnd.range(-40, -26), 0, -60 + i * 3.5f);
    meshObject(e, "Trunk", MeshShape::cylinder(0.35f, 2.2f), trunk, p + Vec3(0, 1.1f, 0));
    meshObject(e, "Canopy", MeshShape::sphere(2.6f), leaves, p + Vec3(0, 3.2f, 0));
  }
  const Material pole = paint(0.5f, 0.52f, 0.55f, 0.6f);
  for (int i = 0; i < 12; ++i) {
    // Posts come in pairs on both sides of the lot: i / 2 gives six z values from -20 to 40.
    const Vec3 p(i % 2 ? 22.5f : -22.5f, 0, -20 + (i / 2) * 12.0f);
    meshObject(e, "LampPost", MeshShape::cylinder(0.2f, 6), pole, p + Vec3(0, 3, 0));
    meshObject(e, "Lamp", MeshShape::roundedBox({0.8f, 0.25f, 0.5f}, 0.08f), glow({1, 0.95f, 0.8f, 1}, 0.6f), p + Vec3(0, 6.1f, 0));
  }
}

GameObject& buildDemoHud(Engine& e) {
  GameObject& c = canvas(e, "HUD");
  const Color dark{0.08f, 0.1f, 0.14f, 0.82f};

  // Stage panel, top left.
  Image& panel = image(e, "StagePanel", &c, {0, 0}, {24, 24}, {360, 132}, "panel", dark, {0, 0});
  PanelStyle& ps = style(panel.gameObject(), 18, 3, {1, 0.8f, 0.2f, 1});
  ps.gradient = true;
  ps.gradientBottom = {0.02f, 0.03f, 0.05f, 0.92f};
  label(e, "Stage", &panel.gameObject(), {0, 0}, {22, 14}, {320, 50}, "关卡 - 07", 36, TextAnchor::UpperLeft,
        {1, 1, 1, 1}, {0, 0});
  label(e, "Energy", &panel.gameObject(), {0, 0}, {22, 70}, {330, 50},
        "<color=#ffd54a>能量</color> 86%  <size=20><color=#9fd3ff>STAGE: 7</color></size>", 28, TextAnchor::UpperLeft,
        {1, 1, 1, 1}, {0, 0});

  // Fuel gauge: a radial fill inside a dark disc, top right.
  Image& gaugeBack = image(e, "FuelGauge", &c, {1, 0}, {-150, 96}, {150, 150}, "circle", dark);
  // Fill and hole are centred on the same disc. With diameters of 130 and 92, a coloured ring 19
  // wide remains visible.
  Image& fuel = image(e, "FuelFill", &gaugeBack.gameObject(), {0.5f, 0.5f}, {0, 0}, {130, 130}, "circle",
                      {0.25f, 0.9f, 0.4f, 1});
  fuel.setType(ImageType::Filled);
  fuel.setFillMethod(FillMethod::Radial360);
  fuel.setFillAmount(0.65f);
  // Fully opaque, unlike the 0.82 alpha of the panel colour, so that the fill does not shine
  // through the middle.
  image(e, "FuelHole", &gaugeBack.gameObject(), {0.5f, 0.5f}, {0, 0}, {92, 92}, "circle", {0.08f, 0.1f, 0.14f, 1});
  image(e, "FuelIcon", &gaugeBack.gameObject(), {0.5f, 0.5f}, {0, -10}, {44, 44}, "fuel", {1, 1, 1, 0.95f})
      .setPreserveAspect(true);
  label(e, "FuelText", &gaugeBack.gameObject(), {0.5f, 0.5f}, {0, 26}, {120, 30}, "燃油 65%", 20, TextAnchor::MiddleCenter);

  // Pause button.
  Image& pause = image(e, "PauseButton", &c, {1, 0}, {-300, 70}, {84, 84}, "button", {0.95f, 0.55f, 0.1f, 1});
  pause.gameObject().addComponent<Button>();
  style(pause.gameObject(), 20, 0, {1, 1, 1, 1});
  image(e, "Icon", &pause.gameObject(), {0.5f, 0.5f}, {0, 0}, {48, 48}, "pause", {1, 1, 1, 1});

  // Damage bar (horizontal fill) and a boost bar (vertical fill).
  Image& barBack = image(e, "DamageBar", &c, {0.5f, 0}, {0, 40}, {420, 34}, "pill", dark);
  // Anchored and pivoted at the left middle. The offset of 6 and width of 408 leave a margin of 6
  // at each end of the 420 wide bar.
  Image& bar = image(e, "DamageFill", &barBack.gameObject(), {0, 0.5f}, {6, 0}, {408, 22}, "pill",
                     {0.95f, 0.3f, 0.2f, 1}, {0, 0.5f});
  bar.setType(ImageType::Filled);
  bar.setFillMethod(FillMethod::Horizontal);
  bar.setFillAmount(0.7f);
  label(e, "DamageText", &barBack.gameObject(), {0.5f, 0.5f}, {0, 34}, {420, 30}, "DAMAGE 70% · 损坏", 20,
        TextAnchor::MiddleCenter);
  Image& vback = image(e, "BoostBar", &c, {1, 0.5f}, {-40, 20}, {30, 220}, "pill", dark);
  // Centred in the 30 by 220 back, which leaves 5 on each side.
  Image& vfill = image(e, "BoostFill", &vback.gameObject(), {0.5f, 0.5f}, {0, 0}, {20, 210}, "pill",
                       {0.3f, 0.7f, 1.0f, 1});
  vfill.setType(ImageType::Filled);
  vfill.setFillMethod(FillMethod::Vertical);
  vfill.setFillAmount(0.45f);

  // Speed and gear, bottom centre.
  Image& speedPanel = image(e, "SpeedPanel", &c, {0.5f, 1}, {0, -24}, {260, 110}, "panel", dark, {0.5f, 1});
  style(speedPanel.gameObject(), 26, 2, {1, 1, 1, 0.35f});
  label(e, "Speed", &speedPanel.gameObject(), {0.5f, 0}, {0, 8}, {240, 60}, "42 <size=24>km/h</size>", 52,
        TextAnchor::MiddleCenter, {1, 1, 1, 1}, {0.5f, 0});
  label(e, "Gear", &speedPanel.gameObject(), {0.5f, 0}, {0, 70}, {240, 32}, "3 挡  ·  120 米", 22,
        TextAnchor::MiddleCenter, {0.75f, 0.85f, 1, 1}, {0.5f, 0});

  // Controls: steering wheel bottom left, pedals bottom right.
  image(e, "SteeringWheel", &c, {0, 1}, {40, -30}, {220, 220}, "steering_wheel", {1, 1, 1, 0.85f}, {0, 1})
      .setPreserveAspect(true);
  // Both pedals hang from their bottom right corners, 30 above the screen's edge, so the taller
  // gas pedal still lines up with the brake at the bottom.
  image(e, "Brake", &c, {1, 1}, {-200, -30}, {90, 150}, "pedal", {0.9f, 0.25f, 0.2f, 0.9f}, {1, 1});
  image(e, "Gas", &c, {1, 1}, {-60, -30}, {90, 170}, "pedal", {0.3f, 0.85f, 0.4f, 0.9f}, {1, 1});

  // A notice with wrapped mixed text and a button.
  Image& notice = image(e, "Notice", &c, {0, 0.5f}, {24, -10}, {340, 190}, "panel", {0.97f, 0.97f, 0.95f, 0.95f}, {0, 0.5f});
  style(notice.gameObject(), 16, 0, {0, 0, 0, 1});
  // The width of 308 is the panel's 340 less 16 on each side. The text box ends at y 122, just
  // above the retry button, which starts at 190 - 14 - 52 = 124.
  label(e, "NoticeText", &notice.gameObject(), {0, 0}, {16, 12}, {308, 110},
        "请系好安全带！Fasten the seat belt before you drive, 否则会扣除损坏费用。", 20, TextAnchor::UpperLeft,
        {0.1f, 0.12f, 0.16f, 1}, {0, 0});
  Image& retry = image(e, "RetryButton", &notice.gameObject(), {0.5f, 1}, {0, -14}, {200, 52}, "button",
                       {0.2f, 0.55f, 0.95f, 1}, {0.5f, 1});
  retry.gameObject().addComponent<Button>();
  label(e, "Label", &retry.gameObject(), {0.5f, 0.5f}, {0, 0}, {200, 52}, "<b>重试</b> RETRY", 24, TextAnchor::MiddleCenter);
  // Stars stand at x -60, 0 and 60 around the centre; the first two are filled and the last is
  // empty.
  for (int i = 0; i < 3; ++i)
    image(e, "Star", &c, {0.5f, 0}, {-60 + i * 60.0f, 120}, {52, 52}, i < 2 ? "star" : "star_empty",
          {1, 0.85f, 0.2f, 1});
  return c;
}

GameObject& buildDemoMenu(Engine& e) {
  GameObject& c = canvas(e, "Menu");
  Image& bg = image(e, "Background", &c, {0.5f, 0.5f}, {0, 0}, {1280, 720}, "", {0.1f, 0.16f, 0.26f, 1});
  // Added directly and not through style(), which leaves the border and shadow settings at their
  // defaults.
  PanelStyle& g = bg.gameObject().addComponent<PanelStyle>();
  g.cornerRadius = 0;
  g.gradient = true;
  g.gradientBottom = {0.03f, 0.05f, 0.09f, 1};
  label(e, "Title", &c, {0.5f, 0}, {0, 30}, {1000, 70}, "停车大师：城市挑战", 54, TextAnchor::MiddleCenter,
        {1, 0.85f, 0.3f, 1}, {0.5f, 0});
  // The loop below reads exactly 20 entries, so the list and the loop bound must change together.
  static const char* const buttons[] = {"开始游戏", "生涯模式", "计时挑战", "自由驾驶", "车库",     "金币商店",
                                        "设置",     "信息",     "退出",     "白天模式", "夜间模式", "冬季",
                                        "秋季",     "视频广告", "免费现金", "车辆选择", "隐私政策", "用户协议",
                                        "更多游戏", "删除账户"};
  for (int i = 0; i < 20; ++i) {
    // Five columns 225 apart and four rows 78 apart. Index 7 is column 2 of row 1, so x is 0 and y
    // is 208. The last row ends at 364 + 62 = 426, above the paragraph at 450.
    const float x = -450 + (i % 5) * 225.0f, y = 130 + (i / 5) * 78.0f;
    Image& b = image(e, "Button", &c, {0.5f, 0}, {x, y}, {205, 62}, "button", {0.2f, 0.5f, 0.9f, 1}, {0.5f, 0});
    b.gameObject().addComponent<Button>();
    label(e, "Label", &b.gameObject(), {0.5f, 0.5f}, {0, 0}, {200, 60}, buttons[i], 26, TextAnchor::MiddleCenter);
  }
  label(e, "About", &c, {0.5f, 0}, {0, 450}, {1100, 160},
        "欢迎来到停车场！请系好安全带，启动发动机，小心驾驶到指定的停车位。每一次碰撞都会损坏车辆并扣除奖励，"
        "用时越短得到的星星越多。完成关卡后可以解锁新的车辆：轿车、巴士和卡车，各有不同的重量、速度与转弯半径。"
        "燃油不足时可以观看视频广告免费加满油箱，连续观看两次即可在二十四小时内无限使用燃油。"
        "你的隐私和数据安全对我们非常重要；广告能帮助我们制作更多可供你免费游玩的游戏，"
        "你可以随时在应用设置中撤销授权。第一关到第三十关，夜晚、雨雪与秋天的道路等你来挑战。祝你好运，司机朋友！",
        22, TextAnchor::UpperCenter, {0.9f, 0.92f, 0.96f, 1}, {0.5f, 0});
  // Starts 8 below the paragraph above, which ends at 610, and ends at 718, within the
  // background's height of 720.
  label(e, "Help", &c, {0.5f, 0}, {0, 618}, {1160, 100},
        "操作说明：向左或向右转动方向盘控制车辆，踩下油门前进，踩下刹车减速；挂倒挡可以向后倒车。按喇叭提醒行人，"
        "打开车灯在夜里看清道路。雨天路滑，请提前减速；冬季积雪，转弯时要格外注意。停车时车身必须完全进入白色线框，"
        "碰到锥桶、护栏或其他车辆都会计入碰撞次数，达到上限即宣告失败，需要重新开始。",
        18, TextAnchor::UpperCenter, {0.7f, 0.78f, 0.9f, 1}, {0.5f, 0});
  return c;
}

}  // namespace engine
