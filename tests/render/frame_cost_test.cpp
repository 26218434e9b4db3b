// What keeps frames cheap: identical frames are skipped but every change is drawn, the
// dynamic resolution scale follows the frame time within its floor, and lamps, custom meshes
// and the soft shadows draw what they should.
#include <cmath>
#include <functional>
#include <utility>

#include "platform/app/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/point_light.h"
#include "platform/render/scene_lighting.h"
#include "platform/render/scene_scale.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "render/render_fixture.h"
#include "support/demo_scene.h"

using namespace render_test;
using engine::Vec3;

namespace {

int brightness(Rgb p) { return p.r + p.g + p.b; }

}  // namespace

// A small window keeps these quick: what they check does not depend on the size.
class SmallWindowTest : public WindowTest {
 protected:
  engine::DesktopOptions windowOptions() override {
    engine::DesktopOptions o = WindowTest::windowOptions();
    o.width = 480;
    o.height = 270;
    return o;
  }
};

class FrameSkip : public SmallWindowTest {};

TEST_F(FrameSkip, AStillFrameIsSkippedAndEveryKindOfChangeIsDrawn) {
  engine::buildDemoLevel(*eng);
  engine::GameObject& hud = engine::buildDemoHud(*eng);
  // A change of the scene scale is a change too; keep it out of the way on a busy machine.
  renderer->setDynamicResolution(engine::DynamicResolution::Off);
  steps(3);
  const uint64_t drawn = renderer->stats().frames;
  steps(3);
  ASSERT_TRUE(renderer->lastFrameSkipped()) << "the demo level does not move: its frames repeat";
  EXPECT_EQ(renderer->stats().frames, drawn);
  EXPECT_GE(renderer->stats().framesSkipped, 3u);
  const double before = engine::world::time().unscaledTimeSeconds;
  steps(2);
  EXPECT_GT(engine::world::time().unscaledTimeSeconds, before) << "the clock runs on while frames are skipped";

  engine::GameObject* car = engine::world::find("PlayerCar");
  ASSERT_NE(car, nullptr);
  engine::MeshRenderer* body = car->getComponentInChildren<engine::MeshRenderer>();
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  auto* sky = engine::world::findObjectOfType<engine::SceneLighting>();
  auto* sun = engine::world::findObjectOfType<engine::Light>();
  auto* label = engine::world::findObjectOfType<engine::TextMesh>();
  engine::Text* text = hud.getComponentInChildren<engine::Text>();
  engine::Image* image = hud.getComponentInChildren<engine::Image>();
  ASSERT_TRUE(body && sky && sun && label && text && image);

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  const Change changes[] = {
      {"a vehicle moves by a millimetre", [&] { car->transform().setPosition(car->transform().position() + Vec3(0.001f, 0, 0)); }},
      {"a part turns a shade lighter", [&] { auto c = body->color(); c.r = std::min(1.0f, c.r + 1 / 255.0f); body->setColor(c); }},
      {"a part's gloss changes", [&] { auto m = body->material(); m.smoothness += 0.01f; body->setMaterial(m); }},
      {"a part is hidden", [&] { body->setEnabled(false); }},
      {"a part comes back", [&] { body->setEnabled(true); }},
      {"a part's mesh changes", [&] { auto s = body->shape(); s.size.y += 0.01f; body->setShape(s); }},
      {"the camera turns", [&] { cam->transform().rotate(Vec3(0, 0.05f, 0)); }},
      {"the camera zooms", [&] { cam->fieldOfViewDegrees += 0.5f; }},
      {"the camera draws into part of the screen", [&] { cam->viewportRect = {0.1f, 0.1f, 0.8f, 0.8f}; }},
      {"the view is mirrored", [&] { cam->mirrored = true; }},
      {"the sun moves", [&] { sun->transform().rotate(Vec3(0.2f, 0, 0)); }},
      {"the fog comes closer", [&] { sky->fogStartMetres -= 1; }},
      {"the exposure changes", [&] { sky->exposure = 0.9f; }},
      {"a lamp is lit", [&] { engine::GameObject::create("Lamp").addComponent<engine::PointLight>(); }},
      {"a world label changes", [&] { label->setText("停车位 Q"); }},
      {"a HUD text changes", [&] { text->setText(text->text() + "!"); }},
      {"a HUD image fades", [&] { auto c = image->color(); c.a *= 0.9f; image->setColor(c); }},
      {"the quality level changes", [&] { setQuality(3); }},
      {"the window is resized", [&] { renderer->setDrawableSize(1024, 600); }},
      {"the window asks for a redraw", [&] { renderer->requestRedraw(); }},
      {"the scene scale changes", [&] {
         renderer->setDynamicResolution(engine::DynamicResolution::On);
         renderer->setSceneScaleFloor(0.5f);
         renderer->setFrameTimeGoalMs(1);
         for (int i = 0; i < 300 && renderer->stats().sceneScale == 1.0f; ++i) renderer->requestRedraw(), steps(1);
         ASSERT_LT(renderer->stats().sceneScale, 1.0f);
         renderer->setDynamicResolution(engine::DynamicResolution::Off);
       }},
  };
  for (const Change& c : changes) {
    c.apply();
    const uint64_t frames = renderer->stats().frames;
    steps(1);
    EXPECT_FALSE(renderer->lastFrameSkipped()) << c.what;
    EXPECT_EQ(renderer->stats().frames, frames + 1) << c.what;
    steps(1);
    EXPECT_TRUE(renderer->lastFrameSkipped()) << c.what << ": the next, unchanged frame is skipped again";
  }

  renderer->setSkipIdenticalFrames(false);
  const uint64_t frames = renderer->stats().frames;
  steps(2);
  EXPECT_EQ(renderer->stats().frames, frames + 2) << "with skipping off every frame is drawn";
}

