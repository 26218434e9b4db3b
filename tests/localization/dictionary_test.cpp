// The dictionary model, the XML file reader and the localizer service.
#include <gtest/gtest.h>

#include <map>

#include "localization/LanguageFieldTool.h"
#include "localization/LanguageSelector.h"
#include "localization/Localizor.h"
#include "localization/MyDictionary.h"
#include "localization/MyLocFileIO.h"
#include "platform/core/world_create.h"
#include "support/engine_fixture.h"

// Exercises the localization stack from the bottom up: language names, one entry's texts, the
// whole dictionary, the XML reader that fills it, and the static lookups that read it. The model
// tests build entries in memory, while the reader and lookup tests feed XML through a replaceable
// resource loader, so most need no real file. That loader and the loaded dictionary are state
// shared by the whole process. The fixtures therefore unload and restore around each test, and a
// test must set its resources before the first lookup triggers a load.
TEST(MLanguageNames, RoundTripExactlyAndRejectOthers) {
  EXPECT_EQ(MLanguageName(MLanguage::CN), "CN");
  EXPECT_EQ(ParseMLanguage("EN"), MLanguage::EN);
  // Matching is exact: case counts, and a trailing blank is not trimmed, so "CN " fails just as an
  // unknown code does.
  for (const char* bad : {"cn", "En", "", "ZH", "CN "}) EXPECT_THROW(ParseMLanguage(bad), std::invalid_argument) << bad;
}

TEST(DictionaryItem, EnglishFirstFromTwoStrings) {
  MyDictionaryItem item("Hello", "你好");
  ASSERT_EQ(item.Content()->size(), 2u);
  EXPECT_EQ(item[0], (std::pair<std::string, std::string>{"EN", "Hello"}));
  EXPECT_EQ(item[1].second, "你好");
  // With two texts the valid positions are 0 and 1. A negative index throws as well; it does not
  // count from the end.
  EXPECT_THROW(item[2], std::out_of_range);
  EXPECT_THROW(item[-1], std::out_of_range);
  LangTextMap back = item.ToDictionary();
  EXPECT_EQ(back.entryAt(0).first, MLanguage::EN);
  EXPECT_EQ(back.at(MLanguage::CN), "你好");
}

TEST(DictionaryItem, AddKeepsFirstSetReplacesRemoveDrops) {
  MyDictionaryItem item;
  // AddExplain returns the item, so calls chain. Adding a language that is already there is
  // silently ignored, which leaves "a"; replacing takes SetExplain.
  item.AddExplain(MLanguage::CN, "a").AddExplain(MLanguage::CN, "b");
  EXPECT_EQ(item[MLanguage::CN], "a");
  item.SetExplain("CN", "b");
  EXPECT_EQ(item.GetExplain(MLanguage::CN), "b");
  // EN was not added here, so removing an absent language must be harmless and must still return
  // the item.
  item.Remove(MLanguage::CN).Remove("EN");
  EXPECT_FALSE(item.ContainsKey("CN"));
  EXPECT_THROW(item.GetExplain(MLanguage::CN), std::out_of_range);
  EXPECT_THROW(item["EN"], std::out_of_range);
}

TEST(DictionaryItem, MisuseIsAnError) {
  // Constructors are stricter than AddExplain: a language given twice throws, and the first text
  // is not quietly kept.
  EXPECT_THROW(MyDictionaryItem(MLanguage::EN, "a", MLanguage::EN, "b"), std::invalid_argument);
  EXPECT_THROW(MyDictionaryItem(std::vector<std::pair<std::string, std::string>>{{"CN", "x"}, {"CN", "y"}}),
               std::invalid_argument);
  auto shared = std::make_shared<NameTextMap>();
  shared->set("CN", "x");
  // The map is keyed by plain strings and takes any name. "FR" matters once names must become
  // MLanguage values, which ToDictionary needs.
  shared->set("FR", "y");
  EXPECT_THROW(MyDictionaryItem(shared).ToDictionary(), std::invalid_argument);
}

TEST(DictionaryItem, SharesTheMapItWasBuiltFrom) {
  auto map = std::make_shared<NameTextMap>();
  MyDictionaryItem item(map);
  // The item holds the caller's map, not a copy, so a text set after construction shows up in the
  // item. Code that reuses one map for two items changes both.
  map->set("CN", "后来");
  EXPECT_EQ(item["CN"], "后来");
  MyDictionary dic(NameTextTable{});
  NameTextTable table;
  table.add("id", map);
  MyDictionary fromTable(table);
  // The same pointer passes through the table into the dictionary, so a late write is visible
  // through both layers.
  map->set("EN", "later");
  EXPECT_EQ(fromTable.GetExplain("id", MLanguage::EN), "later");
}

