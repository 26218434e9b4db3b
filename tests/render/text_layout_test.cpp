// Rich-text parsing, the font fallback chain and line layout, on the installed fonts (no GL).
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/font_library.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/text_layout.h"

using namespace engine;

// parseRichText returns one entry for each visible character, with the style in force there, so
// sizes count characters and indexes pick them.
TEST(RichText, TagsStyleTheCharactersBetweenThem) {
  const TextStyle base{20, {1, 1, 1, 1}, false, false};
  auto parse = [&](const char* s) { return parseRichText(s, base, true); };

  // Six letters remain once the tags are gone. The c at index 2 has both the size 30 and the outer
  // red, and f is back to the base style after the closing tags.
  auto styled = parse("a<color=#ff0000>b<size=30>c</size></color><b>d</b><i>e</i>f");
  ASSERT_EQ(styled.size(), 6u);
  EXPECT_EQ(styled[0].style, base);
  EXPECT_EQ(styled[1].style.color, (Color{1, 0, 0, 1}));
  EXPECT_EQ(styled[2].style.size, 30);
  EXPECT_EQ(styled[2].style.color, (Color{1, 0, 0, 1})) << "tags nest";
  EXPECT_TRUE(styled[3].style.bold);
  EXPECT_TRUE(styled[4].style.italic);
  EXPECT_EQ(styled[5].style, base);

  // Tag names ignore case, colour names and quotes are accepted.
  auto named = parse("<COLOR=\"yellow\">x</COLOR>");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].style.color, Color::rgba8(255, 255, 0));

  // What is not a tag the renderer knows stays visible as text.
  struct Literal {
    const char* text;
    size_t visible;
  };
  // Each count is the whole text, tag included: <color=nonsense> is 16 characters and the x makes
  // 17. Bad values, unmatched closing tags, unfinished tags and unknown names are all kept.
  for (Literal l : {Literal{"<color=nonsense>x", 17}, Literal{"</b>x", 5}, Literal{"a < b", 5},
                    Literal{"<size=-3>x", 10}, Literal{"<size=12", 8}, Literal{"<u>x</u>", 8}}) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(parse(l.text).size(), l.visible);
  }
  // With rich text off nothing is a tag.
  EXPECT_EQ(parseRichText("<b>x</b>", base, false).size(), 8u);
  // UTF-8 decodes to characters.
  EXPECT_EQ(parse("关卡 - 07").size(), 7u);
}

TEST(RichText, ColourSpecifications) {
  struct Case {
    const char* text;
    bool ok;
    Color expected;
  };
  // Three digits are doubled, so #F00 is ff0000, and eight digits end in alpha, 80 being 128. Five
  // digits, digits that are not hex, empty text and unknown names are refused.
  for (Case c : {Case{"#ff8000", true, Color::rgba8(255, 128, 0)}, Case{"#F00", true, {1, 0, 0, 1}},
                 Case{"#00ff0080", true, Color::rgba8(0, 255, 0, 128)}, Case{"white", true, {1, 1, 1, 1}},
                 Case{"Grey", true, Color::rgba8(128, 128, 128)}, Case{"#12345", false, {}}, Case{"#gg0000", false, {}},
                 Case{"", false, {}}, Case{"rouge", false, {}}}) {
    SCOPED_TRACE(c.text);
    Color out;
    EXPECT_EQ(parseColorText(c.text, out), c.ok);
    // The colour is compared only on success; what a failed parse leaves in it is not fixed by
    // this test.
    if (c.ok) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::setStderrEnabled(false);
    // A negative face means that the chain found no font at all, so the layout tests are skipped
    // rather than failed.
    if (fonts.primaryFace(fonts.chain("")) < 0) GTEST_SKIP() << "no fonts installed (fonts-dejavu-core)";
  }
  void TearDown() override { Log::setStderrEnabled(true); }

  // A box width of 0 sets no limit, so such text breaks only at its own line breaks.
  TextLayout lay(std::string_view text, Vec2 box, Vec2 align = {0, 0}, float size = 20) {
    TextLayoutParams p;
    p.fontSize = size;
    p.box = box;
    p.alignment = align;
    return layoutText(text, p, fonts, atlas);
  }
  // The right edge of the rightmost glyph over all lines, or 0 when there are no glyphs.
  static float right(const TextLayout& l) {
    float r = 0;
    for (const LaidGlyph& g : l.glyphs) r = std::max(r, g.min.x + g.size.x);
    return r;
  }

  FontLibrary& fonts = FontLibrary::instance();
  // Built anew for each test, while the font library is shared; glyph counts therefore do not
  // carry over between tests.
  GlyphAtlas atlas{FontLibrary::instance(), 1024};
};

