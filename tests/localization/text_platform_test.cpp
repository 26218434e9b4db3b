// The platform text wrappers the localization code stands on: UTF-8 helpers, the PCRE2
// wrapper's pattern semantics, the XML reader and the font lookup's "no substitutes" rule.
#include <gtest/gtest.h>

#include "platform/text/font_lookup.h"
#include "platform/text/regex.h"
#include "platform/text/utf8.h"
#include "platform/text/xml.h"

using engine::Regex;

TEST(Utf8, CountsCharactersNotBytes) {
  EXPECT_EQ(engine::utf8::charCount(""), 0u);
  EXPECT_EQ(engine::utf8::charCount("Go"), 2u);
  EXPECT_EQ(engine::utf8::charCount("开始"), 2u);
  EXPECT_EQ(engine::utf8::charCount("Café 😀"), 6u);
}

TEST(Utf8, MalformedBytesCountOneEachAndNeverStopTheWalk) {
  // A stray continuation byte, a truncated three-byte sequence, an overlong '/' and a surrogate.
  const std::string bad = std::string("a\x80") + "\xE5\xBC" + "\xC0\xAF" + "\xED\xA0\x80";
  EXPECT_FALSE(engine::utf8::isValid(bad));
  EXPECT_EQ(engine::utf8::charCount(bad), 1u + 1 + 2 + 2 + 3);
  EXPECT_TRUE(engine::utf8::isValid("开始 \xEF\xBF\xBD"));  // a real U+FFFD is fine
  std::u32string cps;
  for (auto [cp, bytes] : engine::utf8::CodePoints("a开\x80")) cps += cp;
  EXPECT_EQ(cps, (std::u32string{U'a', U'开', engine::utf8::kReplacement}));
  EXPECT_EQ(engine::utf8::encode(U'开'), "开");
}

TEST(Regex, DollarMatchesBeforeOneFinalLineFeedOnly) {
  Regex r(R"(^(\d+)$)");
  struct Case {
    const char* text;
    bool matches;
  } cases[] = {{"12", true}, {"12\n", true}, {"12\n\n", false}, {"12\r\n", false}, {"1\n2", false}};
  for (const auto& c : cases) EXPECT_EQ(r.isMatch(c.text), c.matches) << testing::PrintToString(c.text);
  EXPECT_EQ(r.search("12\n")->group(1), "12");
}

TEST(Regex, DotRefusesOnlyLineFeed) {
  Regex r("^(.+)$");
  EXPECT_FALSE(r.isMatch("a\nb"));
  EXPECT_EQ(r.search("a\rb")->group(1), "a\rb");
}

TEST(Regex, ClassesAreUnicodeAware) {
  EXPECT_TRUE(Regex(R"(^\d+$)").isMatch("１２３"));  // full-width digits
  EXPECT_TRUE(Regex(R"(^\d+$)").isMatch("٣٤"));     // Arabic-Indic digits
  EXPECT_TRUE(Regex(R"(^\s$)").isMatch("\u3000"));  // ideographic space
  Regex nonWord(R"(\W)");
  EXPECT_FALSE(nonWord.isMatch("开始é_9"));
  auto m = nonWord.search("开！");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->text(), "！");
  EXPECT_EQ(m->charLength(), 1u);
}

TEST(Regex, CaseInsensitiveAndLazy) {
  EXPECT_TRUE(Regex("^stage$", {.caseInsensitive = true}).isMatch("StAgE"));
  EXPECT_FALSE(Regex("^stage$").isMatch("STAGE"));
  // The lazy group stops at the first place where the rest can still match the whole text.
  Regex version(R"(^(.+?)\s+Version$)", {.caseInsensitive = true});
  EXPECT_EQ(version.search("1.0 Version")->group(1), "1.0");
  EXPECT_EQ(version.search("1 version Version")->group(1), "1 version");
}