TEST(SceneScale, FollowsTheFrameTimeWithinItsFloor) {
  engine::SceneScaleController c;
  c.setGoalMs(16);
  c.setFloor(0.5f);
  for (int i = 0; i < 60; ++i) c.addFrame(30 + 40 * c.scale() * c.scale());  // far too slow, even smaller
  EXPECT_FLOAT_EQ(c.scale(), 0.5f) << "never below the floor";
  for (int i = 0; i < 400; ++i) c.addFrame(5);  // plenty of room
  EXPECT_FLOAT_EQ(c.scale(), 1.0f) << "back to full resolution, never above";

  // A frame just over the goal lowers the scale a little, not to the floor at once.
  c.reset();
  for (int i = 0; i < 6; ++i) c.addFrame(18);
  EXPECT_LT(c.scale(), 1.0f);
  EXPECT_GT(c.scale(), 0.85f);
  // One hitch in a step's frames does not move the scale.
  const float steady = c.scale();
  for (int i = 0; i < 60; ++i) c.addFrame(i % 6 == 0 ? 200 : 12);
  EXPECT_FLOAT_EQ(c.scale(), steady);
  // When a smaller scene does not make the frame cheaper, the scale goes back to full and
  // stays there a while.
  c.reset();
  for (int i = 0; i < 6; ++i) c.addFrame(30);  // slow at full resolution
  ASSERT_LT(c.scale(), 1.0f);
  for (int i = 0; i < 12; ++i) c.addFrame(31);  // and no faster smaller, two steps running
  EXPECT_FLOAT_EQ(c.scale(), 1.0f);
  for (int i = 0; i < 60; ++i) c.addFrame(30);
  EXPECT_FLOAT_EQ(c.scale(), 1.0f) << "no new try at once";
  // Unless full resolution turns out clearly dearer than the smaller scene it replaced (the full
  // cost compared with was taken in a quieter moment): then the smaller scale comes back at once.
  c.reset();
  for (int i = 0; i < 12; ++i) c.addFrame(i < 6 ? 30 : 31);
  const float smaller = c.scale();
  ASSERT_LT(smaller, 1.0f);
  for (int i = 0; i < 6; ++i) c.addFrame(31);
  ASSERT_FLOAT_EQ(c.scale(), 1.0f);
  for (int i = 0; i < 6; ++i) c.addFrame(45);
  EXPECT_FLOAT_EQ(c.scale(), smaller);
  // Whereas a scene whose cost falls with its size keeps falling to the goal.
  c.reset();
  float cost = 40;
  for (int i = 0; i < 120; ++i) {
    c.addFrame(cost);
    cost = 4 + 36 * c.scale() * c.scale();
  }
  EXPECT_LT(c.scale(), 0.7f);
  EXPECT_LT(cost, 17.0f);
  // Nonsense costs are ignored; a floor outside its range is kept inside it.
  const float kept = c.scale();
  for (int i = 0; i < 30; ++i) c.addFrame(NAN), c.addFrame(-3);
  EXPECT_FLOAT_EQ(c.scale(), kept);
  c.setFloor(0.01f);
  EXPECT_FLOAT_EQ(c.floor(), engine::SceneScaleController::kMinFloor);
  c.setFloor(7);
  EXPECT_FLOAT_EQ(c.floor(), 1.0f);
  EXPECT_FLOAT_EQ(c.scale(), 1.0f);
}

class DynamicResolution : public SmallWindowTest {};

