// Scene loading by build index, in the background, and what survives a load.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "support/engine_fixture.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Registers small scenes, loads them directly, by name or in the background, and checks which
// objects exist before and after the switch. Each scene is a build function that creates its own
// root object, so finding a root by name tells which scene is up. Marker counts creations in a
// static, and the fixture records the loaded notifications as index plus name. A requested load
// needs a step to take effect, so the tests step the engine before looking at the result.
class Marker : public Behaviour {
  SPOTON_COMPONENT(Marker, Behaviour)
 public:
  void onCreate() override { ++created; }
  static int created;
};
int Marker::created = 0;
void Marker::reflect(Reflector<Marker>&) {}

class SceneTest : public EngineTest {
 protected:
  SceneTest() {
    // The counter is static and outlives a test's engine, so it is cleared for each test.
    Marker::created = 0;
    auto& sm = eng->scenes();
    sm.registerScene(0, "Menu", [](Engine& e) { e.createObject("MenuRoot").addComponent<Marker>(); });
    sm.registerScene(1, "Level1", [](Engine& e) { e.createObject("LevelRoot").addComponent<Marker>(); });
    sm.addLoadedListener([this](int index, const std::string& name) { loaded.push_back(std::to_string(index) + name); });
  }
  std::vector<std::string> loaded;
};

}  // namespace

TEST_F(SceneTest, StartRunsHooksFirstThenLoadsTheFirstScene) {
  bool hookSawNoScene = false;
  // The hook looks at the engine while start is running; -1 is the active index before a scene has
  // been loaded.
  eng->addStartupHook([&] { hookSawNoScene = eng->roots().empty() && eng->scenes().activeBuildIndex() == -1; });
  eng->start(0);
  EXPECT_TRUE(hookSawNoScene);
  EXPECT_EQ(eng->scenes().activeBuildIndex(), 0);
  EXPECT_NE(eng->find("MenuRoot"), nullptr);
  EXPECT_EQ(loaded, (std::vector<std::string>{"0Menu"}));
}

TEST_F(SceneTest, LoadTakesEffectAtFrameEndAndKeepsPersistentObjects) {
  eng->start(0);
  GameObject& keeper = eng->createObject("Keeper");
  eng->keepAcrossLoads(keeper);
  ASSERT_TRUE(eng->scenes().loadScene(1));
  EXPECT_NE(eng->find("MenuRoot"), nullptr) << "nothing changes before the frame ends";
  eng->step(0.02f);
  EXPECT_EQ(eng->find("MenuRoot"), nullptr);
  EXPECT_NE(eng->find("LevelRoot"), nullptr);
  EXPECT_NE(eng->find("Keeper"), nullptr);
  EXPECT_EQ(eng->scenes().activeName(), "Level1");
  EXPECT_TRUE(eng->scenes().loadScene("Menu"));
  eng->step(0.02f);
  EXPECT_EQ(eng->scenes().activeBuildIndex(), 0);
  // An index that was not registered is refused at the call itself, with a false return and a log
  // line.
  EXPECT_FALSE(eng->scenes().loadScene(42));
  EXPECT_TRUE(logged("scene 42 is not in the scene list"));
}

TEST_F(SceneTest, BackgroundLoadReportsProgressOverFramesThenSwitches) {
  eng->start(0);
  auto op = eng->scenes().loadSceneAsync(1);
  std::vector<float> progress;
  // The limit of 20 frames turns a load that never finishes into a failed assertion instead of a
  // hang.
  while (!op->done && progress.size() < 20) {
    eng->step(0.02f);
    progress.push_back(op->progress);
  }
  ASSERT_TRUE(op->done);
  EXPECT_EQ(progress.back(), 1.0f);
  EXPECT_GE(progress.size(), 2u);
  EXPECT_LT(progress.front(), 1.0f);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(eng->scenes().activeBuildIndex(), 1);
  // One Marker comes from the menu and one from the level, so a scene built twice by the
  // background load would show here.
  EXPECT_EQ(Marker::created, 2);
}

namespace {
class Keeper : public Behaviour {
  SPOTON_COMPONENT(Keeper, Behaviour)
 public:
  static Handle<Keeper> Instance;
  // The first copy takes the static slot; a later copy finds it held and removes itself. This test
  // makes no keepAcrossLoads call, so claiming the slot is also what carries the first copy over a
  // load.
  void onCreate() override { claimSingleInstance(Instance, *this); }
};
Handle<Keeper> Keeper::Instance;
void Keeper::reflect(Reflector<Keeper>&) {}
}  // namespace

TEST_F(SceneTest, ASingleInstanceSurvivesLoadsAndALaterCopyRemovesItself) {
  eng->scenes().registerScene(2, "WithKeeper", [](Engine& e) { e.createObject("Keeper").addComponent<Keeper>(); });
  eng->start(2);
  Keeper* first = Keeper::Instance.get();
  ASSERT_NE(first, nullptr);
  eng->scenes().loadScene(2);  // the new scene brings another Keeper
  eng->step(0.02f);
  // The first step performs the load at its end, which creates the second copy; another frame lets
  // that copy's removal finish before counting.
  eng->step(0.02f);
  EXPECT_EQ(Keeper::Instance.get(), first);
  int keepers = 0;
  for (GameObject* o : eng->allSceneObjects(true)) keepers += o->getComponent<Keeper>() != nullptr;
  EXPECT_EQ(keepers, 1);
}