TEST(Regex, ReplaceFindAllAndSplit) {
  Regex r(R"((\w+)=(\d+))");
  EXPECT_EQ(r.replace("a=1, b=22", "$2:$1 ${1}$$"), "1:a a$, 22:b b$");
  EXPECT_EQ(Regex("x").replace("axbx", "$0$0"), "axxbxx");
  EXPECT_EQ(Regex("(a)|b").replace("ab", "[$1]"), "[a][]");  // an unset group inserts nothing
  auto all = Regex("[\\x{4E00}-\\x{9FFF}]").findAll("a开b始");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1].text(), "始");
  EXPECT_EQ(Regex(",\\s*").split("a, b,c"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Regex("").findAll("开始").size(), 3u);  // empty matches step by whole characters
}

TEST(Regex, InvalidSubjectNeverMatchesAndBadPatternThrows) {
  EXPECT_FALSE(Regex(".").isMatch("\xFF\xFE"));
  EXPECT_TRUE(Regex(".").findAll(std::string("a\xC3", 2)).empty());
  try {
    Regex bad("(unclosed");
    FAIL() << "a broken pattern compiled";
  } catch (const engine::RegexError& e) {
    EXPECT_NE(std::string(e.what()).find("(unclosed"), std::string::npos) << e.what();
  }
}

TEST(Xml, ReadsElementsAttributesAndInnerText) {
  auto doc = engine::XmlDocument::parse(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Root kind=\"test\">\n"
      "  <Item><Name>a &amp; b</Name></Item>\n"
      "  <Item><Name>x<i>y</i><![CDATA[<z>]]></Name></Item>\n"
      "  <Other/>\n"
      "</Root>");
  engine::XmlNode root = doc.root();
  EXPECT_EQ(root.name(), "Root");
  EXPECT_EQ(root.attribute("kind"), "test");
  EXPECT_FALSE(root.attribute("missing"));
  auto items = root.children("Item");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(root.children().size(), 3u);
  EXPECT_EQ(items[0].child("Name").innerText(), "a & b");
  EXPECT_EQ(items[1].innerText(), "xy<z>");
  EXPECT_EQ(items[1].child("Name").parent(), items[1]);
  // Chained lookups through missing nodes stay empty.
  EXPECT_FALSE(root.child("item"));
  EXPECT_EQ(root.child("Nope").child("Deeper").innerText(), "");
}

TEST(Xml, LineEndsAreFoldedUnlessAskedNotTo) {
  const std::string text = "<a>one\r\ntwo&#13;</a>";
  EXPECT_EQ(engine::XmlDocument::parse(text).root().innerText(), "one\ntwo\r");
  EXPECT_EQ(engine::XmlDocument::parse(text, {.normalizeLineEnds = false}).root().innerText(), "one\r\ntwo\r");
}

TEST(Xml, MalformedTextThrowsWithPlaceAndSource) {
  const char* bad[] = {"", "   ", "<a>", "<a></b>", "<a x=1/>", "text only", "<a><!-- open</a>"};
  for (const char* text : bad) EXPECT_THROW(engine::XmlDocument::parse(text), engine::XmlError) << text;
  try {
    engine::XmlDocument::parse("<a>\n  <b>\n</a>", {}, "Localizing");
    FAIL();
  } catch (const engine::XmlError& e) {
    const std::string msg = e.what();
    EXPECT_NE(msg.find("Localizing"), std::string::npos) << msg;
    EXPECT_NE(msg.find("line 3"), std::string::npos) << msg;
  }
  EXPECT_FALSE(engine::XmlDocument().root());
}

TEST(FontLookup, FontconfigRefusesSubstitutes) {
  auto lookup = engine::makeFontconfigLookup();
  // Fontconfig offers some font for any name; a made-up family must still come back empty.
  EXPECT_FALSE(lookup->find("Spot On No Such Family", 32));
  // The project's dependency list installs DejaVu; family names compare without case or blanks.
  auto font = lookup->find("DejaVu Sans", 32);
  ASSERT_TRUE(font) << "fonts-dejavu-core is expected to be installed";
  EXPECT_EQ(font->family, "DejaVu Sans");
  EXPECT_EQ(font->sizePx, 32);
  EXPECT_FALSE(font->path.empty());
  EXPECT_TRUE(lookup->find("dejavusans", 12));
}