TEST_F(DynamicResolution, AnUnreachableGoalLowersTheSceneWithinItsFloorAndTheScreenshotStaysFull) {
  engine::buildDemoLevel(*eng);
  engine::buildDemoHud(*eng);
  setQuality(2);
  renderer->setSkipIdenticalFrames(false);
  renderer->setSceneScaleFloor(0.6f);
  renderer->setFrameTimeGoalMs(1);  // no machine draws a level in a millisecond
  float lowest = 1;
  for (int i = 0; i < 200 && lowest > 0.6f; ++i) {
    steps(1);
    const engine::RenderStats& st = renderer->stats();
    lowest = std::min(lowest, st.sceneScale);
    EXPECT_GE(st.sceneScale, 0.6f) << "never below the floor";
    EXPECT_EQ(st.sceneWidth, static_cast<int>(std::lround(renderer->drawableWidth() * st.sceneScale)));
    EXPECT_EQ(st.width, renderer->drawableWidth()) << "the UI is drawn at full size";
  }
  EXPECT_LT(lowest, 1.0f) << "the scene went below full resolution";
  const engine::RgbaImage img = frame();
  EXPECT_EQ(img.width, renderer->drawableWidth());

  // Off (or a quality level that keeps full resolution) draws the scene at full size.
  renderer->setDynamicResolution(engine::DynamicResolution::Off);
  steps(2);
  EXPECT_FLOAT_EQ(renderer->stats().sceneScale, 1.0f);
  renderer->setDynamicResolution(engine::DynamicResolution::Auto);
  setQuality(5);
  steps(2);
  EXPECT_FLOAT_EQ(renderer->stats().sceneScale, 1.0f);
}

TEST_F(DynamicResolution, AFixedScaleHoldsAtEveryLevelAndFramesNeverQueueBeyondTwo) {
  engine::buildDemoLevel(*eng);
  engine::buildDemoHud(*eng);
  renderer->setSkipIdenticalFrames(false);
  renderer->setFrameTimeGoalMs(1);  // the dynamic scale, were it on, would drop at once
  for (const float fixed : {0.5f, 1.0f}) {
    renderer->setFixedSceneScale(fixed);
    for (const int level : {2, 5}) {
      setQuality(level);
      for (int i = 0; i < 30; ++i) {
        // Nothing waits for the GPU here but the renderer itself.
        eng.step(1.0f / 60);
        const engine::RenderStats& st = renderer->stats();
        ASSERT_FLOAT_EQ(st.sceneScale, fixed) << "quality " << level;
        ASSERT_EQ(st.sceneWidth, static_cast<int>(std::lround(renderer->drawableWidth() * fixed)));
        ASSERT_LE(st.framesInFlight, engine::RenderSystem::kMaxFramesInFlight);
      }
      EXPECT_GT(renderer->stats().frameCostMs, 0.0f) << "each frame's cost is seen";
    }
  }
  renderer->setFixedSceneScale(0);
  setQuality(2);
  float lowest = 1;
  for (int i = 0; i < 100 && lowest >= 1; ++i) {
    steps(1);
    lowest = std::min(lowest, renderer->stats().sceneScale);
  }
  EXPECT_LT(lowest, 1.0f) << "with no fixed scale the dynamic one decides again";
}

// A dark plane under one lamp: lit in its reach, dark beyond, and a spot lights only its cone.
class Lamps : public SmallWindowTest {
 protected:
  void SetUp() override {
    SmallWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::GameObject& env = engine::GameObject::create("Night");
    auto& sky = env.addComponent<engine::SceneLighting>();
    sky.ambientSky = sky.ambientGround = {0.02f, 0.02f, 0.03f, 1};
    sky.skyTop = sky.skyHorizon = {0, 0, 0, 1};
    sky.fog = false;
    engine::GameObject& sun = engine::GameObject::create("Moon");
    sun.addComponent<engine::Light>().setIntensity(0);
    engine::GameObject& ground = engine::GameObject::create("Ground");
    ground.addComponent<engine::MeshRenderer>(engine::MeshShape::plane(60, 60), engine::Material::ofColor({0.7f, 0.7f, 0.7f, 1}, 0));
    engine::GameObject& cam = engine::GameObject::create("Camera");
    cam.setTag("MainCamera");
    cam.transform().setPosition({0, 30, 0});
    cam.transform().lookAt({0, 0, 0.001f});
    cam.addComponent<engine::Camera>().fieldOfViewDegrees = 60;
    lamp = &engine::GameObject::create("Lamp");
    lamp->transform().setPosition({0, 3, 0});
    light = &lamp->addComponent<engine::PointLight>();
    light->rangeMetres = 8;
    light->intensity = 3;
  }
  // Brightness of the ground `metres` from below the lamp along the world x axis.
  int groundAt(const engine::RgbaImage& img, float metresX, float metresZ = 0) {
    // 30 m up with a 60 degree view: the frame's height spans 2 * 30 * tan(30) metres.
    const float pxPerMetre = img.height / (2 * 30 * std::tan(0.5236f));
    const int x = img.width / 2 + static_cast<int>(std::lround(metresX * pxPerMetre));
    const int y = img.height / 2 + static_cast<int>(std::lround(metresZ * pxPerMetre));
    return brightness(pixel(img, x, y));
  }
  engine::GameObject* lamp = nullptr;
  engine::PointLight* light = nullptr;
};

