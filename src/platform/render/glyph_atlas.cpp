/*
 * Serves glyph lookups from a hash map; on a miss FreeType draws the glyph, a shelf gives it a
 * spot and its coverage bytes are copied into the CPU-side image. Writes widen a single dirty row
 * range that lasts until clearDirty(). A miss can empty the whole atlas, so references and texture
 * coordinates obtained earlier hold only while generation() is unchanged.
 */
#include "platform/render/glyph_atlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>

#include "platform/core/log.h"

namespace engine {
namespace {
constexpr int kPadding = 1;  // blank texels around each glyph so filtering never bleeds
}

GlyphAtlas::GlyphAtlas(FontLibrary& fonts, int sizePx)
    : fonts_(fonts), size_(sizePx), pixels_(static_cast<size_t>(sizePx) * sizePx, 0) {}

void GlyphAtlas::reset() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  shelves_.clear();
  shelfTop_ = 0;
  glyphs_.clear();
  ++generation_;
  markDirty(0, size_);
}

void GlyphAtlas::markDirty(int y0, int y1) {
  // Equal ends mean empty: merging with the 0, 0 left by clearDirty() would drag the start to row
  // 0.
  if (dirtyBegin_ == dirtyEnd_) {
    dirtyBegin_ = y0;
    dirtyEnd_ = y1;
  } else {
    dirtyBegin_ = std::min(dirtyBegin_, y0);
    dirtyEnd_ = std::max(dirtyEnd_, y1);
  }
}

// Shelf packing: glyphs of a size share a row. A shelf takes glyphs up to its height and not
// much smaller (so big shelves are not wasted on small letters).
bool GlyphAtlas::place(int w, int h, int& x, int& y) {
  if (w > size_ || h > size_) return false;
  // First fit wins. A shelf 20 high takes heights 14 to 20: 14 * 10 reaches 20 * 7, 13 * 10 does
  // not.
  for (Shelf& s : shelves_)
    if (h <= s.height && h * 10 >= s.height * 7 && s.x + w <= size_) {
      x = s.x;
      y = s.y;
      s.x += w;
      return true;
    }
  if (shelfTop_ + h > size_) return false;
  shelves_.push_back({shelfTop_, h, w});
  x = 0;
  y = shelfTop_;
  shelfTop_ += h;
  return true;
}

AtlasGlyph GlyphAtlas::rasterise(const Key& key) {
  AtlasGlyph out;
  if (key.face < 0) return out;
  FT_Face face = fonts_.sizedFace(key.face, key.px);
  if (FT_Load_Glyph(face, key.glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return out;
  if (key.bold) FT_GlyphSlot_Embolden(face->glyph);
  // In 1/64 pixel, so 640 gives 10; read after emboldening, which can widen it.
  out.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return out;
  const FT_Bitmap& bm = face->glyph->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // Blanks such as a space keep their advance but take no room.
  if (w == 0 || h == 0) return out;

  int x = 0, y = 0;
  if (!place(w + 2 * kPadding, h + 2 * kPadding, x, y)) {
    // Full: start again. Layouts of the old generation are rebuilt by their owners.
    Log::info("glyph atlas full; starting a new generation");
    reset();
    // With no shelves left, this fails only for a padded glyph larger than the atlas.
    if (!place(w + 2 * kPadding, h + 2 * kPadding, x, y)) return out;
  }
  // Copied row by row because pitch may differ from the width.
  for (int row = 0; row < h; ++row)
    std::memcpy(&pixels_[static_cast<size_t>(y + kPadding + row) * size_ + x + kPadding],
                bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch, static_cast<size_t>(w));
  markDirty(y, y + h + 2 * kPadding);
  const float inv = 1.0f / static_cast<float>(size_);
  out.uvMin = Vec2(x + kPadding, y + kPadding) * inv;
  out.uvMax = Vec2(x + kPadding + w, y + kPadding + h) * inv;
  out.bearing = Vec2(static_cast<float>(face->glyph->bitmap_left), static_cast<float>(-face->glyph->bitmap_top));
  out.size = Vec2(w, h);
  return out;
}

const AtlasGlyph& GlyphAtlas::glyph(GlyphRef ref, int px, bool bold) {
  // Clamped before the lookup, so 300 and 256 share one entry.
  const Key key{ref.face, ref.glyph, std::clamp(px, 4, 256), bold};
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  AtlasGlyph g = rasterise(key);
  // Inserted after rasterise(), since its reset() may clear the map.
  return glyphs_.emplace(key, g).first->second;
}

}  // namespace engine
