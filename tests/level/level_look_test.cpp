// What the levels look like: the vehicle models fit their data and take their paint, the lamps
// follow the driver, the six scenes each have their own look, and the grounds dressing stays
// off the roads, bays and starts.
#include <set>

#include "level/PaintMaterial.h"
#include "level/level_fixture.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/point_light.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_content.h"
#include "scenes/level_look.h"
#include "scenes/lot_props.h"
#include "scenes/vehicle_models.h"

using namespace level_test;
using LotRect = lot_props::Rect;

namespace {

// The largest emission among a group of lamp meshes.
float glow(const std::vector<Handle<MeshRenderer>>& lamps) {
  // Starts at zero, so an empty group, or one whose handles are all gone, reads as dark. Blue is
  // left out: only red and green count.
  float g = 0;
  for (const auto& h : lamps)
    if (h) g = std::max({g, h->material().emission.r, h->material().emission.g});
  return g;
}

}  // namespace

// Each library vehicle is built on a bare object without loading a level, so a failure here points
// at the model or its data and not at the scene.
TEST_F(LevelTest, EveryVehicleModelFitsItsDataAndTakesItsPaint) {
  std::set<vehicle_models::Style> styles;
  for (int i = 0; i < VehicleLibrary::count(); ++i) {
    const VehicleSpec data = VehicleLibrary::vehicleSpec(i);
    SCOPED_TRACE(data.name);
    styles.insert(vehicle_models::styleFor(data));
    GameObject& v = engine::GameObject::create("Model" + std::to_string(i));
    PaintMaterial& paint = PaintMaterial::named("TestPaint_" + data.name, {0.2f, 0.4f, 0.9f, 1});
    const vehicle_models::BuiltVehicle built = vehicle_models::build(*eng, v, data, &paint, {});
    ASSERT_EQ(built.wheels.size(), data.wheels.size());
    for (const auto* group : {&built.lamps.head, &built.lamps.tail, &built.lamps.reverse, &built.lamps.indicatorLeft,
                              &built.lamps.indicatorRight})
      EXPECT_FALSE(group->empty());

    // Every part lies within the collision box, give or take mirrors and bumpers.
    const Vec3 lo = data.bodyCentreM - data.bodySizeM * 0.5f - Vec3(0.45f, 0.7f, 0.45f);
    // The slack is uneven: 0.7 m below the box but 0.45 m above and to the sides. A body 2 m wide
    // centred on x = 0 may have parts from -1.45 to 1.45.
    const Vec3 hi = data.bodyCentreM + data.bodySizeM * 0.5f + Vec3(0.45f, 0.45f, 0.45f);
    int outside = 0, parts = 0;
    for (MeshRenderer* r : v.getComponentsInChildren<MeshRenderer>(true)) {
      // The w of 1 makes the matrix move the offset as a point. World positions can be held
      // against the vehicle's own data because the model is never moved or turned. Only this one
      // point of a part is judged, not its full extent.
      const Vec3 c = Vec3(r->transform().localToWorld() * Vec4(r->offset(), 1));
      ++parts;
      if (glm::any(glm::lessThan(c, lo)) || glm::any(glm::greaterThan(c, hi))) ++outside;
    }
    EXPECT_GT(parts, 30) << "a recognisable model has its details";
    EXPECT_EQ(outside, 0);

    // Recolouring the paint recolours the body and nothing else.
    paint.setColor({0.9f, 0.1f, 0.1f, 1});
    // The new red differs from the blue the model was built with, so a body part that had merely
    // copied its colour at build time would be counted under other.
    int red = 0, other = 0;
    for (MeshRenderer* r : v.getComponentsInChildren<MeshRenderer>(true))
      (r->color() == Color{0.9f, 0.1f, 0.1f, 1} ? red : other)++;
    EXPECT_GT(red, 4);
    // Integer division: with 9 painted parts, red / 2 is 4 and at least 5 others are needed.
    EXPECT_GT(other, red / 2) << "glass, trim and lamps keep their own colours";
  }
  // The set drops duplicates, so two vehicles sharing a style leave it smaller than the library.
  EXPECT_EQ(styles.size(), static_cast<size_t>(VehicleLibrary::count())) << "each vehicle has a model of its own";
}

TEST_F(LevelTest, ABakedCarHasALighterFarBuildInTheSameBox) {
  for (int i = 0; i < VehicleLibrary::count(); ++i) {
    const VehicleSpec data = VehicleLibrary::vehicleSpec(i);
    SCOPED_TRACE(data.name);
    const int id = vehicle_models::bakedModel(*eng, data);
    ASSERT_GT(id, 0);
    const CustomMeshFarVersion far = customMeshFarVersion(id);
    ASSERT_GT(far.id, 0);
    EXPECT_GE(far.fromMetres, 15.0f) << "close enough to tell the builds apart";
    const MeshData& nearMesh = *customMesh(id);
    const MeshData& farMesh = *customMesh(far.id);
    // Multiplying across avoids a rounded division: with 3000 indices in the near mesh, the far
    // one must have fewer than 2000.
    EXPECT_LT(farMesh.indices.size() * 3, nearMesh.indices.size() * 2) << "at most two thirds of the triangles";
    // Both ends of each axis must agree within 5 cm, so the outline does not jump when one build
    // takes over from the other.
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(farMesh.boundsMin[a], nearMesh.boundsMin[a], 0.05f) << "axis " << a;
      EXPECT_NEAR(farMesh.boundsMax[a], nearMesh.boundsMax[a], 0.05f) << "axis " << a;
    }
  }
}

