#pragma once
// The fonts text is drawn with (platform-internal; FreeType stays in the .cpp).
//
// A text asks for a family ("" = the UI's default). Each character is drawn with the first font
// of that family's fallback chain that has it:
//   the requested family (when installed) -> the Latin UI font (DejaVu Sans) -> a CJK font
//   (Noto Sans CJK SC, else WenQuanYi Micro Hei) -> symbol fonts where installed.
// Families are found through FontLookup (fontconfig), with the Debian paths of the packages
// the install script brings as a fallback when fontconfig finds nothing. A family that is not
// installed is left out of the chain; if no font at all can be opened, text is not drawn and
// one error says so.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace engine {

struct GlyphRef {
  int face = -1;        // index into FontLibrary's faces; -1 when no font could be opened
  uint32_t glyph = 0;   // glyph index inside that face (0 = the font's "missing" box)
  bool operator==(const GlyphRef&) const = default;
};

struct FontFaceInfo {
  std::string family;
  std::string path;
  int faceIndex = 0;
  // Per em (multiply by the pixel size).
  float ascender = 0.9f;
  float descender = 0.25f;  // positive, below the baseline
  float lineHeight = 1.17f;
};

class FontLibrary {
 public:
  using ChainId = int;

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The process-wide library (faces stay open for the life of the program).
  static FontLibrary& instance();

  // The fallback chain for `family`; built on first request and kept.
  ChainId chain(std::string_view family);
  // The glyph that draws `cp` in that chain; a character no font has maps to the first face's
  // missing-glyph box.
  GlyphRef resolve(ChainId chain, char32_t cp);
  // Families of a chain, in order (diagnostics and tests).
  std::vector<std::string> chainFamilies(ChainId chain) const;
  // The chain's first face, whose metrics set line heights.
  int primaryFace(ChainId chain) const;

  bool hasAnyFace() const { return !faces_.empty(); }
  const FontFaceInfo& faceInfo(int face) const { return faces_[face].info; }
  // The FreeType face, with its pixel size set to `px`.
  FT_FaceRec_* sizedFace(int face, int px);
  // Horizontal kerning between two glyphs of one face at `px`, in pixels.
  float kerning(int face, uint32_t left, uint32_t right, int px);

 private:
  struct Face {
    FontFaceInfo info;
    FT_FaceRec_* ft = nullptr;
    int currentPx = 0;
    bool hasKerning = false;
  };
  struct Chain {
    std::vector<int> faces;
    std::unordered_map<char32_t, GlyphRef> cache;
  };
  int openFamily(std::string_view family);
  int openFile(const std::string& family, const std::string& path, int index);

  FT_LibraryRec_* ft_ = nullptr;
  std::vector<Face> faces_;
  std::map<std::string, int, std::less<>> faceByFamily_;  // -1: looked for, not installed
  std::map<std::string, ChainId, std::less<>> chainByFamily_;
  std::vector<Chain> chains_;
  bool reportedNoFonts_ = false;
};

}  // namespace engine
