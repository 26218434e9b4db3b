// Rigid bodies, colliders, triggers, contacts and rays, driven through whole engine frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "support/engine_fixture.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"

using namespace engine;

namespace {

// Records every contact callback it hears, and can act on the first one.
class Probe : public Behaviour {
  SPOTON_COMPONENT(Probe, Behaviour)

 public:
  // Tag and name are copied as strings, so a test can still check them after the other object has
  // been deactivated or destroyed. For trigger hits the collision member is left default-made and
  // carries no contact data.
  struct Hit {
    std::string otherTag;      // collision.gameObject().tag(), or the trigger collider's object tag
    std::string colliderName;  // name of the other collider's object
    Collision collision;
  };
  std::vector<Hit> triggers, collisions;
  // Set by a test before the contact happens, and it stays set, so it applies to later contacts
  // too. The two own-object actions answer triggers and collisions alike; MakeOtherKinematic
  // answers collisions only.
  enum class Act { None, DestroyOwnObject, DeactivateOwnObject, MakeOtherKinematic } act = Act::None;

  void onTriggerEnter(Collider& other) override {
    // The hit is recorded before react() runs, because react() may destroy or deactivate the
    // object this probe sits on.
    triggers.push_back({other.gameObject().tag(), other.gameObject().name(), {}});
    react();
  }
  void onCollisionEnter(const Collision& c) override {
    // The tag and the name can come from different objects. For a compound body, gameObject() is
    // the object with the Rigidbody, while collider().gameObject() is the part that touched.
    collisions.push_back({c.gameObject().tag(), c.collider().gameObject().name(), c});
    // rigidbody() is null when the other side is a static collider, so it has to be checked before
    // use.
    if (act == Act::MakeOtherKinematic && c.rigidbody()) c.rigidbody()->setKinematic(true);
    react();
  }

 private:
  void react() {
    if (act == Act::DestroyOwnObject) destroy(gameObject());
    if (act == Act::DeactivateOwnObject) gameObject().setActive(false);
  }
};
// Required by the component macro in the class; the body is empty because the probe's fields are
// plain test records.
void Probe::reflect(Reflector<Probe>&) {}

class PhysicsTest : public testing_support::EngineTest {
 protected:
  // Fetched anew on each call, since several tests replace the engine halfway through and a kept
  // reference would belong to the old one.
  PhysicsWorld& world() { return world::system<PhysicsWorld>(); }