// The steps form one continuous drive: each leaves the speed, gear and held input that the next
// starts from, so their order matters.
TEST_F(LevelTest, LampsFollowTheDriver) {
  choose(1, 0, 0);
  load(1);
  VehicleLights* lights = vehicle().gameObject().getComponent<VehicleLights>();
  ASSERT_NE(lights, nullptr);
  EXPECT_FALSE(lights->headlights) << "no headlamps in daylight";
  startDriving();
  ASSERT_TRUE(until([&] { return vehicle().canControl; }, 20));

  drive(1);
  ASSERT_TRUE(until([&] { return vehicle().speedKmh() > 15; }, 10));
  EXPECT_FALSE(lights->braking());
  EXPECT_EQ(glow(lights->lamps.tail), 0);
  drive(0, 1);
  // Three frames, 0.06 s, give the lights time to react to the new pedals while the vehicle is
  // still rolling.
  frames(3);
  EXPECT_TRUE(lights->braking());
  EXPECT_GT(glow(lights->lamps.tail), 0.5f) << "brake lamps light";
  EXPECT_EQ(glow(lights->lamps.reverse), 0);

  // Stopped, in reverse: the white lamps.
  ASSERT_TRUE(until([&] { return vehicle().speedKmh() < 0.5f; }, 10));
  // The flag is static and not tied to this vehicle, so it is set on the class and put back before
  // the indicator steps.
  VehicleController::reverseGear = true;
  drive(0.6f);
  ASSERT_TRUE(until([&] { return lights->reversing(); }, 5));
  EXPECT_GT(glow(lights->lamps.reverse), 0.5f);
  VehicleController::reverseGear = false;

  // Full lock at a crawl: the indicator of that side blinks, the other stays dark.
  drive(0, 1, 1);
  ASSERT_TRUE(until([&] { return vehicle().speedKmh() < 3; }, 10));
  // Both conditions must hold in the same frame: in the dark half of a blink the glow would read 0
  // although the indicator is working.
  ASSERT_TRUE(until([&] { return lights->indicating() == 1 && lights->blinkOn(); }, 3));
  EXPECT_GT(glow(lights->lamps.indicatorRight), 0.5f);
  EXPECT_EQ(glow(lights->lamps.indicatorLeft), 0);
  // The player's own signal wins over the automatic one.
  lights->Signal(-1);
  ASSERT_TRUE(until([&] { return lights->blinkOn(); }, 2));
  frames(1);
  // The wheel is still held hard right, which gave 1 above, so -1 can only come from the signal.
  EXPECT_EQ(lights->indicating(), -1);
}

TEST_F(LevelTest, TheNightSceneDrivesWithHeadlightsAndLitLamps) {
  choose(1, 0, 2);
  load(3);
  VehicleLights* lights = vehicle().gameObject().getComponent<VehicleLights>();
  ASSERT_NE(lights, nullptr);
  frames(2);
  EXPECT_TRUE(lights->headlights);
  EXPECT_GT(glow(lights->lamps.head), 1.0f);
  int beams = 0, lamps = 0;
  // Lights are sorted by the name of their object alone: "Headlight" counts as a beam, anything
  // else as a lamp. Renaming that object would move the beams into the other count.
  for (PointLight* l : engine::world::findObjectsOfType<PointLight>(true)) (l->gameObject().name() == "Headlight" ? beams : lamps)++;
  EXPECT_GE(beams, 2);
  EXPECT_GT(lamps, 4) << "street lamps shine at night";
}

TEST(LevelLook, SixScenesSixLooksAndTheWeatherButtonsLeadToDaySnowAndNight) {
  std::set<std::string> names;
  std::set<std::tuple<int, int, int>> skies, grounds;
  // Colours are compared in steps of 0.02 per channel, so near-equal shades count as the same:
  // 0.50 and 0.51 both become 25. A new theme has to differ by more than a touch to pass.
  auto key = [](engine::Color c) { return std::make_tuple(int(c.r * 50), int(c.g * 50), int(c.b * 50)); };
  for (int scene = 1; scene <= 6; ++scene) {
    const level_look::Theme t = level_look::themeFor(scene);
    names.insert(t.name);
    skies.insert(key(t.skyHorizon));
    grounds.insert(key(t.ground));
    // The enum's values are tied to the scene numbers, so reordering Look breaks this.
    EXPECT_EQ(static_cast<int>(t.look), scene);
    EXPECT_LT(t.fogStartMetres, t.fogEndMetres);
  }
  EXPECT_EQ(names.size(), 6u);
  EXPECT_EQ(skies.size(), 6u);
  EXPECT_EQ(grounds.size(), 6u);
  // The free-driving weather buttons load scenes 1, 3 and 2.
  EXPECT_EQ(level_look::themeFor(1).look, level_look::Look::CityDay);
  EXPECT_TRUE(level_look::themeFor(3).headlights);
  EXPECT_TRUE(level_look::themeFor(2).snow);
  for (int scene : {1, 2, 5, 6}) EXPECT_FALSE(level_look::themeFor(scene).headlights) << scene;
}

