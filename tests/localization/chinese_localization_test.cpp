// The built-in Chinese layer's translator: exact table, the eight patterns, the formatters,
// the non-ASCII test and the font finder.
#include <gtest/gtest.h>

#include <memory>

#include "localization/ChineseLocalization.h"
#include "platform/text/font_lookup.h"
#include "platform/text/regex.h"

TEST(ChineseLocalizationTable, HoldsSeventyFiveRowsInBuildOrder) {
  const auto& table = ChineseLocalization::ExactTranslations();
  ASSERT_EQ(table.size(), 75u);
  EXPECT_EQ(table.entryAt(64).second, "请停稳");
  EXPECT_EQ(table.entryAt(67).second, "压线");
  EXPECT_EQ(table.entryAt(68).second, "时间到");
  EXPECT_EQ(table.entryAt(71).second, "碰撞次数过多");
  EXPECT_EQ(table.entryAt(72).second, "未在停车线处停车");
  EXPECT_EQ(table.entryAt(74).second, "请先完成坡道定点停车");
  EXPECT_EQ(table.entryAt(0).first, "Store");
  EXPECT_EQ(table.entryAt(51).first, "GDPR Settings\r");
  EXPECT_EQ(table.entryAt(60).first, "Copyright @ Spot On Studio 2026");
  EXPECT_EQ(table.entryAt(60).second, "版权所有 @ Spot On Studio 2026");
  EXPECT_EQ(table.entryAt(63).second, "你可以随时在应用设置中撤销授权。");
  // Row 63 is three lines joined by CR LF, with no trailing break.
  const std::string& privacy = table.entryAt(62).first;
  EXPECT_NE(privacy.find("to us.\r\nWe would"), std::string::npos);
  EXPECT_NE(privacy.find("supported.\r\nAds help"), std::string::npos);
  EXPECT_EQ(privacy.back(), '!');
}

TEST(ChineseLocalizationTable, EveryRowTranslatesAndItsValueIsStable) {
  for (const auto& [english, chinese] : ChineseLocalization::ExactTranslations()) {
    EXPECT_EQ(ChineseLocalization::Translate(english), chinese) << english;
    EXPECT_EQ(ChineseLocalization::Translate(chinese), chinese) << chinese;
  }
}

struct TranslateCase {
  const char* source;
  const char* expected;
};

class ChineseTranslate : public testing::TestWithParam<TranslateCase> {};

TEST_P(ChineseTranslate, GivesTheExpectedText) {
  const auto& c = GetParam();
  const std::string once = ChineseLocalization::Translate(c.source);
  EXPECT_EQ(once, c.expected);
  EXPECT_EQ(ChineseLocalization::Translate(once), once) << "a second pass changed it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChineseTranslate,
    testing::Values(
        // Patterns: group 1 copied as typed; case-insensitive.
        TranslateCase{"STAGE: 7", "关卡 - 7"}, TranslateCase{"stage-07", "关卡 - 07"},
        TranslateCase{"Stage : 12", "关卡 - 12"}, TranslateCase{"Stage 7", "Stage 7"},
        TranslateCase{"Collision : -3", "碰撞：-3"}, TranslateCase{"collision:4", "碰撞：4"},
        TranslateCase{"120 m", "120 米"}, TranslateCase{"120M", "120 米"}, TranslateCase{"3 gear", "3 挡"},
        TranslateCase{"1.0.2 Version", "版本 1.0.2"}, TranslateCase{"1,250 INR", "1,250 印度卢比"},
        TranslateCase{"Best Time : 01:20", "最佳时间：01:20"}, TranslateCase{"CURRENTTIME: 5s", "当前时间：5s"},
        // `$` also stops before one final line feed, which then is not part of the output.
        TranslateCase{"120 M\n", "120 米"}, TranslateCase{"Best Time: 5\n", "最佳时间：5"},
        TranslateCase{"120 M\n\n", "120 M\n\n"},
        // Unicode digits are digits, and are copied as they are.
        TranslateCase{"１２ M", "１２ 米"},
        // The table is exact and case-sensitive; nothing is trimmed.
        TranslateCase{"Settings", "设置"}, TranslateCase{"SETTINGS", "设置"}, TranslateCase{"settings", "settings"},
        TranslateCase{" Store", " Store"}, TranslateCase{"GDPR Settings", "GDPR Settings"},
        TranslateCase{"GDPR Settings\r", "GDPR 设置\r"},
        // The table wins over a pattern; "BUS 1" is a row, not a distance.
        TranslateCase{"BUS 1", "巴士 1"}, TranslateCase{"", ""}, TranslateCase{"开始", "开始"}));

TEST(ChineseTranslate, PreChecksNeverChangeTheAnswer) {
  // Translate skips patterns whose first or last letter is absent; the full pattern run must
  // agree on texts built to sit at those edges (long s and Kelvin sign fold to s and k).
  const char* texts[] = {
      "\u017Ftage: 7", "\u017FTAGE-1", "STAGE: 7\n", "120 m\n", "120 M\n\n", "12\nM", "3 GEAR\n", "x version\n",
      "1,2 inr", "1,2 inr\n", "best time: 1", "Best Time :\n2", "currentTime:x", "collision:-1\n", "\u212Aey", "Ｍ",
      "12 Ｍ", "1 ＶＥＲＳＩＯＮ", "n", "\n", "M", " 1 M", "1 M ", "关卡 - 07", "12 米", "版本 1", "Version", "a Version",
  };
  for (const char* t : texts)
    EXPECT_EQ(ChineseLocalization::Translate(t), ChineseLocalization::TranslateByPatternsOnly(t)) << t;
  EXPECT_EQ(ChineseLocalization::Translate("\u017Ftage: 7"), "关卡 - 7") << "caseless s includes the long s";
}