  // Builds a static box: without a Rigidbody on it or on a parent it does not move by itself. The
  // position is in world space even when a parent is given, so a child at {0, 3, 1} under a car at
  // {0, 3, 0} sits 1 m in front of it.
  GameObject& box(const std::string& name, Vec3 position, Vec3 size = Vec3(1), const std::string& tag = "Untagged",
                  GameObject* parent = nullptr) {
    GameObject& o = GameObject::create(name, parent);
    o.setTag(tag);
    o.transform().setPosition(position);
    o.addComponent<BoxCollider>().setSize(size);
    return o;
  }
  // A static slab whose top face is at y = 0.
  GameObject& ground(const std::string& tag = "Ground") { return box("Ground", {0, -0.5f, 0}, {100, 1, 100}, tag); }
  // Returns the Rigidbody, not the object. Note that tag comes before size here, the reverse of
  // box().
  Rigidbody& dynamicBox(const std::string& name, Vec3 position, const std::string& tag = "Untagged",
                        Vec3 size = Vec3(1)) {
    return box(name, position, size, tag).addComponent<Rigidbody>();
  }
  static Probe& probe(GameObject& o) { return o.addComponent<Probe>(); }
  // Turns game time into 20 ms frames, so 0.5 s is 25 steps. Rounding matters: a float quotient
  // slightly below a whole number would lose a step if it were truncated.
  void seconds(float s) { steps(static_cast<int>(std::lround(s / 0.02f))); }
};

// ---- bodies falling and resting -----------------------------------------------------------

TEST_F(PhysicsTest, BoxFallsUnderGravityAndRestsOnTheGroundAtItsHeight) {
  // restY is the height of the object's origin, not of the box's bottom face: half the scaled
  // height minus the scaled centre offset. The scaled cube gives 1 * 2 / 2 = 1; the box with its
  // centre at 0.5 gives 0.5 - 0.5 = 0, as its origin lies in its bottom face.
  struct Case {
    const char* what;
    Vec3 size, scale, center;
    float restY;  // object height once at rest
  };
  const Case cases[] = {
      {"unit cube", Vec3(1), Vec3(1), Vec3(0), 0.5f},
      {"tall box", {1, 2, 1}, Vec3(1), Vec3(0), 1.0f},
      {"scaled cube", Vec3(1), Vec3(2), Vec3(0), 1.0f},
      {"offset centre", Vec3(1), Vec3(1), {0, 0.5f, 0}, 0.0f},
      {"thin plate", {1, 0.02f, 1}, Vec3(1), Vec3(0), 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh engine, so the ground and box of the case before cannot touch the new
    // ones. References taken from the old engine must not be used after this.
    eng.reset();
    eng.renew();
    ground();
    GameObject& o = GameObject::create("Box");
    o.transform().setPosition({0, 5, 0});
    o.transform().setLocalScale(c.scale);
    auto& col = o.addComponent<BoxCollider>();
    col.setSize(c.size);
    col.setCenter(c.center);
    auto& rb = o.addComponent<Rigidbody>();

    // The expected height is 5 - 1.23 = 3.77 m. Even the boxes that reach 1 m below their origin
    // are still in the air then, so no contact disturbs the check. The tolerances leave room for
    // motion being integrated in steps.
    seconds(0.5f);  // free fall: 5 - g t² / 2
    EXPECT_NEAR(o.transform().position().y, 5 - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 0.25f);

    seconds(4);
    EXPECT_NEAR(o.transform().position().y, c.restY, 0.02f);
    EXPECT_NEAR(o.transform().position().x, 0, 0.01f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
    // Height and speed alone would also pass for a body that keeps jittering slightly; sleeping
    // shows that the solver has truly settled.
    EXPECT_TRUE(rb.isSleeping());
  }
}

TEST_F(PhysicsTest, NothingMovesAtTimeScaleZeroAndStepsFollowScaledTime) {
  ground();
  auto& rb = dynamicBox("Box", {0, 5, 0});
  Time::setTimeScale(0);
  steps(50);
  EXPECT_EQ(world().stepCount(), 0u);
  EXPECT_FLOAT_EQ(rb.transform().position().y, 5);

  Time::setTimeScale(0.5f);
  steps(50);  // one second of real time, half a second of game time
  // 50 frames of 0.02 s at half scale are 0.5 s of game time, or 25 physics steps of 0.02 s.
  EXPECT_EQ(world().stepCount(), 25u);
  EXPECT_LT(rb.transform().position().y, 4.0f);

  Time::setTimeScale(1);
  steps(50);
  // The counter runs on across changes of scale: 25 steps from before plus 50 at full speed.
  EXPECT_EQ(world().stepCount(), 75u);
}

TEST_F(PhysicsTest, RigidbodySettingsShapeTheMotion) {
  auto& floating = dynamicBox("NoGravity", {0, 5, 0});
  floating.setUseGravity(false);
  auto& pushed = dynamicBox("Pushed", {10, 5, 0});
  pushed.setUseGravity(false);
  pushed.setMass(2);
  auto& dragged = dynamicBox("Dragged", {20, 5, 0});
  dragged.setUseGravity(false);
  dragged.setDrag(1);
  dragged.setVelocity({10, 0, 0});

  pushed.addForce({4, 0, 0}, ForceMode::Impulse);  // 4 N·s on 2 kg: 2 m/s
  seconds(1);
  EXPECT_FLOAT_EQ(floating.transform().position().y, 5);
  EXPECT_NEAR(pushed.velocity().x, 2, 1e-4f);
  // Starting at x = 10, 2 m/s for one second ends at 12.
  EXPECT_NEAR(pushed.transform().position().x, 12, 0.05f);
  // Divided by (1 + 0.02) fifty times: 10 / 1.02^50 = 3.715
  EXPECT_NEAR(dragged.velocity().x, 10 / std::pow(1.02f, 50.0f), 0.05f);

  // VelocityChange ignores mass: the 2 kg body gains the full 2 m/s, where an Impulse of the same
  // size would give it 1 m/s.
  pushed.addForce({0, 0, 2}, ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(pushed.velocity().z, 2, 1e-4f);
  pushed.addForce({0, 0, 2}, ForceMode::Force);  // 2 N on 2 kg for one 20 ms step
  steps(1);
  EXPECT_NEAR(pushed.velocity().z, 2.02f, 1e-4f);
}

// ---- sync both ways ---------------------------------------------------------------------------

TEST_F(PhysicsTest, GameCodeMovingAnObjectMovesItsBody) {
  // The wall is 1 m thick and centred on z = 10, so its near face is at 9.5, the distance the ray
  // reports.
  GameObject& wall = box("Wall", {0, 0, 10}, {4, 4, 1});
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 50, &hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

  // No step runs between the move and the next ray, so the query itself has to see the new
  // transform and not wait for a frame.
  wall.transform().setPosition({0, 0, 20});  // a static collider follows its transform
  ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 50, &hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
  EXPECT_EQ(hit.gameObject(), &wall);

  // A dynamic body teleports and keeps its velocity.
  auto& rb = dynamicBox("Box", {5, 5, 0});
  rb.setUseGravity(false);
  rb.setVelocity({1, 0, 0});
  steps(10);
  rb.transform().setPosition({-5, 5, 0});
  steps(1);
  // One step at 1 m/s adds 0.02 m to the new position. An offset larger than that would mean the
  // old place still had an effect.
  EXPECT_NEAR(rb.transform().position().x, -5 + 0.02f, 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-4f);
}

// ---- triggers ---------------------------------------------------------------------------------

TEST_F(PhysicsTest, TriggerEnteredByABodyFiresOnceOnBothSidesWithTheTags) {
  // The volume spans x from 4 to 6. At 5 m/s for 2 s the car goes from 0 to 10, so it enters,
  // crosses and leaves completely before the first check.
  GameObject& spot = box("ParkingSpot", {5, 0, 0}, {2, 2, 2}, "Finish");
  spot.getComponent<BoxCollider>()->setTrigger(true);
  Probe& spotProbe = probe(spot);
  auto& car = dynamicBox("Car", {0, 0, 0}, "Player");
  car.setUseGravity(false);
  car.setVelocity({5, 0, 0});
  Probe& carProbe = probe(car.gameObject());

  seconds(2);  // through the volume and out the other side: no push back
  EXPECT_GT(car.transform().position().x, 9);
  EXPECT_NEAR(car.velocity().x, 5, 1e-4f);
  ASSERT_EQ(spotProbe.triggers.size(), 1u);
  EXPECT_EQ(spotProbe.triggers[0].otherTag, "Player");
  ASSERT_EQ(carProbe.triggers.size(), 1u);
  EXPECT_EQ(carProbe.triggers[0].otherTag, "Finish");
  EXPECT_TRUE(spotProbe.collisions.empty());
  EXPECT_TRUE(carProbe.collisions.empty());

  // The car is outside the volume again, so the pair has ended and coming back counts as a new
  // entry on both sides.
  car.setVelocity({-5, 0, 0});  // back through it: a new entry
  seconds(2);
  EXPECT_EQ(spotProbe.triggers.size(), 2u);
  EXPECT_EQ(carProbe.triggers.size(), 2u);
}

TEST_F(PhysicsTest, ABodyStayingInsideATriggerDoesNotFireAgain) {
  GameObject& zone = box("Zone", {0, 1, 0}, {4, 2, 4});
  zone.getComponent<BoxCollider>()->setTrigger(true);
  Probe& zoneProbe = probe(zone);
  // The slab's top face also touches the bottom of the zone, but a static collider and a trigger
  // without a body do not report to each other, so the one expected hit belongs to the box.
  ground();
  dynamicBox("Box", {0, 1, 0}, "Player");  // rests inside the volume
  seconds(4);
  EXPECT_EQ(zoneProbe.triggers.size(), 1u);
}

TEST_F(PhysicsTest, ATriggerRidingOnABodyMovesWithItAndSensesWhatItPasses) {
  for (bool onChild : {false, true}) {
    SCOPED_TRACE(onChild ? "sensor on a child object" : "sensor beside the body's box");
    eng.reset();
    eng.renew();
    // The pillar's near face is at z = 0.7 and the car's side at 0.5, so the solid boxes pass
    // without contact. The 3 m sensor reaches out to 1.5 and does overlap the pillar.
    Probe& pillarProbe = probe(box("Pillar", {5, 0, 1.2f}, Vec3(1), "Pillar"));  // 0.2 m beside the path
    auto& car = dynamicBox("Car", {0, 0, 0}, "Player");
    car.setUseGravity(false);
    car.setVelocity({3, 0, 0});
    GameObject& holder = onChild ? GameObject::create("Sensor", &car.gameObject()) : car.gameObject();
    auto& sensor = holder.addComponent<BoxCollider>();
    sensor.setSize(Vec3(3));
    sensor.setTrigger(true);
    Probe& carProbe = probe(car.gameObject());

    seconds(3);
    EXPECT_NEAR(car.transform().position().x, 9, 0.01f);
    EXPECT_NEAR(car.velocity().x, 3, 1e-4f);  // the sensor never pushes
    ASSERT_EQ(pillarProbe.triggers.size(), 1u);
    // The other side hears the tag of the object that holds the sensor, not that of the body: the
    // untagged child in one case, the car itself in the other.
    EXPECT_EQ(pillarProbe.triggers[0].otherTag, onChild ? "Untagged" : "Player");
    // The car's probe hears the entry in both cases, so an event of a child's collider is passed
    // on to the body's object as well.
    ASSERT_EQ(carProbe.triggers.size(), 1u);
    EXPECT_EQ(carProbe.triggers[0].otherTag, "Pillar");
    EXPECT_TRUE(pillarProbe.collisions.empty());
    EXPECT_EQ(sensor.attachedRigidbody(), &car);
    EXPECT_EQ(&sensor.bodyObject(), &car.gameObject());
  }
}

// Which pairs of overlapping colliders report, as the engine the game mirrors has it.
TEST_F(PhysicsTest, PairsReportByTheKindsOfTheirBodies) {
  enum Kind { Static, Trigger, Dynamic, Kinematic, TriggerOnKinematic };
  struct Case {
    Kind a, b;
    int triggers, collisions;  // per side
  };
  // The table comes down to two rules. Two solids report only if at least one is dynamic. A pair
  // with a trigger reports if either side has a Rigidbody, and a kinematic one is enough, which is
  // why TriggerOnKinematic senses a Static while a bare Trigger does not.
  const Case cases[] = {
      {Static, Dynamic, 0, 1},   {Static, Kinematic, 0, 0},   {Kinematic, Dynamic, 0, 1},
      {Kinematic, Kinematic, 0, 0}, {Dynamic, Dynamic, 0, 1}, {Trigger, Static, 0, 0},
      {Trigger, Dynamic, 1, 0},  {Trigger, Kinematic, 1, 0},  {Trigger, Trigger, 0, 0},
      {TriggerOnKinematic, Static, 1, 0}, {TriggerOnKinematic, Trigger, 1, 0},
  };
  auto make = [&](Kind k, const char* name, Vec3 at) -> GameObject& {
    GameObject& o = box(name, at);
    if (k == Trigger || k == TriggerOnKinematic) o.getComponent<BoxCollider>()->setTrigger(true);
    if (k == Dynamic || k == Kinematic || k == TriggerOnKinematic) {
      auto& rb = o.addComponent<Rigidbody>();
      rb.setUseGravity(false);
      // Of the kinds that get a body, only Dynamic stays non-kinematic.
      rb.setKinematic(k != Dynamic);
    }
    return o;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kinds " << c.a << " and " << c.b);
    eng.reset();
    eng.renew();
    Probe& pa = probe(make(c.a, "A", {0, 0, 0}));
    // Half a metre apart, the two unit cubes overlap from the first step, so nothing has to move
    // for the pair to be found.
    Probe& pb = probe(make(c.b, "B", {0.5f, 0, 0}));
    // Several steps, so that a pair reporting on every step would show up as more than one hit.
    steps(3);
    EXPECT_EQ(pa.triggers.size(), static_cast<size_t>(c.triggers));
    EXPECT_EQ(pb.triggers.size(), static_cast<size_t>(c.triggers));
    EXPECT_EQ(pa.collisions.size(), static_cast<size_t>(c.collisions));
    EXPECT_EQ(pb.collisions.size(), static_cast<size_t>(c.collisions));
  }
}

// ---- collisions -------------------------------------------------------------------------------

TEST_F(PhysicsTest, CollisionEnterReachesBothSidesOncePerContactStart) {
  GameObject& g = ground();
  Probe& groundProbe = probe(g);
  auto& rb = dynamicBox("Car", {0, 2.5f, 0}, "Player");  // bottom face 2 m up
  Probe& carProbe = probe(rb.gameObject());

  seconds(3);  // lands, settles, sleeps
  ASSERT_EQ(groundProbe.collisions.size(), 1u);
  ASSERT_EQ(carProbe.collisions.size(), 1u);
  const Collision& onCar = carProbe.collisions[0].collision;
  const Collision& onGround = groundProbe.collisions[0].collision;
  EXPECT_EQ(groundProbe.collisions[0].otherTag, "Player");
  EXPECT_EQ(carProbe.collisions[0].otherTag, "Ground");
  // Each side is told about the other one: the ground gets the car's body, and the car gets null
  // because the ground has none.
  EXPECT_EQ(onGround.rigidbody(), &rb);
  EXPECT_EQ(onCar.rigidbody(), nullptr);
  // Dropped 2 m: about sqrt(2 g h) = 6.26 m/s
  EXPECT_NEAR(onCar.impactSpeed(), 6.26f, 0.4f);
  // The relative velocity is the other side's minus the receiver's own: 0 - (-6.26) is upwards for
  // the car, and the ground sees the opposite sign.
  EXPECT_GT(onCar.relativeVelocity.y, 0);  // the ground comes up at the car
  EXPECT_LT(onGround.relativeVelocity.y, 0);
  // The normal points towards the receiver, so it is up for the car and down for the ground.
  EXPECT_GT(onCar.contactNormal.y, 0.99f);
  EXPECT_LT(onGround.contactNormal.y, -0.99f);
  EXPECT_NEAR(onCar.contactPoint.y, 0, 0.05f);

  rb.transform().setPosition({0, 1.5f, 0});  // lifted: separates, lands again
  seconds(2);
  EXPECT_EQ(groundProbe.collisions.size(), 2u);
  EXPECT_EQ(carProbe.collisions.size(), 2u);
}

TEST_F(PhysicsTest, ObjectsLeaveTheWorldWhileInactiveOrDisabledAndReportAgainOnReturn) {
  Probe& groundProbe = probe(ground());
  auto& rb = dynamicBox("Box", {0, 0.5f, 0});
  steps(5);
  // The ground counts too: a static collider without a Rigidbody also has a body in the physics
  // world.
  EXPECT_EQ(world().bodyCount(), 2u);
  EXPECT_EQ(groundProbe.collisions.size(), 1u);

  rb.gameObject().setActive(false);
  steps(5);
  EXPECT_EQ(world().bodyCount(), 1u);
  // The ray ends at y = 0.5. It would hit the box's top at y = 1 if the box were still there, and
  // it stops short of the ground, so a hit could not come from anything else.
  EXPECT_FALSE(world().raycast({0, 10, 0}, {0, -1, 0}, 9.5f));
  rb.gameObject().setActive(true);
  steps(5);
  // Coming back at the same place is a new contact start, although the box never moved away.
  EXPECT_EQ(groundProbe.collisions.size(), 2u);

  // The Rigidbody stays but has no shape left to touch anything, so it falls without another
  // report.
  rb.getComponent<BoxCollider>()->setEnabled(false);  // the body falls through the ground
  seconds(1);
  EXPECT_LT(rb.transform().position().y, -2);
  EXPECT_EQ(groundProbe.collisions.size(), 2u);
}

TEST_F(PhysicsTest, DestroyingAnObjectMidContactRemovesItsBodyCleanly) {
  GameObject& g = ground();
  auto& resting = dynamicBox("Resting", {0, 0.5f, 0});
  seconds(3);
  ASSERT_TRUE(resting.isSleeping());

  // The ground goes while the box sleeps on it: the box wakes and falls.
  destroy(g);
  steps(1);
  EXPECT_EQ(world().bodyCount(), 1u);
  seconds(1);
  EXPECT_LT(resting.transform().position().y, -1);

  // A body destroying itself from its own collision callback: the other side still hears the
  // contact in the same step, and nothing reports afterwards.
  GameObject& floor = ground();
  // The first box has by now fallen about 5 m, far below this slab's underside at y = -1, so
  // contacts counted here come from the doomed box alone.
  Probe& floorProbe = probe(floor);
  auto& doomed = dynamicBox("Doomed", {5, 1, 0});
  Probe& doomedProbe = probe(doomed.gameObject());
  doomedProbe.act = Probe::Act::DestroyOwnObject;
  // A handle turns empty when its object goes. The references doomed and doomedProbe must not be
  // used after the steps below.
  Handle<GameObject> doomedRef(&doomed.gameObject());
  seconds(2);
  EXPECT_FALSE(doomedRef);
  EXPECT_EQ(floorProbe.collisions.size(), 1u);
  // The ray stops 0.1 m above the floor, so a hit would mean the destroyed box had left its body
  // behind.
  EXPECT_FALSE(world().raycast({5, 10, 0}, {0, -1, 0}, 9.9f));
}

TEST_F(PhysicsTest, ACallbackCanDeactivateItsObjectWithoutAReportLater) {
  Probe& groundProbe = probe(ground());
  auto& rb = dynamicBox("Box", {0, 1, 0});
  probe(rb.gameObject()).act = Probe::Act::DeactivateOwnObject;
  // The bottom face is 0.5 m up and lands after about 0.32 s; the rest of the second gives a stale
  // contact time to report if there were one.
  seconds(1);
  EXPECT_FALSE(rb.gameObject().activeSelf());
  EXPECT_EQ(groundProbe.collisions.size(), 1u);
  EXPECT_EQ(world().bodyCount(), 1u);
}

TEST_F(PhysicsTest, LoadingAnotherSceneTakesItsBodiesAwayButKeepsPersistentOnes) {
  // The builder runs when the scene is loaded, not here. It uses the fixture's helpers through
  // this, so the fixture must outlive its last load.
  world::scenes().registerScene(0, "Yard", [this](Engine&) {
    ground();
    box("Wall", {0, 0, 10});
  });
  world::scenes().registerScene(1, "Street", [this](Engine&) { box("Pillar", {0, 0, 5}); });
  world::scenes().loadSceneNow(0);
  // Has to be marked before the next load, which removes the objects of the scene being left.
  keepAcrossLoads(box("Keeper", {0, 0, -10}));
  EXPECT_EQ(world().bodyCount(), 3u);

  world::scenes().loadSceneNow(1);
  // Ground and Wall are gone; Pillar and the kept box remain.
  EXPECT_EQ(world().bodyCount(), 2u);
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, 1}, 50, &hit));
  EXPECT_EQ(hit.gameObject()->name(), "Pillar");
  ASSERT_TRUE(world().raycast({0, 0, 0}, {0, 0, -1}, 50, &hit));
  EXPECT_EQ(hit.gameObject()->name(), "Keeper");
  // Runs frames after the switch, so that anything still referring to a removed body would be used
  // here.
  steps(5);
}

// ---- kinematic switching and run-time bodies --------------------------------------------

TEST_F(PhysicsTest, MakingABodyKinematicAtRunTimeFreezesItAndItThenFollowsItsTransform) {
  ground();
  auto& rb = dynamicBox("Car", {0, 10, 0});
  seconds(0.5f);
  rb.setKinematic(true);
  // Checked without a step in between: switching to kinematic clears the velocity at once.
  EXPECT_EQ(rb.velocity(), Vec3(0));
  const float frozenY = rb.transform().position().y;
  seconds(1);
  EXPECT_FLOAT_EQ(rb.transform().position().y, frozenY);

  // Moved by game code, it pushes a dynamic box out of its way.
  auto& crate = dynamicBox("Crate", {3, 0.5f, 0});
  seconds(1);
  // Placed on the ground beside the crate, with 2 m between their facing sides, so the push starts
  // from a clear gap.
  rb.transform().setPosition({0, 0.5f, 0});
  for (int i = 0; i < 50; ++i) {
    // Small moves with a step after each let the solver see a body travelling at 0.06 / 0.02 = 3
    // m/s. One 3 m jump would drop it into the crate's place instead of pushing.
    rb.transform().translate({0.06f, 0, 0});  // 3 m/s
    steps(1);
  }
  EXPECT_NEAR(rb.transform().position().x, 3, 1e-4f);
  // The car ends at x = 3 with its front face at 3.5, so the crate's centre has to be near 4 or
  // beyond; 3.9 allows slight overlap.
  EXPECT_GT(crate.transform().position().x, 3.9f);

  rb.setKinematic(false);  // and back: it falls again
  rb.transform().setPosition({-10, 5, 0});
  seconds(0.5f);
  EXPECT_LT(rb.transform().position().y, 4.0f);
  EXPECT_LT(rb.velocity().y, -3);
}

TEST_F(PhysicsTest, CollisionCallbackMakingTheOtherBodyKinematicFreezesItInPlace) {
  GameObject& obstacle = box("Obstacle", {5, 0, 0}, Vec3(1), "Obstacle");
  probe(obstacle).act = Probe::Act::MakeOtherKinematic;
  auto& car = dynamicBox("Car", {0, 0, 0}, "Player");
  car.setUseGravity(false);
  car.setVelocity({4, 0, 0});
  Probe& carProbe = probe(car.gameObject());
  seconds(2);
  EXPECT_TRUE(car.isKinematic());
  // The obstacle's near face is at 4.5 and the car is half a metre deep from its centre, so
  // contact comes at x = 4 after about one second. The remaining second would reveal any bounce or
  // drift.
  EXPECT_NEAR(car.transform().position().x, 4, 0.1f);  // stopped against the obstacle
  EXPECT_EQ(car.velocity(), Vec3(0));
  // The car's own side still gets its report, although the obstacle's callback changes the car's
  // body in response to the same contact.
  ASSERT_EQ(carProbe.collisions.size(), 1u);
  EXPECT_EQ(carProbe.collisions[0].otherTag, "Obstacle");
}

TEST_F(PhysicsTest, AddingARigidbodyAtRunTimeMakesStaticCollidersDynamicAndRemovingItMakesThemStatic) {
  Probe& groundProbe = probe(ground());
  GameObject& stone = box("Stone", {0, 3, 0}, Vec3(1), "stone");
  seconds(1);
  EXPECT_FLOAT_EQ(stone.transform().position().y, 3);  // static: hangs in the air
  EXPECT_TRUE(groundProbe.collisions.empty());

  auto& rb = stone.addComponent<Rigidbody>();
  // The collider knows its new body at once, before any step has run.
  EXPECT_EQ(stone.getComponent<BoxCollider>()->attachedRigidbody(), &rb);
  seconds(2);
  EXPECT_NEAR(stone.transform().position().y, 0.5f, 0.02f);
  ASSERT_EQ(groundProbe.collisions.size(), 1u);
  EXPECT_EQ(groundProbe.collisions[0].otherTag, "stone");

  // Only the component is destroyed; the object and its collider stay. The step after it lets the
  // change reach the physics world before the stone is moved.
  destroy(rb);
  steps(1);
  stone.transform().setPosition({0, 3, 0});
  seconds(1);
  EXPECT_FLOAT_EQ(stone.transform().position().y, 3);  // static again
  EXPECT_EQ(world().bodyCount(), 2u);
}

// ---- compound bodies --------------------------------------------------------------------------

TEST_F(PhysicsTest, ChildCollidersFormOneCompoundBodyReportingToChildAndBodyObjects) {
  Probe& groundProbe = probe(ground());
  GameObject& car = GameObject::create("Car");
  car.setTag("Player");
  car.transform().setPosition({0, 3, 0});
  // Both parts exist before the Rigidbody is added to their parent, and adding it joins them into
  // one body.
  GameObject& front = box("Front", {0, 3, 1}, Vec3(1), "Untagged", &car);
  GameObject& rear = box("Rear", {0, 3, -1}, Vec3(1), "Untagged", &car);
  auto& rb = car.addComponent<Rigidbody>();
  Probe& carProbe = probe(car);
  Probe& frontProbe = probe(front);
  EXPECT_EQ(world().bodyCount(), 2u);  // the ground, and the car with both parts

  seconds(3);
  EXPECT_NEAR(car.transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(front.transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(math::angleBetween(car.transform().up(), math::kUp), 0.5f);  // landed level
  // One pair per part: the ground and the body's object hear both, a part hears its own.
  ASSERT_EQ(groundProbe.collisions.size(), 2u);
  EXPECT_EQ(groundProbe.collisions[0].otherTag, "Player");
  EXPECT_EQ(groundProbe.collisions[0].collision.rigidbody(), &rb);
  EXPECT_EQ(carProbe.collisions.size(), 2u);
  EXPECT_EQ(frontProbe.collisions.size(), 1u);

  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 10, -1}, {0, -1, 0}, 20, &hit));
  // The hit names the part whose collider was struck, while rigidbody() gives the body on the
  // parent.
  EXPECT_EQ(hit.gameObject(), &rear);
  EXPECT_EQ(hit.rigidbody(), &rb);
  EXPECT_NEAR(hit.point.y, 1, 0.02f);

