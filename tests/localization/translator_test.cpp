// Self-translating components: typed texts, dictionary lookups, watching mode on real time,
// pictures per language and fragment replacement.
#include <gtest/gtest.h>

#include <map>

#include "localization/ComponentTranslator.h"
#include "localization/LanguageSelector.h"
#include "localization/LanguageTexture.h"
#include "localization/LocalizeFragment.h"
#include "localization/Localizor.h"
#include "localization/MyLocFileIO.h"
#include "platform/core/world_create.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/text_mesh.h"
#include "support/engine_fixture.h"

// Runs translators on real label objects inside a stepped engine and checks what the labels show.
// The fixture serves a small XML dictionary from memory and clears the shared dictionary before
// and after each test. Objects are configured inside a build scope, so their life-cycle starts
// with the settings in place, and steps then advances the frames in which translation happens.
// Unless a test creates its own selector, the language is CN.
class TranslatorTest : public testing_support::EngineTest {
 protected:
  TranslatorTest() {
    LocFileIO::SetResourceLoader([](const std::string& name) -> std::optional<std::string> {
      if (name != "Localizing") return std::nullopt;
      return "<Localizing>"
             "<Data><UniqueID>Garage</UniqueID><CN>车库</CN><EN>Garage</EN></Data>"
             "<Data><UniqueID>Start</UniqueID><CN>开始</CN><EN>Start</EN></Data>"
             "<Data><UniqueID>[color=red]Go[/color]</UniqueID><CN>[color=red]走[/color]</CN></Data>"
             "</Localizing>";
    });
    Localizor::UnloadDictionary();
  }
  ~TranslatorTest() override {
    // The dictionary was filled from this fixture's loader, so it is dropped along with it and
    // cannot leak into later tests.
    Localizor::UnloadDictionary();
    LocFileIO::SetResourceLoader(nullptr);
  }

  // A labelled object whose translator is configured by `setup` before its life-cycle runs.
  template <class F>
  TextTranslator& make(const char* sceneText, F setup) {
    // The scope ends when the function returns. Until then enabling is held back, so setup can
    // change flags that are read at that moment.
    engine::world::BuildScope scope(*eng);
    auto& go = engine::GameObject::create("Label");
    // The text goes in before setup runs, because Reset copies it into the EN field.
    go.addComponent<engine::Text>().setText(sceneText);
    auto& tr = go.addComponent<TextTranslator>();
    setup(tr);
    return tr;
  }
  // Dereferences without a check, so the translator must share its object with a Text; a TextMesh
  // label does not qualify.
  engine::Text& label(ComponentTranslator& tr) { return *tr.getComponent<engine::Text>(); }
};

TEST_F(TranslatorTest, TypedTextsShowTheSelectedLanguageOnTheFirstFrame) {
  auto& tr = make("Start", [](TextTranslator& t) {
    // Reset creates the fields, with CN at position 0, so it has to come before the indexed write.
    t.Reset();
    (*t.fields)[0].explain = "开始";
  });
  EXPECT_EQ(tr.ENField().explain, "Start") << "adding the component copies the scene text to EN";
  EXPECT_EQ(tr.keyText, "Start");
  EXPECT_EQ(label(tr).text(), "Start") << "nothing happens before the first frame";
  steps(1);
  EXPECT_EQ(label(tr).text(), "开始");
  engine::GameObject* selector = engine::world::findByName("LanguageSelector", true);
  ASSERT_NE(selector, nullptr) << "the first frame created the selector";
  EXPECT_EQ(selector->getComponent<LanguageSelector>()->language, MLanguage::CN);
  EXPECT_EQ(*tr.lastContent, "开始");
}

TEST_F(TranslatorTest, MissingLanguageFailsAndKeepsTheSceneText) {
  // The selected language is CN but only EN is typed. The failure is logged inside the frame and
  // "Start!" is not used as a fallback, while a direct CNField call throws.
  auto& tr = make("Start", [](TextTranslator& t) { t.fields = std::vector<LanguageField>{{MLanguage::EN, "Start!"}}; });
  steps(1);
  EXPECT_EQ(label(tr).text(), "Start");
  EXPECT_TRUE(logged("has no CN text"));
  EXPECT_THROW(tr.CNField(), std::out_of_range);
}

TEST_F(TranslatorTest, DictionaryLookupsPlainAndTagSafe) {
  auto& plain = make("Garage", [](TextTranslator& t) {
    t.Reset();
    // Switches the source from the typed fields to the dictionary, so the CN field can stay
    // unfilled.
    t.useLocalizationInFile = true;
  });
  auto& rich = make("<color=red>Go</color>", [](TextTranslator& t) {
    t.Reset();
    t.useLocalizationInFile = true;
    // Takes the tag-safe lookup: the label's angle brackets become [color=red]Go[/color], which is
    // how the id is stored.
    t.richText = true;
  });
  steps(1);
  EXPECT_EQ(label(plain).text(), "车库");
  EXPECT_EQ(label(rich).text(), "<color=red>走</color>");
  // Sets the new key and translates at once, with no further frame.
  plain.RefreshString("Start");
  EXPECT_EQ(plain.keyText, "Start");
  EXPECT_EQ(label(plain).text(), "开始");
}

