/*
 * Finds the font file for a family name and pixel size through one shared FontLookup, which
 * current() creates on first use: fontconfig natively, the packaged fonts on the web. setCurrent
 * swaps it, for example for FakeFontLookup, which answers from its own table and records what was
 * asked.
 */
#include "platform/text/font_lookup.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

#include <cctype>
#include <stdexcept>

namespace engine {

namespace {

#ifndef __EMSCRIPTEN__
// Fontconfig's own rule for family names: case and blanks do not matter.
std::string familyKey(std::string_view s) {
  std::string out;
  // Non-ASCII names have bytes that are negative as plain char, which tolower must not be given;
  // hence the cast.
  for (char c : s)
    if (c != ' ' && c != '\t') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class FontconfigLookup final : public FontLookup {
 public:
  ~FontconfigLookup() override {
    if (config_) FcConfigDestroy(config_);
  }

  // Fontconfig offers its nearest font when the family is missing, so a match counts only if it
  // carries the wanted name; otherwise the result is empty.
  std::optional<FontFile> find(std::string_view family, int sizePx) override {
    if (!config_) {
      config_ = FcInitLoadConfigAndFonts();
      if (!config_) throw std::runtime_error("fontconfig could not load its configuration");
    }
    const std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) throw std::bad_alloc();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, sizePx);
    // FcFontMatch expects both substitutions to have been applied to the pattern first.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return std::nullopt;

    std::optional<FontFile> out;
    const std::string wanted = familyKey(name);
    // A font carries its family in several languages ("微软雅黑", "Microsoft YaHei"): any may count.
    FcChar8* fam = nullptr;
    bool same = false;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i)
      if (familyKey(reinterpret_cast<const char*>(fam)) == wanted) same = true;
    FcChar8* file = nullptr;
    if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      // Picks the face within a collection file; stays 0 if the font names none.
      int index = 0;
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      out = FontFile{name, reinterpret_cast<const char*>(file), index, sizePx};
    }
    // fam and file point into match, so it is freed only after their last use.
    FcPatternDestroy(match);
    return out;
  }

 private:
  FcConfig* config_ = nullptr;
};
#endif

std::shared_ptr<FontLookup>& slot() {
  static std::shared_ptr<FontLookup> s;
  return s;
}

}  // namespace

#ifndef __EMSCRIPTEN__
std::shared_ptr<FontLookup> makeFontconfigLookup() { return std::make_shared<FontconfigLookup>(); }
#endif

// The reference lasts only while the lookup does; setCurrent may destroy it.
FontLookup& FontLookup::current() {
  auto& s = slot();
#ifdef __EMSCRIPTEN__
  if (!s) s = makePackagedFontLookup();  // no fontconfig in a browser: the fonts of the data package
#else
  if (!s) s = makeFontconfigLookup();
#endif
  return *s;
}

// Passing null makes the next current() create the default again.
void FontLookup::setCurrent(std::shared_ptr<FontLookup> lookup) { slot() = std::move(lookup); }

std::optional<FontFile> FakeFontLookup::find(std::string_view family, int sizePx) {
  // Recorded first, so failing and unknown families are listed too.
  requests_.emplace_back(family);
  if (failing_.count(family)) throw std::runtime_error("font system failure for " + std::string(family));
  auto it = installed_.find(family);
  if (it == installed_.end()) return std::nullopt;
  return FontFile{std::string(family), it->second, 0, sizePx};
}

}  // namespace engine