TEST(Dictionary, LookupsAndErrors) {
  LangTextTable table;
  LangTextMap start;
  start.add(MLanguage::CN, "开始");
  table.add("Start", start);
  MyDictionary dic(table);
  EXPECT_EQ(dic.GetExplain("Start", MLanguage::CN), "开始");
  EXPECT_EQ(dic.GetExplain("Start", "CN"), "开始");
  // Two kinds of miss differ: an unknown id gives the id back, but a known id without the asked
  // language throws. The index operator throws for an unknown id too.
  EXPECT_EQ(dic.GetExplain("Absent", MLanguage::EN), "Absent");
  EXPECT_THROW(dic.GetExplain("Start", MLanguage::EN), std::out_of_range);
  EXPECT_THROW(dic["Absent"], std::out_of_range);
  // AddItem refuses an id that is already present, whereas Set replaces the entry whole.
  EXPECT_THROW(dic.AddItem("Start", std::make_shared<MyDictionaryItem>()), std::invalid_argument);
  dic.Set("Start", std::make_shared<MyDictionaryItem>("Go", "走"));
  EXPECT_EQ(dic["Start"]["EN"], "Go");
  dic.RemoveItem("Start");
  // The second removal finds nothing and must pass without an error.
  dic.RemoveItem("Start");
  EXPECT_FALSE(dic.ContainsKey("Start"));
  // A dictionary built from another shares its map.
  MultiLangDictionary<MyDictionaryItem> base;
  // The view is made while the base is still empty, so finding "k" later proves that the map is
  // shared and was not copied.
  MyDictionary view(base);
  base.AddItem("k", std::make_shared<MyDictionaryItem>("e", "c"));
  EXPECT_TRUE(view.ContainsKey("k"));
}

TEST(LanguageFieldTool, FirstRecordOfEachLanguageWins) {
  // Repeated languages are tolerated here, unlike in the item constructors: CN keeps "x", and "y"
  // is dropped.
  auto item = LanguageFieldTool::ToLangDicItem(
      {{MLanguage::CN, "x"}, {MLanguage::CN, "y"}, {MLanguage::EN, "z"}});
  EXPECT_EQ((*item)["CN"], "x");
  EXPECT_EQ((*item)["EN"], "z");
  // The second argument names the language whose text becomes the dictionary key, so EN gives
  // "Start". A record list without that language has no key and throws.
  auto [key, pair] = LanguageFieldTool::ToMultiLangDicPair({{MLanguage::EN, "Start"}, {MLanguage::CN, "开始"}}, MLanguage::EN);
  EXPECT_EQ(key, "Start");
  EXPECT_THROW(LanguageFieldTool::ToMultiLangDicPair({{MLanguage::CN, "开始"}}, MLanguage::EN), std::out_of_range);
  MyDictionary dic = LanguageFieldTool::ToMultiLangDic(
      {{{MLanguage::EN, "A"}, {MLanguage::CN, "甲"}}, {{MLanguage::EN, "B"}, {MLanguage::CN, "乙"}}}, MLanguage::EN);
  EXPECT_EQ(dic.GetExplain("B", MLanguage::CN), "乙");
  // Both rows yield the key "A", and a duplicate key is an error, not a merge.
  EXPECT_THROW(LanguageFieldTool::ToMultiLangDic({{{MLanguage::EN, "A"}}, {{MLanguage::EN, "A"}}}, MLanguage::EN),
               std::invalid_argument);
}

// ---- the file reader --------------------------------------------------------------------

// Serves text resources from memory and puts the default loader back afterwards.
class ResourceFixture : public testing_support::EngineTest {
 protected:
  ResourceFixture() {
    // The loader captures this and looks into resources at load time, so a test can change a text
    // between loads. Names not in the map are reported as absent through nullopt, and those
    // attempts count in loads too.
    LocFileIO::SetResourceLoader([this](const std::string& name) -> std::optional<std::string> {
      ++loads;
      auto it = resources.find(name);
      if (it == resources.end()) return std::nullopt;
      return it->second;
    });
    // Drops any dictionary an earlier test left loaded; otherwise lookups would answer from it and
    // skip this loader.
    Localizor::UnloadDictionary();
  }
  // The installed loader points at this fixture, so it has to be replaced before the object is
  // gone.
  ~ResourceFixture() override {
    Localizor::UnloadDictionary();
    LocFileIO::SetResourceLoader(nullptr);
  }
  // Each call overwrites resource "T" and uses a new reader, so maps from two calls do not mix.
  std::shared_ptr<MyDictionary::Map> read(const std::string& xml) {
    resources["T"] = xml;
    MyLocFileIO io("T");
    auto map = io.Read();
    EXPECT_FALSE(io.document) << "the document is dropped after a read";
    return map;
  }
  std::map<std::string, std::string> resources;
  int loads = 0;
};