TEST_F(TranslatorTest, WatchingTranslatorFollowsCodeOnRealTimeEvenWhilePaused) {
  auto& tr = make("Start", [](TextTranslator& t) {
    t.Reset();
    (*t.fields)[0].explain = "开始";
    t.keepingLocalizing = true;
  });
  EXPECT_EQ(label(tr).text(), "开始") << "a watching translator sets its text when enabled";
  // Game time now stands still, so a watcher that waited on scaled time would not wake again.
  engine::Time::setTimeScale(0);
  label(tr).setText("Garage");
  // 20 frames of 0.02 s make 0.4 s, still inside the interval; six more reach 0.52 s and pass it.
  // The new text is found in the dictionary although useLocalizationInFile was not set.
  steps(20, 0.02f);
  EXPECT_EQ(label(tr).text(), "Garage") << "not before one interval";
  steps(6, 0.02f);
  EXPECT_EQ(label(tr).text(), "车库");
  // A text that is no id stays, and is seen as unchanged afterwards.
  label(tr).setText("Hello there");
  // 1.2 s covers at least two checks: one sees the changed text, and a later one must find it
  // equal to lastContent.
  steps(60, 0.02f);
  EXPECT_EQ(label(tr).text(), "Hello there");
  EXPECT_EQ(*tr.lastContent, "Hello there");
}

TEST_F(TranslatorTest, ReenablingResumesWatchingOnlyAfterAChange) {
  auto& tr = make("Start", [](TextTranslator& t) { t.keepingLocalizing = true; });  // no fields: only watches
  engine::GameObject& go = tr.gameObject();
  // Baseline taken while the watcher runs; the later counts are compared with it.
  const size_t routines = engine::world::scheduler().routineCount();
  go.setActive(false);
  // The label still shows the text last seen, so enabling finds no change and starts no routine.
  go.setActive(true);
  steps(2);
  EXPECT_LT(engine::world::scheduler().routineCount(), routines) << "deactivation stopped the routine, nothing restarted it";
  label(tr).setText("Garage");
  steps(40, 0.02f);
  EXPECT_EQ(label(tr).text(), "Garage") << "nobody is watching";

  go.setActive(false);
  label(tr).setText("Hello");  // differs from the text last seen ("Start")
  // Enabling compares the label with the text last seen. They differ, so keyText is updated and
  // watching resumes within this call.
  go.setActive(true);
  EXPECT_EQ(tr.keyText, "Hello");
  EXPECT_EQ(engine::world::scheduler().routineCount(), routines) << "the changed text started a new routine";
  label(tr).setText("Garage");
  steps(30, 0.02f);
  EXPECT_EQ(label(tr).text(), "车库");
}

TEST_F(TranslatorTest, TextMeshTranslatorBindsTheMesh) {
  engine::TextMesh* mesh = nullptr;
  TextMeshTranslator* tr = nullptr;
  {
    // The inner block ends the scope before the first step, after Reset and the flag are set.
    engine::world::BuildScope scope(*eng);
    auto& go = engine::GameObject::create("Sign");
    mesh = &go.addComponent<engine::TextMesh>();
    mesh->setText("Garage");
    tr = &go.addComponent<TextMeshTranslator>();
    tr->Reset();
    tr->useLocalizationInFile = true;
  }
  steps(1);
  EXPECT_EQ(mesh->text(), "车库");
  EXPECT_EQ(*tr->Content(), "车库");
}

TEST_F(TranslatorTest, PicturesFollowTheSelectedLanguage) {
  // Made first so that the picture lookup finds this EN selector and does not create one set to
  // CN.
  engine::GameObject::create("Sel").addComponent<LanguageSelector>().language = MLanguage::EN;
  engine::Image* image = nullptr;
  LanguageTexture* lt = nullptr;
  {
    engine::world::BuildScope scope(*eng);
    auto& go = engine::GameObject::create("Logo");
    image = &go.addComponent<engine::Image>();
    lt = &go.addComponent<LanguageTexture>();
    lt->fields = {{MLanguage::CN, "logo_cn"}, {MLanguage::EN, "logo_en"}, {MLanguage::EN, "logo_en_2"}};
  }
  // EN is listed twice. The new name must reach the entry that the display picks, and logo_en_2
  // must not win.
  lt->SetField(MLanguage::EN, "logo_en_new");
  steps(1);
  EXPECT_EQ(image->sprite(), "logo_en_new");
  EXPECT_EQ(lt->img.get(), image);
  lt->fields = {{MLanguage::EN, "only_en"}};
  // SetField changes an existing entry; a language that is not listed throws and is not added.
  EXPECT_THROW(lt->SetField(MLanguage::CN, "x"), std::out_of_range);
}

TEST_F(TranslatorTest, FragmentComponentReplacesKeysOnce) {
  engine::Text* text = nullptr;
  {
    engine::world::BuildScope scope(*eng);
    auto& go = engine::GameObject::create("Hint");
    text = &go.addComponent<engine::Text>();
    text->setText("Start the Garage");
    // The keys are listed in the opposite order to the text, which does not matter here because
    // neither translation contains the other key.
    go.addComponent<LocalizeFragment>().keys = {"Garage", "Start"};
  }
  steps(1);
  EXPECT_EQ(text->text(), "开始 the 车库");
  // Garage is a listed key, so a component still at work would translate it within these ten
  // frames.
  text->setText("Garage");
  steps(10);
  EXPECT_EQ(text->text(), "Garage") << "it works once";
}
