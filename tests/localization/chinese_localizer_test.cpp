// The applier that rewrites the UI texts in memory: start-up, scene loads, the real-time
// period, what it leaves alone, and that it stays single.
#include <gtest/gtest.h>

#include "localization/ChineseLocalization.h"
#include "localization/ChineseLocalizer.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world_create.h"
#include "platform/text/font_lookup.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "support/engine_fixture.h"

// Runs a single pass at a chosen moment, so a test can count passes without waiting for the
// applier's period.
struct ChineseLocalizerProbe {
  static void pass(ChineseLocalizer& c) { c.ApplyLocalization(); }
};

namespace {

// Makes an object holding one UI text. Without a parent it stands at the top of the scene. The
// world owns the text, so the returned reference must not be used after its scene is gone.
engine::Text& addText(engine::Engine& e, const char* name, const char* text, engine::GameObject* parent = nullptr) {
  auto& t = engine::world::createObject(e, name, parent).addComponent<engine::Text>();
  t.setText(text);
  return t;
}

}  // namespace

// Sets up a known font and registers two scenes and a template before the engine starts.
// Registering stores just the builders; the objects appear when a scene is loaded or the template
// is used.
class ChineseLocalizerTest : public testing_support::EngineTest {
 protected:
  ChineseLocalizerTest() {
    fonts = std::make_shared<engine::FakeFontLookup>();
    fonts->install("SimHei", "/fonts/simhei.ttf");
    // The lookup is shared by the whole process. The cache is cleared after the fake is in place,
    // or a font found earlier would be returned without asking the fake.
    engine::FontLookup::setCurrent(fonts);
    ChineseLocalization::ResetFontCache();
    engine::world::scenes().registerScene(0, "Menu", [](engine::Engine& e) {
      // The texts cover an exact table row, a numbered pattern under an inactive parent, a text
      // already in Chinese, and "settings", which misses the table because its case differs.
      addText(e, "Title", "GAME MODES");
      auto& panel = engine::world::createObject(e, "Panel");
      addText(e, "Stage", "STAGE: 7", &panel);
      panel.setActive(false);  // inactive texts are translated too
      addText(e, "Chinese", "开始");
      addText(e, "Loose", "settings");
      engine::world::createObject(e, "Sign").addComponent<engine::TextMesh>().setText("START");  // not a UI text
    });
    engine::world::scenes().registerScene(1, "Level", [](engine::Engine& e) {
      addText(e, "Home", "HOME");
    });
    engine::world::registerTemplate("Toast", [](engine::Engine& e) -> engine::GameObject& {
      auto& root = engine::world::createObject(e, "Toast");
      addText(e, "Label", "BACK", &root);
      return root;
    });
  }
  ~ChineseLocalizerTest() override {
    // Undoes the shared state in the same order, so later tests neither ask this fake nor get its
    // cached font.
    engine::FontLookup::setCurrent(nullptr);
    ChineseLocalization::ResetFontCache();
  }
  // Passing true includes inactive objects, without which "Stage" under the switched-off panel
  // would not be found. A missing name would be a null dereference, so the scene that holds it
  // must be loaded.
  engine::Text& text(const char* name) { return *engine::world::findByName(name, true)->getComponent<engine::Text>(); }
  void start() {
    // Installing has to come before the engine starts, because the applier is created by a
    // start-up hook.
    installChineseLocalization(*eng);
    eng.start(0);
  }
  std::shared_ptr<engine::FakeFontLookup> fonts;
};

TEST_F(ChineseLocalizerTest, StartsBeforeTheFirstSceneAndTranslatesItOnLoad) {
  bool appliedBeforeScene = false;
  installChineseLocalization(*eng);
  // The check has to run inside a hook: once start returns, both the applier and the title exist
  // and their order can no longer be seen. This hook is added after the applier's own, so it finds
  // the applier already there.
  engine::world::addStartupHook([&] {
    appliedBeforeScene = ChineseLocalizer::Instance() && !engine::world::findByName("Title", true);
  });
  eng.start(0);
  ASSERT_NE(ChineseLocalizer::Instance(), nullptr);
  EXPECT_TRUE(appliedBeforeScene) << "the applier exists before the first scene's objects";
  EXPECT_EQ(ChineseLocalizer::Instance()->gameObject().name(), "ChineseLocalizer");
  // Living in the persistent scene is what lets the applier outlast scene changes.
  EXPECT_EQ(ChineseLocalizer::Instance()->gameObject().scene(), engine::kPersistentScene);
  EXPECT_EQ(ChineseLocalizer::Instance()->chineseFont()->family, "SimHei");
  EXPECT_EQ(text("Title").text(), "游戏模式");
  EXPECT_EQ(text("Stage").text(), "关卡 - 7");
  EXPECT_EQ(text("Chinese").text(), "开始");
  EXPECT_EQ(text("Loose").text(), "settings");
  EXPECT_EQ(engine::world::findByName("Sign", true)->getComponent<engine::TextMesh>()->text(), "START");
  // The template in memory is left alone; a copy made from it is a scene text like any other.
  EXPECT_EQ(engine::world::loadTemplate("Toast")->children()[0]->getComponent<engine::Text>()->text(), "BACK");
  engine::GameObject* toast = engine::instantiate("Toast");
  // 14 steps of 0.02 s make 0.28 s, just over the 0.25 s period. No scene is loaded here, so the
  // timed pass has to find the new copy.
  steps(14, 0.02f);
  EXPECT_EQ(toast->children()[0]->getComponent<engine::Text>()->text(), "返回");
  EXPECT_EQ(engine::world::loadTemplate("Toast")->children()[0]->getComponent<engine::Text>()->text(), "BACK");
}