  // A part leaving makes the body smaller, and its centre of mass moves to the part that is
  // left, so the body stays upright on it.
  EXPECT_NEAR(rb.centerOfMass().z, 0, 1e-4f);
  front.setActive(false);
  seconds(2);
  // In the car's own space the equal cubes at z = 1 and z = -1 balance at 0; with the front gone,
  // the centre lies in the rear cube at -1. Had it stayed at 0, on the edge of the support, the
  // car could tip over.
  EXPECT_NEAR(rb.centerOfMass().z, -1, 1e-4f);
  ASSERT_TRUE(world().raycast({0, 10, 1}, {0, -1, 0}, 20, &hit));
  EXPECT_EQ(hit.gameObject()->name(), "Ground");
  EXPECT_NEAR(car.transform().position().y, 0.5f, 0.02f);
  EXPECT_LT(math::angleBetween(car.transform().up(), math::kUp), 0.5f);
}

TEST_F(PhysicsTest, CentreOfMassMovesTheTurningPoint) {
  auto& rb = dynamicBox("Plank", {0, 5, 0}, "Untagged", {4, 0.2f, 1});
  rb.setUseGravity(false);
  // Angular drag would slow the spin, and the turn would end short of a quarter.
  rb.setAngularDrag(0);
  rb.setCenterOfMass({1, 0, 0});
  rb.setAngularVelocity({0, 1, 0});
  // At 1 rad/s a quarter turn takes 1.5708 s, which rounds to 79 steps or 1.58 s. The extra 0.009
  // rad moves the origin by about 1 cm, within the tolerance of 5 cm.
  seconds(1.5707963f);  // a quarter turn about the point 1 m along x
  // The origin swings around (1, 5, 0): from 1 m to its -x side, to 1 m along +z of it.
  Vec3 p = rb.transform().position();
  EXPECT_NEAR(p.x, 1, 0.05f);
  EXPECT_NEAR(p.z, 1, 0.05f);
}