TEST_F(TextLayoutTest, ChineseComesFromACjkFontAndLatinFromTheUiFont) {
  const auto chain = fonts.chain("");
  const auto families = fonts.chainFamilies(chain);
  ASSERT_FALSE(families.empty());
  EXPECT_EQ(families.front(), "DejaVu Sans");
  const GlyphRef han = fonts.resolve(chain, U'停');
  const std::string hanFamily = fonts.faceInfo(han.face).family;
  // When the UI font itself answers for the Chinese character, nothing further down the chain had
  // it, and there is no Chinese font to test.
  if (hanFamily == "DejaVu Sans") GTEST_SKIP() << "no Chinese font installed (fonts-noto-cjk)";
  EXPECT_TRUE(hanFamily == "Noto Sans CJK SC" || hanFamily == "WenQuanYi Micro Hei") << hanFamily;
  // Glyph 0 is a font's "missing character" box, so the face found must really have the character.
  EXPECT_NE(han.glyph, 0u);
  EXPECT_EQ(fonts.faceInfo(fonts.resolve(chain, U'A').face).family, "DejaVu Sans");
  // A family that is not installed still has the whole chain behind it.
  const auto missing = fonts.chain("Microsoft YaHei");
  EXPECT_EQ(fonts.chainFamilies(missing), families);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBetweenChineseCharactersButNotBeforeClosingPunctuation) {
  const TextLayout latin = lay("Fasten the seat belt before you drive away", {150, 0});
  EXPECT_GE(latin.lineCount, 3);
  EXPECT_LE(right(latin), 150.5f);

  const TextLayout chinese = lay("请系好安全带，启动发动机，小心驾驶到指定的停车位。", {100, 0});
  EXPECT_GE(chinese.lineCount, 4);
  EXPECT_LE(right(chinese), 100.5f);
  int line = -1;
  for (const LaidGlyph& g : chinese.glyphs) {
    // Glyphs come in line order, so a change of line number marks the first glyph of a line, the
    // only one the punctuation rule concerns.
    if (g.line == line) continue;
    line = g.line;
    EXPECT_TRUE(g.cp != U'，' && g.cp != U'。') << "line " << line << " starts with closing punctuation";
  }
  // Lines count from 0, so the last one seen plus 1 must equal the total.
  EXPECT_EQ(line + 1, chinese.lineCount);

  // Without wrapping everything stays on one line.
  TextLayoutParams p;
  p.fontSize = 20;
  p.box = {100, 0};
  p.wrap = false;
  // Twelve characters of about 20 px need some 240 px, far more than the box's 100, so only the
  // wrap flag keeps them on one line.
  EXPECT_EQ(layoutText("请系好安全带，启动发动机", p, fonts, atlas).lineCount, 1);
}

TEST_F(TextLayoutTest, LineBreaksAndAlignment) {
  EXPECT_EQ(lay("a\nb", {0, 0}).lineCount, 2);
  EXPECT_EQ(lay("a\r\nb", {0, 0}).lineCount, 2) << "CR LF is one break";
  EXPECT_EQ(lay("GDPR Settings\r", {0, 0}).lineCount, 1) << "a lone CR moves nothing";
  EXPECT_TRUE(lay("", {100, 40}).glyphs.empty());

  const Vec2 box{400, 100};
  const TextLayout centred = lay("HOME", box, {0.5f, 0.5f});
  float left = 1e9f, top = 1e9f, bottom = -1e9f;
  for (const LaidGlyph& g : centred.glyphs) {
    left = std::min(left, g.min.x);
    top = std::min(top, g.min.y);
    bottom = std::max(bottom, g.min.y + g.size.y);
  }
  // Centred text has equal gaps on both sides. The tolerance is there because painted glyph edges
  // are measured, not advances.
  EXPECT_NEAR(left, box.x - right(centred), 3.0f) << "centred across";
  EXPECT_NEAR(top, box.y - bottom, 6.0f) << "centred down";
  const TextLayout lowerRight = lay("HOME", box, {1, 1});
  EXPECT_NEAR(right(lowerRight), box.x, 2.0f);
}

TEST_F(TextLayoutTest, AtlasKeepsGlyphsAndStartsOverWhenFull) {
  (void)lay("停车场 Parking", {0, 0});
  const size_t glyphs = atlas.glyphCount();
  (void)lay("停车场 Parking", {0, 0});
  EXPECT_EQ(atlas.glyphCount(), glyphs) << "a second layout of the same text draws nothing new";

  // Room for about nine capital letters at 24 px: the second text overflows it part way.
  GlyphAtlas tiny(fonts, 64);
  TextLayoutParams p;
  p.fontSize = 24;
  (void)layoutText("ABCD", p, fonts, tiny);
  // The generation goes up when the atlas starts over, which makes texture positions handed out
  // earlier stale.
  const uint64_t before = tiny.generation();
  const TextLayout l = layoutText("EFGHIJ", p, fonts, tiny);
  EXPECT_GT(tiny.generation(), before);
  EXPECT_EQ(l.atlasGeneration, tiny.generation()) << "the layout is redone against the fresh atlas";
  // Four letters and then six would be ten. A count of 6 shows that the first text was dropped and
  // that letters placed before the restart were drawn again.
  EXPECT_EQ(tiny.glyphCount(), 6u) << "only the second text's letters are in the fresh atlas";
  EXPECT_EQ(l.glyphs.size(), 6u);
}
