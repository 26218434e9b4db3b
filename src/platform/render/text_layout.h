#pragma once
// Lays a text out into positioned glyph quads: rich-text tags, the font fallback chain, line
// breaks, wrapping and alignment. Used for UI texts (units are canvas units) and for 3D text
// meshes (units are the mesh's own font pixels). No GL here; tests run it headless.
//
// Rich text (when enabled): <size=N>..</size> (N in the text's units), <color=#rrggbb>,
// <color=#rrggbbaa> or a colour name (red, green, blue, yellow, white, black, grey, orange,
// cyan, magenta, purple, brown, lime, navy, teal, olive, maroon, silver, aqua, fuchsia,
// lightblue, darkblue)..</color>, <b>..</b> and <i>..</i>. Tags nest. A malformed tag, an
// unknown one, or a closing tag with nothing open to close is shown as plain text, as the
// player would otherwise lose characters silently.
//
// Wrapping breaks at spaces and between Chinese characters (never before closing punctuation
// such as "，" or "。"); a word longer than the whole line is broken where it overflows. Text
// that does not fit the box's height is still drawn (it overflows evenly by its alignment).
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/glyph_atlas.h"

namespace engine {

struct TextLayoutParams {
  std::string_view family;  // "" = the default UI font
  float fontSize = 14;      // in layout units
  float pixelScale = 1;     // pixels per layout unit: glyphs are rasterised at fontSize * this
  bool richText = true;
  bool wrap = true;
  Vec2 box{0, 0};           // the rect to lay out in; a width of 0 never wraps
  Vec2 alignment{0, 0};     // where the text block sits in the box: 0..1 across, 0..1 down
  Color color{1, 1, 1, 1};  // colour of text outside <color> tags
  float lineSpacing = 1;
};

struct LaidGlyph {
  Vec2 min{0, 0};   // top-left of the glyph quad, layout units from the box's top-left (y down)
  Vec2 size{0, 0};
  Vec2 uvMin{0, 0}, uvMax{0, 0};
  Color color;
  bool italic = false;  // drawn slanted
  char32_t cp = 0;      // the character it draws
  int line = 0;         // which line it is on, from 0
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  Vec2 extent{0, 0};    // width of the widest line and total height, layout units
  int lineCount = 0;
  uint64_t atlasGeneration = 0;  // the layout's UVs are valid while the atlas has this generation
};

// Rich-text parsing on its own: the visible characters with their styles.
struct TextStyle {
  float size = 14;
  Color color{1, 1, 1, 1};
  bool bold = false;
  bool italic = false;
  bool operator==(const TextStyle&) const = default;
};
struct StyledChar {
  char32_t cp;
  TextStyle style;
};
std::vector<StyledChar> parseRichText(std::string_view text, const TextStyle& base, bool richText);
// A colour name or #rrggbb / #rrggbbaa / #rgb; false when it is neither.
bool parseColorText(std::string_view value, Color& out);

TextLayout layoutText(std::string_view text, const TextLayoutParams& params, FontLibrary& fonts, GlyphAtlas& atlas);

}  // namespace engine