TEST_F(Lamps, LightTheGroundInTheirReachAndTheirCone) {
  steps(1);
  engine::RgbaImage img = frame();
  const int under = groundAt(img, 0), edge = groundAt(img, 6), beyond = groundAt(img, 12);
  EXPECT_GT(under, 300) << "bright under the lamp";
  EXPECT_GT(under, edge + 100) << "fading with distance";
  EXPECT_LT(beyond, 40) << "nothing beyond the range";

  // A spot pointing down and tilted towards +x lights that side only.
  light->spotAngleDegrees = 40;
  lamp->transform().setLocalEulerAngles({90, 0, 0});  // forward (+z) turned to look down
  steps(1);
  img = frame();
  EXPECT_GT(groundAt(img, 0), 250) << "inside the cone";
  EXPECT_LT(groundAt(img, 4), 60) << "outside the cone (40 degrees from 3 m up is about 1.1 m wide)";
}

TEST_F(Lamps, EachOfEightLampsOverTheViewLightsItsOwnPatch) {
  // Each pixel takes only the lamps that can reach its part of the view: lamps all over the
  // view, and a spot turned sideways near an edge, must each still light the ground they reach.
  struct Spot {
    float x, z;
  };
  const Spot spots[] = {{-24, -11}, {-8, -11}, {8, -11}, {24, -11}, {-24, 11}, {-8, 11}, {8, 11}};
  light->rangeMetres = 5;
  lamp->transform().setPosition({24, 3, 11});
  for (const Spot& at : spots) {
    engine::GameObject& o = engine::GameObject::create("Lamp");
    o.transform().setPosition({at.x, 3, at.z});
    auto& l = o.addComponent<engine::PointLight>();
    l.rangeMetres = 5;
    l.intensity = 3;
  }
  steps(1);
  engine::RgbaImage img = frame();
  for (const Spot& at : spots) EXPECT_GT(groundAt(img, at.x, at.z), 200) << "under the lamp at " << at.x << ", " << at.z;
  EXPECT_GT(groundAt(img, 24, 11), 200) << "under the first lamp";
  EXPECT_LT(groundAt(img, 0, 0), 40) << "dark between them";
  EXPECT_LT(groundAt(img, 16, 0), 40) << "dark between them";

  // The first lamp as a narrow spot from the edge of the view, aimed back towards its middle.
  light->spotAngleDegrees = 30;
  light->rangeMetres = 20;
  lamp->transform().setPosition({28, 1, 0});
  lamp->transform().setLocalEulerAngles({20, -90, 0});  // forward (+z) turned towards -x and a little down
  steps(1);
  img = frame();
  int lit = 0;
  for (float x = 12; x <= 26; x += 2) lit = std::max(lit, groundAt(img, x, 0));
  EXPECT_GT(lit, 150) << "the spot's pool on the ground towards the middle of the view";
}

