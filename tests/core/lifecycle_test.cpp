// The order of life-cycle calls, deferred destruction and weak handles.
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world_create.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Set by the fixture for the length of one test and null otherwise. It is global because the
// probes are made by addComponent, which is given no list to hand them.
std::vector<std::string>* gEvents = nullptr;

// Writes every callback it receives into the shared event list as "name:hook".
class Probe : public Behaviour {
  SPOTON_COMPONENT(Probe, Behaviour)
 public:
  void onCreate() override { log("create"); }
  void onEnable() override { log("enable"); }
  void onStart() override { log("start"); }
  // The counter works apart from the event list, so a test can check how many updates ran without
  // reading the list.
  void onUpdate() override { log("update"); ++updates; }
  void onLateUpdate() override { log("late"); }
  void onDisable() override { log("disable"); }
  void onDestroy() override { log("destroy"); }
  void Ping() { log("ping"); }
  void SetCount(int n) { count = n; }
  void SetLabel(std::string s) { label = std::move(s); }
  int updates = 0;
  int count = 0;
  std::string label;

 private:
  void log(const char* hook) {
    // Entries carry the object's name, not the component's, so two probes on one object could not
    // be told apart. With no list set, the hook is dropped.
    if (gEvents) gEvents->push_back(gameObject().name() + ":" + hook);
  }
};

// The strings given here are what sendMessage and queueMessage look up and what fieldsJson uses as
// keys, so they must match the literals in the tests. A method left out here cannot be reached by
// message.
void Probe::reflect(Reflector<Probe>& r) {
  r.field("updates", &Probe::updates).field("count", &Probe::count).field("label", &Probe::label);
  r.handler("Ping", &Probe::Ping).handler("SetCount", &Probe::SetCount).handler("SetLabel", &Probe::SetLabel);
}

class LifecycleTest : public EngineTest {
 protected:
  // The member list is already constructed when this body runs. The destructor body runs before
  // the list and the base fixture go, so a hook called during their teardown finds null and not a
  // dead vector.
  LifecycleTest() { gEvents = &events; }
  ~LifecycleTest() override { gEvents = nullptr; }
  // Hands over the events and leaves the list empty, so each expectation covers just what happened
  // since the previous call.
  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

using V = std::vector<std::string>;

}  // namespace

TEST_F(LifecycleTest, AddingToAnActiveObjectCreatesAndEnablesAtOnceThenStartsBeforeFirstUpdate) {
  GameObject& a = eng->createObject("a");
  a.addComponent<Probe>();
  // No frame has run yet: both hooks are called inside addComponent. Start waits for the first
  // step and is absent from the second.
  EXPECT_EQ(take(), (V{"a:create", "a:enable"}));
  eng->step(0.02f);
  EXPECT_EQ(take(), (V{"a:start", "a:update", "a:late"}));
  eng->step(0.02f);
  EXPECT_EQ(take(), (V{"a:update", "a:late"}));
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationAndDeactivationDisables) {
  GameObject& parent = eng->createObject("p");
  GameObject& child = eng->createObject("c", &parent);
  // The parent must be off before the probe is added, otherwise create and enable would fire at
  // once. The child's own flag stays on throughout.
  parent.setActive(false);
  child.addComponent<Probe>();
  eng->step(0.02f);
  EXPECT_TRUE(take().empty());
  parent.setActive(true);
  EXPECT_EQ(take(), (V{"c:create", "c:enable"}));
  eng->step(0.02f);
  // Drops the start, update and late entries of the first active frame, so the next check sees the
  // disable alone.
  take();
  parent.setActive(false);
  EXPECT_EQ(take(), (V{"c:disable"}));
  eng->step(0.02f);
  EXPECT_TRUE(take().empty()) << "no updates while inactive";
}

