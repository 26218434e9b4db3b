#ifdef __EMSCRIPTEN__
// The web build has no fontconfig: its data package carries subsets of the two fonts the game
// draws with (made at build time from Debian's fonts with the characters the texts use).
#include <filesystem>

#include "platform/text/font_lookup.h"

namespace engine {

namespace {

class PackagedFontLookup final : public FontLookup {
 public:
  std::optional<FontFile> find(std::string_view family, int sizePx) override {
    struct Packaged {
      std::string_view family;
      const char* path;
    };
    static constexpr Packaged kFonts[] = {
        {"DejaVu Sans", "/fonts/DejaVuSans-subset.ttf"},
        {"Noto Sans CJK SC", "/fonts/NotoSansSC-subset.otf"},
    };
    for (const Packaged& f : kFonts)
      if (f.family == family && std::filesystem::exists(f.path)) return FontFile{std::string(family), f.path, 0, sizePx};
    return std::nullopt;
  }
};

}  // namespace

std::shared_ptr<FontLookup> makePackagedFontLookup() { return std::make_shared<PackagedFontLookup>(); }

}  // namespace engine
#endif