using LocFileReader = ResourceFixture;

TEST_F(LocFileReader, ReadsEntriesWithTheirLanguages) {
  auto map = read(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Localizing>\n"
      "  <Data><UniqueID>Start</UniqueID><CN>开始</CN><EN>Start</EN><Note>ignored</Note></Data>\n"
      "  <Data><UniqueID>OnlyEN</UniqueID><EN>English &amp; more</EN></Data>\n"
      "  <Data><UniqueID>Line1\\nLine2</UniqueID><CN>一\\n二</CN></Data>\n"
      "  <Data><UniqueID>  padded  </UniqueID><CN> 空 </CN></Data>\n"
      "  <Data><UniqueID></UniqueID><CN>skipped</CN></Data>\n"
      "  <Group><Data><UniqueID>Nested</UniqueID></Data></Group>\n"
      "</Localizing>");
  // Five Data elements sit directly under the root and the one with an empty id is skipped, which
  // leaves four. Nested is not a direct child and is not found.
  ASSERT_EQ(map->size(), 4u);
  EXPECT_EQ(map->entryAt(0).first, "Start");
  EXPECT_EQ((*map->at("Start"))["CN"], "开始");
  EXPECT_EQ((*map->at("Start"))[0].first, "CN") << "languages are read in list order";
  EXPECT_FALSE(map->at("OnlyEN")->ContainsKey(MLanguage::CN));
  EXPECT_EQ((*map->at("OnlyEN"))["EN"], "English & more");
  // The XML holds a backslash followed by n. The reader turns the pair into a real line feed in
  // ids and in texts alike, so keys must be looked up in that form.
  ASSERT_TRUE(map->contains("Line1\nLine2"));
  EXPECT_EQ((*map->at("Line1\nLine2"))["CN"], "一\n二");
  // Blanks around ids and texts are significant and survive the read.
  EXPECT_EQ((*map->at("  padded  "))["CN"], " 空 ");
  EXPECT_FALSE(map->contains("Nested"));
}

TEST_F(LocFileReader, RepeatedIdReplacesTextsAndFoldsLineEnds) {
  auto map = read(
      "<Localizing>"
      "<Data><UniqueID>Go</UniqueID><CN>a\r\nb</CN><EN>old</EN></Data>"
      "<Data><UniqueID>Go</UniqueID><CN>c\r\nd</CN><EN>new</EN></Data>"
      "<Data><UniqueID>Half</UniqueID><CN>1</CN><EN>2</EN></Data>"
      "<Data><UniqueID>Half</UniqueID><CN>3</CN></Data>"
      "<Data><UniqueID>Late</UniqueID><CN>x</CN></Data>"
      "</Localizing>");
  // The first occurrence keeps its carriage returns; a repeat folds CR LF.
  EXPECT_EQ((*map->at("Go"))["CN"], "c\nd");
  EXPECT_EQ((*map->at("Go"))["EN"], "new");
  // A repeat without EN replaced CN, logged the missing language and went on.
  EXPECT_EQ((*map->at("Half"))["CN"], "3");
  EXPECT_EQ((*map->at("Half"))["EN"], "2");
  // For the second Half record CN goes from 1 to 3, then EN is found missing and logged, so the
  // old 2 stays. Late being present shows that the loop carried on.
  EXPECT_TRUE(logged("Half 键的语言字典读取失败,请检查记录.\n错误语言:EN"));
  EXPECT_TRUE(map->contains("Late"));
  auto first = read("<Localizing><Data><UniqueID>K</UniqueID><CN>a\r\nb</CN></Data></Localizing>");
  EXPECT_EQ((*first->at("K"))["CN"], "a\r\nb");
}

TEST_F(LocFileReader, ShapesWithoutEntriesGiveAnEmptyMap) {
  // A root with another name is not an error: its records are ignored and the map comes back
  // empty.
  EXPECT_TRUE(read("<Other><Data><UniqueID>x</UniqueID></Data></Other>")->empty());
  EXPECT_TRUE(read("<Localizing/>")->empty());
}

