/*
 * Turns a string with optional markup into positioned glyphs for a text box. Markup is first
 * resolved into styled characters, which are then shaped with font and atlas data, broken into
 * lines, measured, and finally aligned inside the box. Measuring and placing work in pixels, while
 * input sizes and the resulting glyph rectangles are in canvas units, with the pixel scale
 * converting between them. Alignment needs the total height, so no glyph is placed until every
 * line has been broken and measured. Texture coordinates belong to one atlas generation, so a
 * layout that sees the generation change is run a second time.
 */
#include "platform/render/text_layout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/compat.h"
#include "platform/text/utf8.h"

namespace engine {
namespace {

// Changes only A to Z, byte for byte, so UTF-8 sequences pass through intact and the length stays
// the same. The tag parser depends on this: it tests the lowered copy but cuts values out of the
// original at the same offsets.
std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Strips blanks and both quote kinds in any mixture, without checking that quotes pair up. The
// result is a view into the argument's storage, not a copy.
std::string_view trimQuotes(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '"' || s.front() == '\'')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Text in these ranges may be broken between characters without a space, subject to the two
// punctuation rules below.
bool isCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Characters a line may not start with (closing punctuation, Chinese and Latin).
bool noBreakBefore(char32_t c) {
  static const std::u32string set = U"，。！？：；、）」』》〉】…,.!?:;)]}%";
  return set.find(c) != std::u32string::npos;
}
// Characters a line may not end with (opening brackets).
bool noBreakAfter(char32_t c) {
  static const std::u32string set = U"（「『《〈【([{";
  return set.find(c) != std::u32string::npos;
}

// A no-break space (U+00A0) is not listed, so it offers no place to break.
bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// One shaped character on a line. Positions are relative to the line's own start, so items moved
// to a new line must have their x rebased.
struct Item {
  char32_t cp;
  GlyphRef ref;
  int px;
  TextStyle style;
  AtlasGlyph glyph;
  float x = 0;        // pen position, pixels from the line start
  float advance = 0;  // pixels, kerning with the next character included
};

}  // namespace

// Accepts hex digits after '#', or a colour name in any letter case. On failure `out` is left
// untouched.
bool parseColorText(std::string_view value, Color& out) {
  value = trimQuotes(value);
  if (value.empty()) return false;
  if (value.front() == '#') {
    value.remove_prefix(1);
    int v[8];
    for (size_t i = 0; i < value.size() && i < 8; ++i)
      if ((v[i] = hexDigit(value[i])) < 0) return false;
    // Short form: each digit is a whole channel, so "#f80" gives 15/15, 8/15 and 0, with alpha 1.
    // Entries of v past the digits given are unset, so each form reads only as many as its length
    // guarantees.
    if (value.size() == 3 || value.size() == 4) {
      out = {v[0] / 15.0f, v[1] / 15.0f, v[2] / 15.0f, value.size() == 4 ? v[3] / 15.0f : 1.0f};
      return true;
    }
    if (value.size() == 6 || value.size() == 8) {
      auto byte = [&](int i) { return (v[2 * i] * 16 + v[2 * i + 1]) / 255.0f; };
      out = {byte(0), byte(1), byte(2), value.size() == 8 ? byte(3) : 1.0f};
      return true;
    }
    // Other digit counts, such as 5 or 9, are rejected rather than padded or cut.
    return false;
  }
  struct Named {
    const char* name;
    int r, g, b;
  };
  static const Named names[] = {
      {"aqua", 0, 255, 255},       {"black", 0, 0, 0},         {"blue", 0, 0, 255},
      {"brown", 165, 42, 42},      {"cyan", 0, 255, 255},      {"darkblue", 0, 0, 160},
      {"fuchsia", 255, 0, 255},    {"green", 0, 128, 0},       {"grey", 128, 128, 128},
      {"gray", 128, 128, 128},     {"lightblue", 173, 216, 230}, {"lime", 0, 255, 0},
      {"magenta", 255, 0, 255},    {"maroon", 128, 0, 0},      {"navy", 0, 0, 128},
      {"olive", 128, 128, 0},      {"orange", 255, 165, 0},    {"purple", 128, 0, 128},
      {"red", 255, 0, 0},          {"silver", 192, 192, 192},  {"teal", 0, 128, 128},
      {"white", 255, 255, 255},    {"yellow", 255, 255, 0},
  };
  const std::string key = lowerAscii(value);
  for (const Named& n : names)
    if (key == n.name) {
      out = Color::rgba8(n.r, n.g, n.b);
      return true;
    }
  return false;
}

// Gives one entry per decoded character, each carrying its complete style, so later steps need no
// knowledge of tags. A tag left open applies to the end of the text.
std::vector<StyledChar> parseRichText(std::string_view text, const TextStyle& base, bool richText) {
  std::vector<StyledChar> out;
  out.reserve(text.size());
  // One stack per tag kind, so </color> closes the latest colour even inside a <size>.
  std::vector<float> sizes;
  std::vector<Color> colors;
  // Counters rather than flags, so nested tags work: in "<b><b>x</b>y</b>" the y is still bold.
  int bold = 0, italic = 0;
  auto style = [&] {
    TextStyle s = base;
    if (!sizes.empty()) s.size = sizes.back();
    if (!colors.empty()) s.color = colors.back();
    s.bold = base.bold || bold > 0;
    s.italic = base.italic || italic > 0;
    return s;
  };
  // Tries to read a tag at text[pos] == '<'; on success applies it and returns its length.
  auto tryTag = [&](size_t pos) -> size_t {
    const size_t close = text.find('>', pos + 1);
    if (close == std::string_view::npos) return 0;
    const std::string_view body = text.substr(pos + 1, close - pos - 1);
    const size_t len = close - pos + 1;
    const std::string lower = lowerAscii(body);
    if (lower == "b") return ++bold, len;
    if (lower == "i") return ++italic, len;
    // A closing tag with nothing open returns 0, so it shows up as ordinary text.
    if (lower == "/b") return bold > 0 ? (--bold, len) : 0;
    if (lower == "/i") return italic > 0 ? (--italic, len) : 0;
    if (lower == "/size") return sizes.empty() ? 0 : (sizes.pop_back(), len);
    if (lower == "/color") return colors.empty() ? 0 : (colors.pop_back(), len);
    if (lower.starts_with("size=")) {
      std::string_view num = trimQuotes(body.substr(5));
      float v = 0;
      auto r = compat::from_chars(num.data(), num.data() + num.size(), v);
      // The whole value must be a number, so "12px" is refused. Writing the test as !(v > 0) turns
      // away NaN along with zero and negatives.
      if (r.ec != std::errc() || r.ptr != num.data() + num.size() || !(v > 0)) return 0;
      sizes.push_back(v);
      return len;
    }
    if (lower.starts_with("color=")) {
      Color c;
      if (!parseColorText(body.substr(6), c)) return 0;
      colors.push_back(c);
      return len;
    }
    return 0;
  };

  size_t pos = 0;
  while (pos < text.size()) {
    if (richText && text[pos] == '<') {
      if (size_t n = tryTag(pos)) {
        pos += n;
        continue;
      }
    }
    // A '<' that starts no valid tag also lands here and is kept as a character. The loop has no
    // other step, so decodeAt must move pos forward.
    const char32_t cp = utf8::decodeAt(text, pos);
    out.push_back({cp, style()});
  }
  return out;
}

namespace {

TextLayout layoutOnce(std::string_view text, const TextLayoutParams& p, FontLibrary& fonts, GlyphAtlas& atlas,
                      bool mayRetry) {
  TextLayout out;
  const uint64_t generationAtStart = atlas.generation();
  // The floor keeps the later divisions by scale finite when the scale is zero or negative.
  const float scale = std::max(p.pixelScale, 1e-3f);
  TextStyle base;
  base.size = p.fontSize;
  base.color = p.color;
  const std::vector<StyledChar> chars = parseRichText(text, base, p.richText);
  const FontLibrary::ChainId chain = fonts.chain(p.family);
  const int primary = fonts.primaryFace(chain);
  if (primary < 0) return out;
  const FontFaceInfo metrics = fonts.faceInfo(primary);
  // Zero means no wrapping: lines then end only at newlines.
  const float maxWidthPx = (p.wrap && p.box.x > 0) ? p.box.x * scale : 0;

  struct Line {
    std::vector<Item> items;
    float width = 0;  // pixels, trailing blanks excluded
  };
  // Starts with one line, so empty text still measures as one line high.
  std::vector<Line> lines(1);

  auto lineWidth = [](const std::vector<Item>& items) {
    float w = 0;
    for (const Item& it : items)
      if (!isSpace(it.cp)) w = std::max(w, it.x + std::max(it.advance, it.glyph.bearing.x + it.glyph.size.x));
    return w;
  };

  for (size_t i = 0; i < chars.size(); ++i) {
    const StyledChar& sc = chars[i];
    if (sc.cp == U'\r') {
      if (i + 1 < chars.size() && chars[i + 1].cp == U'\n') continue;  // "\r\n" is one break
      continue;  // a lone carriage return moves nothing
    }
    if (sc.cp == U'\n') {
      lines.emplace_back();
      continue;
    }
    Item it;
    it.cp = sc.cp == U'\t' ? U' ' : sc.cp;
    it.style = sc.style;
    // Example: size 18 at scale 1.5 gives 27 pixels. The clamp also bounds sizes that come from
    // tags.
    it.px = std::clamp(static_cast<int>(std::lround(sc.style.size * scale)), 1, 256);
    it.ref = fonts.resolve(chain, it.cp);
    if (it.ref.face < 0) continue;
    it.glyph = atlas.glyph(it.ref, it.px, sc.style.bold);
    it.advance = it.glyph.advance;

    std::vector<Item>& items = lines.back().items;
    float x = 0;
    if (!items.empty()) {
      Item& prev = items.back();
      // Kerning applies only within one face at one size. It is added to the previous item's
      // advance before x is taken from it, so this character lands at the kerned position.
      if (prev.ref.face == it.ref.face && prev.px == it.px)
        prev.advance += fonts.kerning(it.ref.face, prev.ref.glyph, it.ref.glyph, it.px);
      x = prev.x + prev.advance;
    }
    it.x = x;
    items.push_back(it);

    // Blanks never force a break; they may hang past the edge, and lineWidth ignores them at the
    // line's end.
    if (maxWidthPx <= 0 || isSpace(it.cp)) continue;
    const float right = it.x + std::max(it.advance, it.glyph.bearing.x + it.glyph.size.x);
    // Half a pixel of overshoot is tolerated. A lone character stays even if it is too wide, since
    // moving it would only leave an empty line behind.
    if (right <= maxWidthPx + 0.5f || items.size() == 1) continue;
    // Overflow: break at the last opportunity before this character, else just before it.
    size_t breakAt = 0;  // index of the first item of the new line
    // Searches backwards for the latest break. If "hello wor" overflows at the r, k stops at 6,
    // the w, so "wor" moves down and the space stays on the old line.
    for (size_t k = items.size() - 1; k > 0; --k) {
      const char32_t a = items[k - 1].cp, b = items[k].cp;
      const bool opportunity = (isSpace(a) && !isSpace(b)) ||
                               ((isCjk(a) || isCjk(b)) && !isSpace(b) && !noBreakBefore(b) && !noBreakAfter(a));
      if (opportunity) {
        breakAt = k;
        break;
      }
    }
    if (breakAt == 0) breakAt = items.size() - 1;
    Line next;
    next.items.assign(items.begin() + static_cast<ptrdiff_t>(breakAt), items.end());
    items.erase(items.begin() + static_cast<ptrdiff_t>(breakAt), items.end());
    const float shift = next.items.front().x;
    for (Item& m : next.items) m.x -= shift;
    // This may reallocate `lines` and leave the `items` reference dangling, so nothing may use it
    // after this point.
    lines.push_back(std::move(next));
  }

  // Vertical metrics come from the chain's first font, so that Chinese and Latin characters
  // share one baseline whatever font each was drawn with.
  struct LineBox {
    float ascent, height, width;
  };
  std::vector<LineBox> boxes;
  float totalHeight = 0, maxWidth = 0;
  for (Line& l : lines) {
    // An empty line has no items to measure, so it takes its height from the base font size.
    float px = std::max(1.0f, p.fontSize * scale);
    float pitch = metrics.lineHeight * px;
    if (!l.items.empty()) {
      px = 0;
      pitch = 0;
      // Chinese fonts ask for more room between lines than Latin ones; a line gets the most
      // any of its fonts asks for.
      for (const Item& it : l.items) {
        px = std::max(px, static_cast<float>(it.px));
        pitch = std::max(pitch, fonts.faceInfo(it.ref.face).lineHeight * static_cast<float>(it.px));
      }
      pitch = std::max(pitch, metrics.lineHeight * px);
    }
    LineBox b{metrics.ascender * px, pitch * p.lineSpacing, lineWidth(l.items)};
    boxes.push_back(b);
    totalHeight += b.height;
    maxWidth = std::max(maxWidth, b.width);
  }
  // The last line needs no spacing below it beyond the font's descent.
  if (!boxes.empty()) {
    LineBox& last = boxes.back();
    // Dividing the ascent by the ascender recovers the line's pixel size. With size 20, ascender
    // 0.9, descender 0.2 and line height 36, tight is 22 and 14 pixels are trimmed.
    const float tight = last.ascent / metrics.ascender * (metrics.ascender + metrics.descender);
    totalHeight -= std::max(0.0f, last.height - tight);
  }

  const Vec2 boxPx = p.box * scale;
  // Alignment 0 puts the text at the top, 0.5 in the middle and 1 at the bottom. Text taller than
  // the box gives a negative start: box 100, text 140, alignment 0.5 starts at -20.
  float y = (boxPx.y - totalHeight) * p.alignment.y;
  for (size_t li = 0; li < lines.size(); ++li) {
    const LineBox& b = boxes[li];
    const float x0 = (boxPx.x - b.width) * p.alignment.x;
    const float baseline = std::round(y + b.ascent);
    for (const Item& it : lines[li].items) {
      // Glyphs without a picture, such as blanks, are not emitted; their advance is already part
      // of the following positions.
      if (it.glyph.size.x <= 0) continue;
      LaidGlyph g;
      // The pen is rounded to whole pixels before the bearing is added, and only then converted
      // back to canvas units.
      g.min = Vec2(std::round(x0 + it.x) + it.glyph.bearing.x, baseline + it.glyph.bearing.y) / scale;
      g.size = it.glyph.size / scale;
      g.uvMin = it.glyph.uvMin;
      g.uvMax = it.glyph.uvMax;
      g.color = it.style.color;
      g.italic = it.style.italic;
      g.cp = it.cp;
      g.line = static_cast<int>(li);
      out.glyphs.push_back(g);
    }
    y += b.height;
  }
  out.extent = Vec2(maxWidth, totalHeight) / scale;
  out.lineCount = static_cast<int>(lines.size());
  // If the atlas started a new generation part way, the glyphs placed before are stale: lay
  // out once more into the fresh atlas. A text too big for a whole atlas keeps what it got.
  if (atlas.generation() != generationAtStart && mayRetry) return layoutOnce(text, p, fonts, atlas, false);
  // Records which atlas generation the texture coordinates belong to, so a holder of this layout
  // can tell when they have gone stale.
  out.atlasGeneration = atlas.generation();
  return out;
}

}  // namespace

TextLayout layoutText(std::string_view text, const TextLayoutParams& p, FontLibrary& fonts, GlyphAtlas& atlas) {
  return layoutOnce(text, p, fonts, atlas, true);
}

}  // namespace engine