TEST_F(LifecycleTest, BuildScopeDefersCreationUntilTheTreeIsComplete) {
  {
    // Hooks are held until the scope's closing brace, which is why the list is read once inside
    // and once after. Object b was active when its probe was added, yet its state at the end of
    // the scope decides.
    Engine::BuildScope scope(*eng);
    GameObject& a = eng->createObject("a");
    a.addComponent<Probe>();
    GameObject& b = eng->createObject("b");
    b.addComponent<Probe>();
    b.setActive(false);
    EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(take(), (V{"a:create", "a:enable"})) << "b was deactivated during the build";
}

TEST_F(LifecycleTest, DestroyIsDeferredToFrameEndAndHandlesThenReadEmpty) {
  GameObject& a = eng->createObject("a");
  GameObject& kid = eng->createObject("kid", &a);
  Probe& p = a.addComponent<Probe>();
  kid.addComponent<Probe>();
  // The handles are taken while the objects live. After the step the plain references a, kid and p
  // refer to destroyed objects, and just the handles may be asked.
  Handle<GameObject> ha(&a);
  Handle<Probe> hp(&p);
  Handle<GameObject> hk(&kid);
  take();
  eng->destroy(a);
  EXPECT_TRUE(ha) << "still there until the frame ends";
  eng->step(0.02f);
  auto ev = take();
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hp);
  EXPECT_FALSE(hk);
  // Reading through an empty handle throws instead of touching freed memory.
  EXPECT_THROW((void)hp->updates, std::logic_error);
  // The checks look for each entry anywhere in the list, so the order in which parent and child
  // are destroyed is left open. The disable must come exactly once.
  EXPECT_NE(std::find(ev.begin(), ev.end(), "a:destroy"), ev.end());
  EXPECT_NE(std::find(ev.begin(), ev.end(), "kid:destroy"), ev.end());
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "a:disable"), 1);
  EXPECT_EQ(eng->liveObjectCount(), 0u);
}

namespace {
class Thrower : public Behaviour {
  SPOTON_COMPONENT(Thrower, Behaviour)
 public:
  void onUpdate() override { throw std::runtime_error("boom"); }
};
// The component macro declares reflect, so a type with nothing to publish still needs this empty
// definition.
void Thrower::reflect(Reflector<Thrower>&) {}
}  // namespace

TEST_F(LifecycleTest, ExceptionsInHooksAreLoggedAndTheFrameGoesOn) {
  eng->createObject("bad").addComponent<Thrower>();
  Probe& ok = eng->createObject("good").addComponent<Probe>();
  // The thrower fails in both frames. Two updates on the good object show that neither exception
  // cost it a frame.
  steps(2);
  EXPECT_EQ(ok.updates, 2);
  EXPECT_TRUE(logged("boom"));
}

TEST_F(LifecycleTest, MessagesReachHandlersWithTypedArgumentsAndQueuedOnesArriveNextFrame) {
  GameObject& a = eng->createObject("Receiver");
  Probe& p = a.addComponent<Probe>();
  // An accepted message gives 1, and an unknown name or a wrong argument type gives 0. Delivery is
  // immediate: the count is 7 with no step between.
  EXPECT_EQ(a.sendMessage("SetCount", 7), 1);
  EXPECT_EQ(p.count, 7);
  EXPECT_EQ(a.sendMessage("SetLabel", std::string("hi")), 1);
  EXPECT_EQ(p.label, "hi");
  EXPECT_EQ(a.sendMessage("Missing"), 0);
  EXPECT_EQ(a.sendMessage("SetCount", std::string("x")), 0) << "wrong argument type is refused";
  EXPECT_EQ(a.sendMessage("Ping", 3), 1) << "a handler without argument accepts one";

  eng->queueMessage("Receiver", "SetCount", 9);
  EXPECT_EQ(p.count, 7);
  eng->step(0.02f);
  EXPECT_EQ(p.count, 9);
  // A queued message has no caller left to tell, so an unknown receiver shows up as a log line
  // when the queue is delivered.
  eng->queueMessage("Nobody", "Ping");
  eng->step(0.02f);
  EXPECT_TRUE(logged("no active object named \"Nobody\""));

  EXPECT_EQ(a.sendMessage("SetCount", 4.0f), 1) << "a whole float converts";
  EXPECT_EQ(p.count, 4);
  // 4.5 has a fraction, and the others lie outside the int range, which ends near 2.147e9. They
  // have to be refused before the cast, as converting such a float to int is undefined in C++.
  for (float f : {4.5f, 3e9f, -3e9f, 1e30f, std::numeric_limits<float>::infinity()})
    EXPECT_EQ(a.sendMessage("SetCount", f), 0) << f << " is not an int";
  EXPECT_EQ(p.count, 4);
}

TEST_F(LifecycleTest, ReflectionListsFieldsIncludingTheBaseClass) {
  Probe& p = eng->createObject("a").addComponent<Probe>();
  p.count = 3;
  Json f = p.typeInfo().fieldsJson(p);
  EXPECT_EQ(f["count"], 3);
  // Probe::reflect does not list "enabled", so its presence shows that the base class's fields are
  // included.
  EXPECT_EQ(f["enabled"], true);
  EXPECT_EQ(TypeRegistry::instance().find("Probe"), &Probe::staticType());
}