TEST_F(LocFileReader, BrokenResourcesAreErrors) {
  // Construction does not touch the resource, so a missing name surfaces in Read, as a log entry
  // and an exception.
  MyLocFileIO missing("Nope");
  EXPECT_THROW(missing.Read(), std::runtime_error);
  EXPECT_TRUE(logged("TextAsset Load Failed"));
  resources["Bad"] = "<Localizing><Data>";
  EXPECT_THROW(MyLocFileIO("Bad").Read(), engine::XmlError);
  // An absent UniqueID element is an error, whereas an empty one merely skips the record.
  resources["NoId"] = "<Localizing><Data><CN>x</CN></Data></Localizing>";
  try {
    MyLocFileIO("NoId").Read();
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("UniqueID"), std::string::npos) << e.what();
  }
}

TEST_F(LocFileReader, ShippedFileReadsWithBothLanguagesEverywhere) {
  // Undoes the fixture's in-memory loader so that the default loader supplies the real text.
  LocFileIO::SetResourceLoader(nullptr);
  MyLocFileIO io(Localizor::path);
  auto map = io.Read();
  // An empty map would let the loop below pass without checking anything.
  ASSERT_FALSE(map->empty());
  for (const auto& [id, item] : *map) {
    EXPECT_TRUE(item->ContainsKey(MLanguage::CN)) << id;
    EXPECT_TRUE(item->ContainsKey(MLanguage::EN)) << id;
  }
}

// ---- the localizer service --------------------------------------------------------------

class LocalizorTest : public ResourceFixture {
 protected:
  // The base constructor has already installed the loader. Filling the map now is early enough,
  // because the text is fetched at the first lookup.
  LocalizorTest() {
    resources["Localizing"] =
        "<Localizing>"
        "<Data><UniqueID>Start</UniqueID><CN>开始</CN></Data>"
        "<Data><UniqueID>Garage</UniqueID><CN>车库</CN><EN>Garage!</EN></Data>"
        "<Data><UniqueID>A\\nB</UniqueID><CN>甲\\n乙</CN><EN>ab</EN></Data>"
        "<Data><UniqueID>[b]Go[/b]</UniqueID><CN>[b]走[/b]</CN></Data>"
        "<Data><UniqueID>Coins</UniqueID><CN>金币</CN></Data>"
        "<Data><UniqueID>金币</UniqueID><CN>金子</CN></Data>"
        "</Localizing>";
  }
  // Lookups read this field when called, so a change takes effect with the next one.
  void select(MLanguage lang) { LanguageSelector::Instance().language = lang; }
};

TEST_F(LocalizorTest, LooksUpTheSelectedLanguageOrGivesTheKeyBack) {
  EXPECT_EQ(Localizor::GetText("Start"), "开始");
  EXPECT_EQ(engine::world::findByName("LanguageSelector", true)->getComponent<LanguageSelector>()->language, MLanguage::CN)
      << "the first lookup created the selector";
  EXPECT_EQ(Localizor::GetText("Unknown"), "Unknown");
  EXPECT_EQ(Localizor::GetText(""), "");
  select(MLanguage::EN);
  EXPECT_EQ(Localizor::GetText("Start"), "Start") << "no EN text: the key stays";
  EXPECT_EQ(Localizor::GetLoc("Garage"), "Garage!");
  EXPECT_EQ(Localizor::GetText("A\\nB"), "ab") << "a typed backslash-n meets the file's line break";
  // The typed pair and CR LF are both normalised to a single line feed, so either spelling reaches
  // the entry stored under A, line feed, B.
  EXPECT_EQ(Localizor::GetText("A\r\nB"), "ab");
  EXPECT_EQ(Localizor::GetText("X\\nY"), "X\nY") << "a miss gives the normalised key";
}

TEST_F(LocalizorTest, RichTextAndWholeEntries) {
  // The tags are rewritten as brackets to form the key [b]Go[/b], and the text found is turned
  // back into tags. A miss goes through the same conversion.
  EXPECT_EQ(Localizor::GetLocOnRichText("<b>Go</b>"), "<b>走</b>");
  EXPECT_EQ(Localizor::GetLocOnRichText("[i]x[/i]"), "<i>x</i>") << "brackets come back as angle brackets";
  auto entry = Localizor::GetLangDic("Garage");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->at(std::string("EN")), "Garage!");
  // Being the dictionary's own map, the result is live: writing to it would change later lookups.
  EXPECT_EQ(entry, Localizor::Table().Dic()->at("Garage")->Content()) << "the item's own map";
  EXPECT_FALSE(Localizor::GetLangDic("A\\nB")) << "this lookup does not normalise";
  select(MLanguage::EN);
  // Start exists but has no EN text, and that alone gives a null result.
  EXPECT_FALSE(Localizor::GetLangDic("Start"));
}

