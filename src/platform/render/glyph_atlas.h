#pragma once
// Rasterised glyphs packed into one single-channel texture image, filled lazily: a glyph is
// drawn by FreeType the first time some text needs it at that pixel size and kept after.
// The renderer uploads the rows that changed (dirtyRows) before drawing.
//
// When the atlas is full it is emptied and refilled from scratch (generation() grows), which
// invalidates every layout made before; the renderer lays text out again when it sees a new
// generation. A menu's worth of text at two or three sizes fills a small part of it.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font_library.h"

namespace engine {

struct AtlasGlyph {
  Vec2 uvMin{0, 0}, uvMax{0, 0};  // texture coordinates, 0..1
  Vec2 bearing{0, 0};             // pixels from the pen position to the bitmap's top-left (y down)
  Vec2 size{0, 0};                // bitmap size in pixels (0 for blanks)
  float advance = 0;              // pixels
};

class GlyphAtlas {
 public:
  explicit GlyphAtlas(FontLibrary& fonts, int sizePx = 2048);

  // The glyph at this pixel size, rasterising it now if needed. Sizes are clamped to 4..256.
  const AtlasGlyph& glyph(GlyphRef ref, int px, bool bold);

  int size() const { return size_; }
  const uint8_t* pixels() const { return pixels_.data(); }
  uint64_t generation() const { return generation_; }
  size_t glyphCount() const { return glyphs_.size(); }
  // Fraction of the atlas rows taken by shelves.
  float fill() const { return static_cast<float>(shelfTop_) / size_; }

  // Rows [begin, end) changed since the last clearDirty(); begin == end when nothing did.
  int dirtyBegin() const { return dirtyBegin_; }
  int dirtyEnd() const { return dirtyEnd_; }
  void clearDirty() { dirtyBegin_ = dirtyEnd_ = 0; }

  // Empties the atlas (next generation).
  void reset();

 private:
  struct Key {
    int face;
    uint32_t glyph;
    int px;
    bool bold;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return (static_cast<size_t>(k.glyph) * 73856093u) ^ (static_cast<size_t>(k.face) * 19349663u) ^
             (static_cast<size_t>(k.px) * 83492791u) ^ (k.bold ? 0x9e3779b9u : 0u);
    }
  };
  struct Shelf {
    int y, height, x;
  };
  bool place(int w, int h, int& x, int& y);
  void markDirty(int y0, int y1);
  AtlasGlyph rasterise(const Key& key);

  FontLibrary& fonts_;
  int size_;
  std::vector<uint8_t> pixels_;
  std::vector<Shelf> shelves_;
  int shelfTop_ = 0;
  std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
  uint64_t generation_ = 1;
  int dirtyBegin_ = 0, dirtyEnd_ = 0;
};

}  // namespace engine