// ---- rays --------------------------------------------------------------------------------------

TEST_F(PhysicsTest, RaycastFindsTheNearestSolidAndLooksThroughTriggersUnlessAsked) {
  GameObject& g = ground();
  GameObject& zone = box("Zone", {0, 1, 0}, {4, 2, 4});
  zone.getComponent<BoxCollider>()->setTrigger(true);
  RaycastHit hit;

  // The direction has length 2 on purpose: the distance still comes out as 10 m, so it is measured
  // in metres and not in multiples of the direction.
  ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -2, 0}, 50, &hit));
  EXPECT_EQ(hit.collider(), g.getComponent<BoxCollider>());
  EXPECT_NEAR(hit.distance, 10, 1e-3f);
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_EQ(hit.rigidbody(), nullptr);

  // Asked to include triggers, the ray stops at the zone's top face at y = 2, 8 m down. The ray
  // before it went through the same zone.
  ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 50, &hit, QueryTriggers::Collide));
  EXPECT_EQ(hit.gameObject(), &zone);
  EXPECT_NEAR(hit.distance, 8, 1e-3f);

  EXPECT_FALSE(world().raycast({0, 10, 0}, {0, -1, 0}, 9.9f, &hit));  // too short
  EXPECT_FALSE(world().raycast({0, 10, 0}, {0, 1, 0}, 50, &hit));    // away from everything
  EXPECT_FALSE(world().raycast({0, 10, 0}, {0, 0, 0}, 50, &hit));    // no direction
  // An infinite length is accepted as a ray without a limit.
  EXPECT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, INFINITY, &hit));
}

}  // namespace