TEST_F(ChineseLocalizerTest, KeepsRunningAcrossLoadsAndOnRealTime) {
  start();
  ChineseLocalizer* applier = ChineseLocalizer::Instance();
  engine::world::scenes().loadScene(1);
  steps(1);
  EXPECT_EQ(ChineseLocalizer::Instance(), applier);
  EXPECT_EQ(text("Home").text(), "主页") << "translated by the scene-loaded pass";

  // Paused game: scaled time stands still, the period runs on real time.
  engine::Time::setTimeScale(0);
  text("Home").setText("RETRY");
  steps(5, 0.02f);
  const uint64_t passes = applier->passCount();
  // 13 frames just exceed one period, so the count rises by one; a pass in each frame would add
  // 13.
  steps(13, 0.02f);  // 0.26 s of real time
  EXPECT_EQ(text("Home").text(), "重试");
  EXPECT_EQ(applier->passCount(), passes + 1) << "one pass per 0.25 s, not one per frame";
}

TEST_F(ChineseLocalizerTest, StableTextsAreNeverAssignedAgain) {
  start();
  steps(2);
  ChineseLocalizer& applier = *ChineseLocalizer::Instance();
  // Both counters are needed: assignCount shows whether the applier wrote to a text, and version
  // whether the title itself was set again.
  const uint64_t assigned = applier.assignCount();
  const uint64_t version = text("Title").version();
  for (int i = 0; i < 3; ++i) ChineseLocalizerProbe::pass(applier);
  // 30 steps of 0.05 s are 1.5 s, about six more timed passes on top of the three direct ones.
  steps(30, 0.05f);
  EXPECT_EQ(applier.assignCount(), assigned);
  EXPECT_EQ(text("Title").version(), version);
  // A text changed by code is seen again, also when it changes back to an earlier text.
  text("Title").setText("EXIT");
  ChineseLocalizerProbe::pass(applier);
  EXPECT_EQ(text("Title").text(), "退出");
  // The applier has met this same English text before. If it skipped strings it had already
  // handled, the title would now stay in English.
  text("Title").setText("GAME MODES");
  ChineseLocalizerProbe::pass(applier);
  EXPECT_EQ(text("Title").text(), "游戏模式");
}

TEST_F(ChineseLocalizerTest, VersionTextGrowsOncePerPassAsAdmitted) {
  start();
  // Added after the start and followed by no engine steps, so the three direct passes are the only
  // ones that reach it.
  auto& v = addText(*eng, "Version", "1 Version Version");
  ChineseLocalizer& applier = *ChineseLocalizer::Instance();
  ChineseLocalizerProbe::pass(applier);
  EXPECT_EQ(v.text(), "版本 1 Version");
  // The first pass took "1 Version" as the number and put the prefix before it. The result still
  // ends in " Version", so it matches again; after this pass that ending is gone and the third
  // pass finds nothing to change.
  ChineseLocalizerProbe::pass(applier);
  EXPECT_EQ(v.text(), "版本 版本 1");
  ChineseLocalizerProbe::pass(applier);
  EXPECT_EQ(v.text(), "版本 版本 1");
}

TEST_F(ChineseLocalizerTest, ASecondApplierRemovesItself) {
  engine::world::scenes().registerScene(2, "WithCopy", [](engine::Engine& e) {
    // Places a second applier in an ordinary scene. It has to give way to the persistent one, or
    // two would run passes side by side.
    engine::world::createObject(e, "Stray").addComponent<ChineseLocalizer>();
    addText(e, "Label", "SKIP");
  });
  start();
  ChineseLocalizer* first = ChineseLocalizer::Instance();
  ChineseLocalizer::Bootstrap();  // a repeated hook does nothing
  engine::world::scenes().loadScene(2);
  // Gives the load and the copy's removal time to finish before the world is searched.
  steps(2);
  EXPECT_EQ(ChineseLocalizer::Instance(), first);
  EXPECT_EQ(engine::world::findByName("Stray", true), nullptr);
  // Inactive objects are counted too, so a copy that was merely switched off would fail here.
  EXPECT_EQ(engine::world::findObjectsOfType<ChineseLocalizer>(true).size(), 1u);
  EXPECT_EQ(text("Label").text(), "跳过");
}

TEST_F(ChineseLocalizerTest, WorksWithoutAnyChineseFont) {
  // Replaces the fixture's fake with one that has no fonts installed, so no family is found. The
  // cache is cleared again to keep the result from depending on an earlier lookup.
  engine::FontLookup::setCurrent(std::make_shared<engine::FakeFontLookup>());
  ChineseLocalization::ResetFontCache();
  start();
  EXPECT_FALSE(ChineseLocalizer::Instance()->chineseFont());
  // Translation must not wait for a font: the text changes even though the applier holds none.
  EXPECT_EQ(text("Title").text(), "游戏模式");
  // A missing font is written as an empty string in the field dump, not as null.
  EXPECT_EQ(ChineseLocalizer::staticType().fieldsJson(*ChineseLocalizer::Instance())["chineseFont"], "");
}
