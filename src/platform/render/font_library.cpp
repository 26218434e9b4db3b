/*
 * Turns a family name into a chain of open FreeType faces, and a character into a face and glyph
 * of that chain. chain() opens families through openFamily, which asks FontLookup first and the
 * fixed paths second; resolve() then walks the faces in order. Families, chains and resolved
 * characters are all cached, failures included, so a font installed while the program runs is not
 * noticed for a family already looked up. Faces and chains are only ever appended, which keeps
 * their indices valid as ids.
 */
#include "platform/render/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/core/log.h"
#include "platform/text/font_lookup.h"

namespace engine {
namespace {

// Behind the requested family, in order. Entries that are not installed are skipped.
const std::vector<std::string>& defaultChain() {
  static const std::vector<std::string> families = {
      "DejaVu Sans",          // Latin UI font
      "Noto Sans CJK SC",     // Chinese
      "WenQuanYi Micro Hei",  // Chinese, when Noto CJK is missing
      "Noto Sans Symbols2",   // symbols DejaVu lacks, where installed
      "Symbola",
  };
  return families;
}

// Where the Debian packages of the install script put these fonts, for machines on which
// fontconfig cannot be asked (no configuration, a sandbox).
struct KnownPath {
  const char* family;
  const char* path;
  int index;
};
constexpr KnownPath kKnownPaths[] = {
    {"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
    // Faces in the collection: JP 0, KR 1, SC 2, TC 3, HK 4.
    {"Noto Sans CJK SC", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2},
    {"WenQuanYi Micro Hei", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
};

}  // namespace

FontLibrary::FontLibrary() {
  if (FT_Init_FreeType(&ft_) != 0) {
    ft_ = nullptr;
    Log::error("FreeType could not be initialised; text will not be drawn");
  }
}

FontLibrary::~FontLibrary() {
  // Faces go before the library, because FT_Done_FreeType destroys those still open and their
  // pointers would dangle.
  for (Face& f : faces_)
    if (f.ft) FT_Done_Face(f.ft);
  if (ft_) FT_Done_FreeType(ft_);
}

FontLibrary& FontLibrary::instance() {
  static FontLibrary lib;
  return lib;
}

int FontLibrary::openFile(const std::string& family, const std::string& path, int index) {
  if (!ft_) return -1;
  FT_Face face = nullptr;
  if (FT_New_Face(ft_, path.c_str(), index, &face) != 0 || !face) {
    Log::warning("font \"" + family + "\" at " + path + " could not be opened; it is left out");
    return -1;
  }
  // Bitmap-only faces are turned away before the metrics below, which divide by units_per_EM, a
  // value that has meaning only for scalable faces.
  if (!FT_IS_SCALABLE(face)) {
    FT_Done_Face(face);
    Log::warning("font \"" + family + "\" at " + path + " is not scalable; it is left out");
    return -1;
  }
  FT_Select_Charmap(face, FT_ENCODING_UNICODE);
  Face f;
  f.ft = face;
  f.hasKerning = FT_HAS_KERNING(face);
  f.info.family = family;
  f.info.path = path;
  f.info.faceIndex = index;
  // Font units become fractions of the em, and FreeType's negative descender turns positive: with
  // 2048 units per em, a descender of -512 gives 0.25, or 8 pixels at size 32.
  const float em = static_cast<float>(face->units_per_EM);
  f.info.ascender = face->ascender / em;
  f.info.descender = -face->descender / em;
  f.info.lineHeight = face->height / em;
  faces_.push_back(f);
  return static_cast<int>(faces_.size() - 1);
}

int FontLibrary::openFamily(std::string_view family) {
  // A stored -1 also counts as found, so a missing family costs one lookup and logs its warnings
  // once.
  if (auto it = faceByFamily_.find(family); it != faceByFamily_.end()) return it->second;
  int id = -1;
  std::optional<FontFile> file;
  try {
    file = FontLookup::current().find(family, 32);
  } catch (const std::exception& e) {
    Log::warning("looking up font \"" + std::string(family) + "\" failed: " + e.what());
  }
  if (file) id = openFile(std::string(family), file->path, file->faceIndex);
  // Reached both when the lookup found nothing and when the file it named could not be opened.
  if (id < 0)
    for (const KnownPath& k : kKnownPaths)
      if (family == k.family && std::filesystem::exists(k.path)) id = openFile(k.family, k.path, k.index);
  faceByFamily_.emplace(std::string(family), id);
  return id;
}

FontLibrary::ChainId FontLibrary::chain(std::string_view family) {
  if (auto it = chainByFamily_.find(family); it != chainByFamily_.end()) return it->second;
  Chain c;
  auto add = [&](std::string_view fam) {
    int id = openFamily(fam);
    // Keeps a face from being listed twice: asking for "DejaVu Sans" adds it first, and the
    // default chain's entry then yields the same id and is skipped.
    if (id >= 0 && std::find(c.faces.begin(), c.faces.end(), id) == c.faces.end()) c.faces.push_back(id);
  };
  if (!family.empty()) add(family);
  for (const auto& fam : defaultChain()) add(fam);
  // An empty chain is still stored and gets an id; resolve() then returns face -1, and the flag
  // limits the error to one for the whole library.
  if (c.faces.empty() && !reportedNoFonts_) {
    reportedNoFonts_ = true;
    Log::error("no font could be opened (install fonts-dejavu-core and fonts-noto-cjk); texts are not drawn");
  }
  chains_.push_back(std::move(c));
  ChainId id = static_cast<ChainId>(chains_.size() - 1);
  chainByFamily_.emplace(std::string(family), id);
  return id;
}

GlyphRef FontLibrary::resolve(ChainId chainId, char32_t cp) {
  Chain& c = chains_[chainId];
  if (auto it = c.cache.find(cp); it != c.cache.end()) return it->second;
  // Starts as the missing-glyph answer, glyph 0 of the first face, and is replaced only when some
  // face has the character.
  GlyphRef ref;
  if (!c.faces.empty()) ref.face = c.faces.front();
  for (int face : c.faces) {
    FT_UInt g = FT_Get_Char_Index(faces_[face].ft, cp);
    // FreeType returns index 0 for a character the face lacks, so the search moves on to the next
    // face.
    if (g != 0) {
      ref = {face, g};
      break;
    }
  }
  // Misses are cached as well, sparing a walk through the whole chain each time an unsupported
  // character is drawn.
  c.cache.emplace(cp, ref);
  return ref;
}

std::vector<std::string> FontLibrary::chainFamilies(ChainId chainId) const {
  std::vector<std::string> out;
  for (int f : chains_[chainId].faces) out.push_back(faces_[f].info.family);
  return out;
}

int FontLibrary::primaryFace(ChainId chainId) const {
  const auto& f = chains_[chainId].faces;
  return f.empty() ? -1 : f.front();
}

FT_FaceRec_* FontLibrary::sizedFace(int face, int px) {
  Face& f = faces_[face];
  // The size is state of the shared face, so a pointer obtained earlier changes size with the next
  // call for another px. Finish with one size before asking for the next.
  if (f.currentPx != px) {
    FT_Set_Pixel_Sizes(f.ft, 0, static_cast<FT_UInt>(px));
    f.currentPx = px;
  }
  return f.ft;
}

float FontLibrary::kerning(int face, uint32_t left, uint32_t right, int px) {
  // Accepts face -1 from an empty chain, and skips resizing the face when it has no kerning table.
  if (face < 0 || !faces_[face].hasKerning) return 0;
  FT_Vector k{0, 0};
  if (FT_Get_Kerning(sizedFace(face, px), left, right, FT_KERNING_DEFAULT, &k) != 0) return 0;
  // FreeType gives 26.6 fixed point, 64 units to the pixel: -96 becomes -1.5, pulling the right
  // glyph closer.
  return static_cast<float>(k.x) / 64.0f;
}

}  // namespace engine