TEST_F(LocalizorTest, FragmentsReplaceKeyByKey) {
  // Keys are applied in list order, and one that does not occur in the text changes nothing.
  EXPECT_EQ(Localizor::LocalizeFragment("Start the Garage", {"Start", "Garage", "Missing"}), "开始 the 车库");
  // A text put in for one key is seen by a later key.
  EXPECT_EQ(Localizor::LocalizeFragment("Coins: 5", {"Coins", "金币"}), "金子: 5");
  EXPECT_EQ(Localizor::LocalizeFragment("x", {""}), "x") << "an empty key replaces nothing";
  EXPECT_EQ(Localizor::LocalizeFragmentIf("Coins x", {"Coins"}), "金币 x");
  // When no listed key occurs in the text, the entire string is used as the id. An empty list
  // takes the same route.
  EXPECT_EQ(Localizor::LocalizeFragmentIf("Start", {"Nope"}), "开始") << "no key found: whole lookup";
  EXPECT_EQ(Localizor::LocalizeFragmentIf("Start", {}), "开始");
}

TEST_F(LocalizorTest, LoadsOnceAndReloadsAfterUnload) {
  engine::Log::clearCaptured();
  Localizor::GetText("Start");
  Localizor::GetText("Garage");
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(Localizor::Inited());
  Localizor::UnloadDictionary();
  EXPECT_FALSE(Localizor::Inited());
  // The explicit unload above may log the same message, so the capture is cleared to make sure it
  // comes from the reload.
  engine::Log::clearCaptured();
  EXPECT_EQ(Localizor::GetText("Start"), "开始");
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(logged("卸载字典成功")) << "loading begins with an unload";
}

TEST_F(LocalizorTest, AFailedLoadThrowsAndIsRetried) {
  resources["Localizing"] = "<Localizing><Data>";
  EXPECT_THROW(Localizor::GetText("Start"), engine::XmlError);
  // A failed load must not count as initialised, or the corrected resource would not be read by
  // the next lookup.
  EXPECT_FALSE(Localizor::Inited());
  resources["Localizing"] = "<Localizing><Data><UniqueID>Start</UniqueID><CN>好</CN></Data></Localizing>";
  EXPECT_EQ(Localizor::GetText("Start"), "好");
}

TEST(LocalizorIsNeedLocalize, OnlyRealWordsNeedIt) {
  // Surrounding blanks are ignored. Numbers need no translation, including grouped, exponent and
  // special forms, nor does a single symbol, even a multi-byte one. One letter or two symbols do,
  // and so does text that is only partly numeric, such as "12 M".
  struct Case {
    const char* text;
    bool need;
  } cases[] = {
      {"", false}, {"42", false}, {"3.5", false}, {" ", false}, {"!", false}, {"-7", false},
      {" 12 ", false}, {"1,000", false}, {"1e5", false}, {"Infinity", false}, {"NaN", false},
      {"！", false}, {"  ?  ", false}, {"!!", true}, {"Go", true}, {"开始", true}, {"a", true},
      {"1.2.3", true}, {"12 M", true}, {"e5", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Localizor::IsNeedLocalize(c.text), c.need) << '"' << c.text << '"';
}

class LanguageSelectorTest : public testing_support::EngineTest {};

TEST_F(LanguageSelectorTest, OneSelectorSurvivesAndLaterOnesRemoveThemselves) {
  // The function builds the scene's objects and runs when the scene is loaded, not here.
  engine::world::scenes().registerScene(0, "First", [](engine::Engine& e) {
    engine::world::createObject(e, "Sel").addComponent<LanguageSelector>().language = MLanguage::EN;
  });
  engine::world::scenes().registerScene(1, "Second", [](engine::Engine& e) {
    engine::world::createObject(e, "Sel2").addComponent<LanguageSelector>();
  });
  eng.start(0);
  LanguageSelector& first = LanguageSelector::Instance();
  EXPECT_EQ(first.gameObject().name(), "Sel");
  EXPECT_EQ(first.language, MLanguage::EN);
  engine::world::scenes().loadScene(1);
  // Gives the newcomer's life-cycle and the removal of its object time to finish before the
  // checks.
  steps(2);
  // Compares addresses, so a new selector holding the same language would not pass.
  EXPECT_EQ(&LanguageSelector::Instance(), &first);
  EXPECT_FALSE(engine::world::findByName("Sel2", true)) << "the second selector destroyed its own object";
  EXPECT_EQ(LanguageSelector::LanguageList(), (std::vector<MLanguage>{MLanguage::CN, MLanguage::EN}));
}