TEST(ChineseTranslate, VersionInsideVersionGrowsOnEachPass) {
  // The one admitted exception to "a second pass changes nothing".
  const std::string once = ChineseLocalization::Translate("1 Version Version");
  EXPECT_EQ(once, "版本 1 Version");
  EXPECT_EQ(ChineseLocalization::Translate(once), "版本 版本 1");
}

TEST(ChineseTranslate, PathologicalTextIsReturnedNotThrown) {
  // Many spaces and no "Version": the lazy pattern backtracks a lot, and must still answer.
  const std::string spaces = "x" + std::string(20000, ' ') + "y";
  EXPECT_EQ(ChineseLocalization::Translate(spaces), spaces);
  const std::string invalid = "\xFF 12 M";
  EXPECT_EQ(ChineseLocalization::Translate(invalid), invalid);
}

TEST(ChineseFormat, BuildsNumberedTexts) {
  EXPECT_EQ(ChineseLocalization::FormatStage(7), "关卡 - 07");
  EXPECT_EQ(ChineseLocalization::FormatStage(12), "关卡 - 12");
  EXPECT_EQ(ChineseLocalization::FormatStage(123), "关卡 - 123");
  EXPECT_EQ(ChineseLocalization::FormatStage(0), "关卡 - 00");
  EXPECT_EQ(ChineseLocalization::FormatStage(-5), "关卡 - -05");
  EXPECT_EQ(ChineseLocalization::FormatStage(INT32_MIN), "关卡 - -2147483648");
  EXPECT_EQ(ChineseLocalization::FormatDistance(-40), "-40 米");
  EXPECT_EQ(ChineseLocalization::FormatDistance(1250), "1250 米");
  EXPECT_EQ(ChineseLocalization::FormatGear(3), "3 挡");
  EXPECT_EQ(ChineseLocalization::FormatCollision(-3), "碰撞：-3");
  EXPECT_EQ(ChineseLocalization::FormatVersion("1.0.2"), "版本 1.0.2");
  EXPECT_EQ(ChineseLocalization::FormatVersion(""), "版本 ");
  EXPECT_EQ(ChineseLocalization::GuestName(), "欢迎游客");
  EXPECT_EQ(ChineseLocalization::FormatNotFullyIn(82), "车身未完全进入车位 (82%)");
  EXPECT_EQ(ChineseLocalization::FormatAngleOff(23), "角度偏差过大 (23°)");
  // Formatted texts are already final: the applier leaves them alone.
  for (const std::string& s : {ChineseLocalization::FormatStage(7), ChineseLocalization::FormatDistance(5),
                               ChineseLocalization::FormatCollision(2), ChineseLocalization::FormatVersion("2.1"),
                               ChineseLocalization::FormatNotFullyIn(82), ChineseLocalization::FormatAngleOff(23)})
    EXPECT_EQ(ChineseLocalization::Translate(s), s);
}

TEST(ChineseFont, NeedsFontForAnyNonAscii) {
  EXPECT_FALSE(ChineseLocalization::NeedsChineseFont(""));
  EXPECT_FALSE(ChineseLocalization::NeedsChineseFont("ABC 123"));
  EXPECT_TRUE(ChineseLocalization::NeedsChineseFont("Café"));
  EXPECT_TRUE(ChineseLocalization::NeedsChineseFont("开始"));
}

class ChineseFontLookup : public testing::Test {
 protected:
  void SetUp() override {
    fake = std::make_shared<engine::FakeFontLookup>();
    engine::FontLookup::setCurrent(fake);
    ChineseLocalization::ResetFontCache();
  }
  void TearDown() override {
    engine::FontLookup::setCurrent(nullptr);
    ChineseLocalization::ResetFontCache();
  }
  std::shared_ptr<engine::FakeFontLookup> fake;
};

TEST_F(ChineseFontLookup, TriesFamiliesInOrderAndCachesTheFirstFound) {
  fake->failOn("Microsoft YaHei");
  fake->install("SimSun", "/fonts/simsun.ttc");
  fake->install("Arial Unicode MS");
  auto font = ChineseLocalization::GetChineseFont();
  ASSERT_TRUE(font);
  EXPECT_EQ(font->family, "SimSun");
  EXPECT_EQ(font->sizePx, 32);
  EXPECT_EQ(fake->requests(), (std::vector<std::string>{"Microsoft YaHei", "Microsoft JhengHei", "SimHei", "SimSun"}));
  fake->clearRequests();
  EXPECT_EQ(ChineseLocalization::GetChineseFont(), font);
  EXPECT_TRUE(fake->requests().empty()) << "a found font is looked up once";
}

TEST_F(ChineseFontLookup, NothingFoundIsNotCached) {
  EXPECT_FALSE(ChineseLocalization::GetChineseFont());
  EXPECT_EQ(fake->requests().size(), 5u);
  EXPECT_FALSE(ChineseLocalization::GetChineseFont());
  EXPECT_EQ(fake->requests().size(), 10u);
}