TEST_F(LifecycleTest, LookupsByTypeTagNameAndPathRespectActiveFlags) {
  GameObject& root = eng->createObject("Canvas");
  GameObject& panel = eng->createObject("Panel", &root);
  GameObject& button = eng->createObject("Button", &panel);
  button.setTag("Player");
  button.addComponent<Probe>();
  EXPECT_EQ(eng->find("Canvas/Panel/Button"), &button);
  EXPECT_EQ(eng->findWithTag("Player"), &button);
  EXPECT_EQ(eng->findObjectsOfType<Probe>().size(), 1u);
  // Turns off the parent and leaves the button's own flag alone, so the lookups below must judge
  // the whole chain. The true argument includes inactive objects.
  panel.setActive(false);
  EXPECT_EQ(eng->find("Canvas/Panel/Button"), nullptr);
  EXPECT_EQ(eng->findByName("Button", false), nullptr);
  EXPECT_EQ(eng->findByName("Button", true), &button);
  EXPECT_EQ(eng->findObjectOfType<Probe>(), nullptr);
  EXPECT_NE(eng->findObjectOfType<Probe>(true), nullptr);
  EXPECT_EQ(button.path(), "Canvas/Panel/Button");
}

TEST_F(LifecycleTest, TemplatesAreHeldInMemoryAndInstantiatedFresh) {
  // The builder returns the root it made. The probe sits on a child, so the hooks must reach below
  // the root of an instance.
  eng->registerTemplate("Toast", [](Engine& e) -> GameObject& {
    GameObject& r = e.createObject("Toast");
    e.createObject("Body", &r).addComponent<Probe>();
    return r;
  });
  GameObject* proto = eng->loadTemplate("Toast");
  ASSERT_NE(proto, nullptr);
  EXPECT_TRUE(take().empty()) << "no life-cycle on the prototype";
  GameObject* a = eng->instantiate("Toast");
  GameObject* b = eng->instantiate("Toast");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  // Each instantiate call has run create and enable before it returns, so the two pairs follow
  // each other and do not mix.
  EXPECT_EQ(take(), (V{"Body:create", "Body:enable", "Body:create", "Body:enable"}));
  auto all = eng->allObjectsInMemory();
  EXPECT_NE(std::find(all.begin(), all.end(), proto), all.end());
  auto scene = eng->allSceneObjects(true);
  EXPECT_EQ(std::find(scene.begin(), scene.end(), proto), scene.end());
  EXPECT_EQ(eng->instantiate("Nope"), nullptr);
  EXPECT_TRUE(logged("no object template named \"Nope\""));
}

TEST_F(LifecycleTest, ABehaviourDestroyedBeforeItsFirstFrameNeverStarts) {
  GameObject& parent = eng->createObject("p");
  eng->createObject("kid", &parent).addComponent<Probe>();
  take();
  // Comes before any step, while the kid's start is still pending. The kid goes with its parent
  // and gets its destroy once, without a start.
  eng->destroy(parent);
  eng->step(0.02f);
  auto ev = take();
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "kid:start"), 0);
  EXPECT_EQ(std::count(ev.begin(), ev.end(), "kid:destroy"), 1);
}

namespace {
// Counts the fixed steps the engine runs.
struct StepCounter : engine::EngineSystem {
  explicit StepCounter(engine::Engine&) {}
  void fixedStep(float) override { ++steps; }
  int steps = 0;
};
}  // namespace

// A step limit holds the physics on an exact step whatever a frame's length; the time that
// passed meanwhile is not owed to it once the limit is lifted.
TEST_F(LifecycleTest, AFixedStepLimitHoldsThePhysicsOnAnExactStep) {
  StepCounter& counter = eng->system<StepCounter>();
  // The limit is set through a static call and not on this engine, so it is lifted again below
  // with -1.
  engine::Time::limitFixedSteps(7);
  for (int i = 0; i < 4; ++i) eng->step(0.1);  // five steps a frame without the limit
  // Four frames would make 20 steps. The first uses 5 of the 7, the second the last 2, and the
  // other two frames none.
  EXPECT_EQ(counter.steps, 7);
  EXPECT_EQ(eng->time().fixedStepsAllowed, 0);
  EXPECT_NEAR(eng->time().timeSeconds, 0.4, 1e-6) << "the scaled clock goes on";
  engine::Time::limitFixedSteps(-1);
  eng->step(0.02);
  // The 13 steps held back are dropped: 7 plus the one step of this 0.02 s frame makes 8.
  EXPECT_EQ(counter.steps, 8) << "one frame's step, not the held time's";
}