TEST(LotProps, RectanglesTurnWithTheirHeading) {
  const LotRect r{{10, 20}, 90, {2, 6}};  // 6 m long, lying along world +x
  EXPECT_NEAR(r.toWorld({0, 3}).x, 13, 1e-4f);
  EXPECT_NEAR(r.toWorld({0, 3}).y, 20, 1e-4f);
  // A point off both axes with unequal coordinates, so a swapped axis or a wrong sign in either
  // direction of the conversion shows up.
  const Vec2 back = r.toLocal(r.toWorld({0.7f, -2.2f}));
  EXPECT_NEAR(back.x, 0.7f, 1e-4f);
  EXPECT_NEAR(back.y, -2.2f, 1e-4f);
  // Turned by 90 degrees, the rectangle covers x 7 to 13 and y 19 to 21, so this point is just
  // inside one corner. The next, at y = 22, is 1 m out and is only reached with the 1.1 m margin.
  EXPECT_TRUE(r.contains({12.9f, 20.9f}));
  EXPECT_FALSE(r.contains({10, 22}));
  EXPECT_TRUE(r.contains({10, 22}, 1.1f));
  struct Case {
    LotRect other;
    float margin;
    bool overlaps;
  };
  // The rectangle ends at x = 13. A 2 m square centred on 13.5 starts at 12.5 and overlaps; one on
  // 15 starts at 14, a 1 m gap that the 1.1 m margin closes. The turned square's lowest corner is
  // at about 22.3, clear of 21. The last lies wholly inside, where no edges cross.
  for (const Case& c : {Case{{{13.5f, 20}, 0, {2, 2}}, 0, true}, Case{{{15, 20}, 0, {2, 2}}, 0, false},
                        Case{{{15, 20}, 0, {2, 2}}, 1.1f, true}, Case{{{10, 23}, 45, {1, 1}}, 0, false},
                        Case{{{10, 20}, 30, {0.5f, 0.5f}}, 0, true}}) {
    EXPECT_EQ(r.overlaps(c.other, c.margin), c.overlaps) << c.other.centre.x << "," << c.other.centre.y;
    // The answer must not depend on which rectangle asks.
    EXPECT_EQ(c.other.overlaps(r, c.margin), c.overlaps);
  }
}

TEST_F(LevelTest, GroundsDressingKeepsOffRoadsBaysAndStarts) {
  lot_props::Grounds g;
  g.roads = {LotRect{{0, 100}, 0, {12, 250}}, LotRect{{0, 60}, 0, {60, 10}}};
  g.keepClear = {LotRect{{10, 120}, 90, {4, 7}}, LotRect{{-12, 30}, -90, {4, 7}}};
  const level_look::Theme theme = level_look::themeFor(1);
  GameObject& parent = engine::GameObject::create("Scenery");
  const int parked = lot_props::dressGrounds(*eng, parent, g, theme);
  EXPECT_GT(parked, 10) << "the roadsides get lots of parked cars";
  int trees = 0, cars = 0;
  for (GameObject* o : engine::world::allSceneObjects(true)) {
    if (o->name() != "Tree" && o->name() != "LotCar") continue;
    const Vec3 p = o->transform().position();
    (o->name() == "Tree" ? trees : cars)++;
    // The object's origin is tested with half a metre to spare, not its whole outline.
    for (const LotRect& r : g.roads) EXPECT_FALSE(r.contains({p.x, p.z}, 0.5f)) << o->path() << " on a road";
    for (const LotRect& r : g.keepClear) EXPECT_FALSE(r.contains({p.x, p.z}, 0.5f)) << o->path() << " in a kept-clear place";
    if (o->name() == "LotCar") {
      EXPECT_NE(o->getComponent<BoxCollider>(), nullptr) << "parked cars are solid";
    }
  }
  // The tally has to be taken before the second dressing below, which adds more objects with the
  // same names.
  EXPECT_EQ(cars, parked);
  EXPECT_GT(trees, 20);
  // The same grounds, the same dressing.
  GameObject& again = engine::GameObject::create("Again");
  // Only the number of parked cars is compared, so a layout that moved but kept its count would
  // still pass.
  EXPECT_EQ(lot_props::dressGrounds(*eng, again, g, theme), parked);
}