TEST(CustomMeshes, RegisterRefusesBrokenMeshesAndAppendKeepsTrianglesFacingOut) {
  EXPECT_EQ(engine::registerCustomMesh({}), 0);
  engine::MeshData bad = engine::buildMesh(engine::MeshShape::box({1, 1, 1}));
  bad.indices.push_back(99999);
  EXPECT_EQ(engine::registerCustomMesh(bad), 0);
  EXPECT_EQ(engine::customMesh(0), nullptr);
  EXPECT_EQ(engine::customMesh(1 << 20), nullptr);

  engine::MeshData m;
  const engine::MeshData box = engine::buildMesh(engine::MeshShape::box({1, 1, 1}));
  engine::appendMesh(m, box, glm::translate(engine::Mat4(1), Vec3(2, 0, 0)));
  engine::appendMesh(m, box, glm::scale(engine::Mat4(1), Vec3(-1, 1, 1)), 1.0f);  // mirrored
  ASSERT_EQ(m.vertices.size(), 2 * box.vertices.size());
  EXPECT_EQ(m.boundsMin.x, -0.5f);
  EXPECT_EQ(m.boundsMax.x, 2.5f);
  EXPECT_EQ(m.vertices.back().accent, 1.0f);
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const auto& a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
    EXPECT_GT(glm::dot(face, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3 << " faces inward";
  }
  const int id = engine::registerCustomMesh(m);
  ASSERT_GT(id, 0);
  EXPECT_EQ(engine::customMesh(id)->vertices.size(), m.vertices.size());
  // A shape of it builds the mesh scaled.
  const engine::MeshData scaled = engine::buildMesh(engine::MeshShape::custom(id, Vec3(2, 1, 1)));
  EXPECT_EQ(scaled.boundsMax.x, 5.0f);
}

class CustomMeshDrawing : public SmallWindowTest {};

TEST_F(CustomMeshDrawing, ACustomMeshIsDrawnWhereItStands) {
  engine::GameObject& cam = engine::GameObject::create("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 0, -6});
  auto& c = cam.addComponent<engine::Camera>();
  c.backgroundColor = {0, 0, 0, 1};
  engine::MeshData m;
  engine::appendMesh(m, engine::buildMesh(engine::MeshShape::box({1, 1, 1})), glm::translate(engine::Mat4(1), Vec3(1.5f, 0, 0)));
  const int id = engine::registerCustomMesh(m);
  engine::GameObject& o = engine::GameObject::create("Mark");
  engine::Material red = engine::Material::ofColor({0.9f, 0.1f, 0.1f, 1});
  red.emission = {0.9f, 0.1f, 0.1f, 1};
  o.addComponent<engine::MeshRenderer>(engine::MeshShape::custom(id), red);
  steps(1);
  const engine::RgbaImage img = frame();
  // The box sits 1.5 m to the right of the object's origin (the camera looks along +z, so to
  // the right on screen), and nothing is at the centre.
  const Rgb right = pixel(img, img.width / 2 + img.height / 4, img.height / 2);
  const Rgb centre = pixel(img, img.width / 2 - img.height / 4, img.height / 2);
  EXPECT_GT(right.r, 150);
  EXPECT_LT(right.g, 90);
  EXPECT_LT(brightness(centre), 30);
}

TEST_F(CustomMeshDrawing, AFarVersionStandsInFromItsDistanceOnly) {
  setQuality(0);  // no shadow pass: the frame's triangles are the mesh's own
  const int id = engine::registerCustomMesh(engine::buildMesh(engine::MeshShape::roundedBox({1, 1, 1}, 0.3f)));
  const int farId = engine::registerCustomMesh(engine::buildMesh(engine::MeshShape::box({1, 1, 1})));
  ASSERT_GT(id, 0);
  ASSERT_GT(farId, 0);
  EXPECT_FALSE(engine::setCustomMeshFarVersion(id, id, 20));
  EXPECT_FALSE(engine::setCustomMeshFarVersion(id, 1 << 20, 20));
  EXPECT_FALSE(engine::setCustomMeshFarVersion(1 << 20, farId, 20));
  EXPECT_FALSE(engine::setCustomMeshFarVersion(id, farId, 0));
  EXPECT_FALSE(engine::setCustomMeshFarVersion(id, farId, std::nanf("")));
  EXPECT_EQ(engine::customMeshFarVersion(id).id, 0);
  ASSERT_TRUE(engine::setCustomMeshFarVersion(id, farId, 20));

  engine::GameObject& cam = engine::GameObject::create("Camera");
  cam.setTag("MainCamera");
  cam.addComponent<engine::Camera>();
  engine::GameObject::create("Mark").addComponent<engine::MeshRenderer>(engine::MeshShape::custom(id, Vec3(2)));
  const long long nearTris = static_cast<long long>(engine::customMesh(id)->indices.size() / 3);
  for (const auto& [distance, tris] : {std::pair{6.0f, nearTris}, {19.5f, nearTris}, {20.5f, 12LL}, {60.0f, 12LL}}) {
    cam.transform().setPosition({0, 0, -distance});
    steps(1);
    EXPECT_EQ(renderer->stats().triangles, tris) << distance << " m away";
  }
}

TEST_F(CustomMeshDrawing, CurvedShapesAreDrawnFromTheirFarBuildFarAway) {
  setQuality(0);
  engine::GameObject& cam = engine::GameObject::create("Camera");
  cam.setTag("MainCamera");
  cam.addComponent<engine::Camera>();
  engine::MeshRenderer& r = engine::GameObject::create("Pole").addComponent<engine::MeshRenderer>(engine::MeshShape::cylinder(0.3f, 2));
  for (const engine::MeshShape& shape : {engine::MeshShape::cylinder(0.3f, 2), engine::MeshShape::sphere(1),
                                         engine::MeshShape::wheel(0.2f, 0.6f), engine::MeshShape::roundedBox({2, 1, 3}, 0.3f)}) {
    SCOPED_TRACE(engine::meshKindName(shape.kind));
    r.setShape(shape);
    auto trianglesFrom = [&](float distance) {
      cam.transform().setPosition({0, 0, -distance});
      steps(1);
      return renderer->stats().triangles;
    };
    const long long near = trianglesFrom(8), far = trianglesFrom(80);
    EXPECT_GT(near, 0);
    EXPECT_GT(far, 0);
    EXPECT_LT(far, near);
    EXPECT_EQ(trianglesFrom(8), near) << "back to the full build";
  }
}

class UiDraws : public SmallWindowTest {};

TEST_F(UiDraws, WidgetsOfOneKindShareADrawUnlessTheyAreStackedOverAnotherKind) {
  engine::GameObject& canvas = engine::GameObject::create("Canvas");
  canvas.addComponent<engine::RectTransform>();
  canvas.addComponent<engine::Canvas>();
  auto widget = [&](engine::Vec2 pos, float side, const char* sprite, engine::Color color) {
    engine::GameObject& o = engine::GameObject::create("Widget", &canvas);
    o.addComponent<engine::RectTransform>().place({0.5f, 0.5f}, pos, {side, side});
    engine::Image& img = o.addComponent<engine::Image>();
    img.setSprite(sprite);
    img.setColor(color);
  };
  const engine::Color white{1, 1, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1};
  // Two buttons apart, each a panel with a plain mark on it: two draws, not four.
  for (float x : {-420.0f, 420.0f}) {
    widget({x, 0}, 160, "panel", white);
    widget({x, 0}, 60, "", red);
  }
  // A stack of plain, panel, plain: the order shows, so the panel and the top plain each need
  // a draw after the one below.
  widget({0, 0}, 200, "", red);
  widget({0, 0}, 150, "panel", white);
  widget({0, 0}, 100, "", green);
  steps(1);
  EXPECT_EQ(renderer->stats().drawCalls, 4);
  const engine::RgbaImage img = frame();
  const float unit = static_cast<float>(img.width) / 1280;
  auto at = [&](float x) { return pixel(img, img.width / 2 + static_cast<int>(x * unit), img.height / 2); };
  EXPECT_GT(at(0).g, 200) << "the top plain";
  EXPECT_LT(at(0).r, 60);
  EXPECT_GT(brightness(at(62)), 600) << "the panel between";
  EXPECT_GT(at(88).r, 200) << "the plain at the bottom";
  EXPECT_LT(at(88).g, 60);
  EXPECT_GT(at(420).r, 200) << "a button's mark over its panel";
  EXPECT_GT(brightness(at(420 + 60)), 600) << "the button's panel";
}

// Looking down at the shadow of a tall box from two metres away: at every level with shadows
// the edge fades over several pixels (filtered), it is not a hard step.
class ShadowEdge : public SmallWindowTest {};

TEST_F(ShadowEdge, IsSoftNearTheCameraAtEveryShadowedLevel) {
  engine::GameObject& env = engine::GameObject::create("Day");
  env.addComponent<engine::SceneLighting>().fog = false;
  engine::GameObject& sun = engine::GameObject::create("Sun");
  sun.transform().setLocalEulerAngles({50, 90, 0});  // shining towards +x, from high up
  sun.addComponent<engine::Light>();
  engine::GameObject::create("Ground").addComponent<engine::MeshRenderer>(engine::MeshShape::box({40, 0.2f, 40}),
                                                                  engine::Material::ofColor({0.8f, 0.8f, 0.8f, 1}, 0));
  engine::GameObject& post = engine::GameObject::create("Post");
  post.transform().setPosition({0, 1.1f, 0});
  post.addComponent<engine::MeshRenderer>(engine::MeshShape::box({0.5f, 2, 0.5f}), engine::Material::ofColor({0.8f, 0.2f, 0.2f, 1}));
  engine::GameObject& cam = engine::GameObject::create("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({1.6f, 2.2f, 0});
  cam.transform().lookAt({1.6f, 0, 0.001f});
  cam.addComponent<engine::Camera>().fieldOfViewDegrees = 60;
  for (int level : {2, 3, 5}) {
    setQuality(level);
    steps(1);
    const engine::RgbaImage img = frame();
    // Across the shadow's long edge (along z on the ground, which runs up and down the frame).
    const int x = img.width / 2;
    int lit = 0, dark = 1 << 20;
    std::vector<int> column;
    for (int y = 0; y < img.height; ++y) {
      column.push_back(brightness(pixel(img, x, y)));
      lit = std::max(lit, column.back());
      dark = std::min(dark, column.back());
    }
    ASSERT_GT(lit - dark, 120) << "level " << level << ": the shadow is in view";
    int between = 0;
    for (int v : column)
      if (v > dark + (lit - dark) / 8 && v < lit - (lit - dark) / 8) ++between;
    EXPECT_GE(between, 6) << "level " << level << ": the edge is a ramp of several pixels";
  }
}

// Lighting is linear with a filmic roll-off: under a strong sun, a white and a light grey
// surface still look different (clipped lighting would show both as full white).
class ToneMapping : public SmallWindowTest {};

TEST_F(ToneMapping, BrightSurfacesRollOffInsteadOfClipping) {
  engine::GameObject& env = engine::GameObject::create("Day");
  env.addComponent<engine::SceneLighting>().fog = false;
  engine::GameObject& sun = engine::GameObject::create("Sun");
  sun.transform().setLocalEulerAngles({90, 0, 0});  // straight down
  sun.addComponent<engine::Light>().setIntensity(1.5f);
  auto plate = [&](float x, float grey) {
    engine::GameObject& o = engine::GameObject::create("Plate");
    o.transform().setPosition({x, 0, 0});
    o.addComponent<engine::MeshRenderer>(engine::MeshShape::box({1, 0.2f, 1}), engine::Material::ofColor({grey, grey, grey, 1}, 0));
  };
  plate(-0.6f, 1.0f);
  plate(0.6f, 0.8f);
  engine::GameObject& cam = engine::GameObject::create("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 4, 0});
  cam.transform().lookAt({0, 0, 0.001f});
  cam.addComponent<engine::Camera>().fieldOfViewDegrees = 40;
  setQuality(0);
  steps(1);
  const engine::RgbaImage img = frame();
  // The camera looks down with +z up the frame; world +x is to the right of the frame there.
  const int white = brightness(pixel(img, img.width / 2 - img.height / 8, img.height / 2));
  const int grey = brightness(pixel(img, img.width / 2 + img.height / 8, img.height / 2));
  EXPECT_GT(std::max(white, grey), 600);
  EXPECT_GT(white - grey, 20) << "white " << white << " grey " << grey;
  EXPECT_LT(std::max(white, grey), 765) << "nothing clips to pure white";
}

// A ground with grain varies in shade across it, in broad patches; the same ground without
// grain is one flat colour.
class GroundGrain : public SmallWindowTest {};

TEST_F(GroundGrain, GrainyGroundVariesAndFlatGroundDoesNot) {
  engine::GameObject& env = engine::GameObject::create("Day");
  env.addComponent<engine::SceneLighting>().fog = false;
  engine::GameObject& sun = engine::GameObject::create("Sun");
  sun.transform().setLocalEulerAngles({90, 0, 0});
  sun.addComponent<engine::Light>().setIntensity(1.0f);
  engine::Material m = engine::Material::ofColor({0.4f, 0.5f, 0.3f, 1}, 0);
  engine::MeshRenderer& ground = engine::GameObject::create("Ground").addComponent<engine::MeshRenderer>(engine::MeshShape::plane(200, 200), m);
  engine::GameObject& cam = engine::GameObject::create("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 60, 0});
  cam.transform().lookAt({0, 0, 0.001f});
  cam.addComponent<engine::Camera>().fieldOfViewDegrees = 60;
  setQuality(0);
  auto spread = [&] {
    steps(1);
    const engine::RgbaImage img = frame();
    int lo = 765, hi = 0;
    for (int y = img.height / 8; y < img.height * 7 / 8; y += 4)
      for (int x = img.width / 8; x < img.width * 7 / 8; x += 4) {
        lo = std::min(lo, brightness(pixel(img, x, y)));
        hi = std::max(hi, brightness(pixel(img, x, y)));
      }
    return hi - lo;
  };
  EXPECT_LE(spread(), 3) << "a flat colour";
  m.grain = 1;
  ground.setMaterial(m);
  EXPECT_GE(spread(), 25) << "patches of lighter and darker ground";
}

// The kept layers show what a frame drawn whole shows: a vehicle turning on a still stage
// redraws only its part of the scene (its long shadow with it), a still HUD comes from its
// layer where it stacks up, a changed readout is redrawn into it where it changed, and a UI
// or camera that changes all over shows at once.
class KeptLayers : public SmallWindowTest {};

TEST_F(KeptLayers, ShowWhatAFrameDrawnWholeShowsWhileAVehicleTurnsAndTheHudChanges) {
  engine::GameObject::create("Day").addComponent<engine::SceneLighting>().fog = false;
  engine::GameObject& sun = engine::GameObject::create("Sun");
  sun.transform().setLocalEulerAngles({35, 60, 0});  // low enough for a long shadow
  sun.addComponent<engine::Light>();
  engine::GameObject::create("Floor").addComponent<engine::MeshRenderer>(
      engine::MeshShape{engine::MeshKind::Plane, {40, 0, 40}, 0}, engine::Material::ofColor({0.7f, 0.7f, 0.7f, 1}, 0));
  engine::GameObject& turning = engine::GameObject::create("Turning");
  engine::GameObject& body = engine::GameObject::create("Body", &turning);
  body.transform().setLocalPosition({0, 0.6f, 0});
  body.addComponent<engine::MeshRenderer>(engine::MeshShape::box({1.6f, 1, 3}), engine::Material::ofColor({0.8f, 0.2f, 0.2f, 1}));
  engine::GameObject& mast = engine::GameObject::create("Mast", &turning);  // its shadow reaches far past it
  mast.transform().setLocalPosition({1.2f, 1.6f, 1});
  mast.addComponent<engine::MeshRenderer>(engine::MeshShape::box({0.25f, 3, 0.25f}), engine::Material::ofColor({0.2f, 0.3f, 0.8f, 1}));
  engine::GameObject& cam = engine::GameObject::create("Camera");
  cam.setTag("MainCamera");
  cam.transform().setPosition({0, 9, -14});
  cam.transform().lookAt({0, 0, 0});
  cam.addComponent<engine::Camera>();
  // A menu's stack of UI (a dimmed screen, a card over it) under the demo HUD: the UI draws
  // its pixels more than once over, and a layer pays.
  engine::GameObject& dialog = engine::GameObject::create("Dialog");
  dialog.addComponent<engine::RectTransform>();
  dialog.addComponent<engine::Canvas>();
  engine::GameObject& dim = engine::GameObject::create("Dim", &dialog);
  dim.addComponent<engine::RectTransform>().stretch();
  dim.addComponent<engine::Image>().setColor({0.02f, 0.03f, 0.05f, 0.4f});
  engine::GameObject& card = engine::GameObject::create("Card", &dialog);
  card.addComponent<engine::RectTransform>().stretch(80);
  card.addComponent<engine::Image>().setColor({0.12f, 0.16f, 0.26f, 0.85f});
  engine::GameObject& hud = engine::buildDemoHud(*eng);
  engine::Text* text = hud.getComponentInChildren<engine::Text>();
  ASSERT_NE(text, nullptr);
  setQuality(2);
  renderer->setDynamicResolution(engine::DynamicResolution::Off);
  renderer->setSkipIdenticalFrames(false);

  // The frame as the layers give it (the screenshot of an unchanged frame takes them too) and
  // drawn whole with the layers off: pixels apart by more than rounding.
  auto differing = [&] {
    const engine::RgbaImage kept = frame();
    renderer->setLayerCache(false);
    const engine::RgbaImage whole = frame();
    renderer->setLayerCache(true);
    int n = 0;
    for (size_t i = 0; i < kept.pixels.size(); ++i) n += std::abs(kept.pixels[i] - whole.pixels[i]) > 6;
    return n;
  };
  auto turn = [&](float degrees) {
    turning.transform().setLocalEulerAngles({0, turning.transform().localEulerAngles().y + degrees, 0});
  };
  using engine::LayerUse;
  steps(3);
  EXPECT_EQ(renderer->stats().sceneLayer, LayerUse::Kept) << "a still scene comes from its layer";
  EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Kept) << "so does a still HUD";
  EXPECT_EQ(differing(), 0);

  for (int i = 0; i < 4; ++i) {
    turn(25);
    steps(1);
    turn(25);
    steps(1);
    ASSERT_EQ(renderer->stats().sceneLayer, LayerUse::Part) << "turn " << i << ": only where the vehicle moved";
    EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Kept);
    EXPECT_EQ(differing(), 0) << "turn " << i << ": the turned vehicle and its shadow, nothing left where they were";
  }

  // A readout that changes (shorter: what it showed must go too) is redrawn into the layer
  // where it changed.
  const std::string was = text->text();
  text->setText("7");
  steps(1);
  EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Part);
  EXPECT_EQ(differing(), 0);
  text->setText(was + " 改");
  steps(1);
  EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Part);
  EXPECT_EQ(differing(), 0);
  // A button that moves (the same triangles elsewhere): where it was is cleared too.
  engine::GameObject* button = engine::world::find("PauseButton");
  ASSERT_NE(button, nullptr);
  auto* place = button->getComponent<engine::RectTransform>();
  place->setAnchoredPosition(place->anchoredPosition() + engine::Vec2(-400, 250));
  steps(1);
  EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Part);
  EXPECT_EQ(differing(), 0) << "the moved button";
  // A change all over (the dialog fades) is drawn straight into the frame, and is kept once it
  // holds still.
  for (engine::Image* image : dialog.getComponentsInChildren<engine::Image>()) {
    auto c = image->color();
    c.a *= 0.7f;
    image->setColor(c);
  }
  steps(1);
  EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Drawn);
  EXPECT_EQ(differing(), 0);
  steps(1);
  EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Kept);
  EXPECT_EQ(differing(), 0) << "the faded dialog";

  // The HUD alone (a few small widgets) costs less drawn straight than laid over from a layer.
  dialog.setActive(false);
  steps(2);
  EXPECT_EQ(renderer->stats().uiLayer, LayerUse::Drawn);
  EXPECT_EQ(differing(), 0);

  cam.transform().setPosition({0.5f, 9, -14});
  steps(1);
  EXPECT_EQ(renderer->stats().sceneLayer, LayerUse::Drawn) << "a moved camera draws the scene whole";
  EXPECT_EQ(differing(), 0);
}
