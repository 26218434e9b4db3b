#pragma once
// Finding an installed OS font by family name (fontconfig on desktop).
//
// Fontconfig always answers a request with *some* font, substituting the nearest it has when
// the family is not installed. A substitute is not what the caller asked for, so find() takes
// a font only when one of its family names really is the requested one (compared the way
// fontconfig compares families: ignoring case and blanks).
//
// Tests and headless runs can put a FakeFontLookup in place with FontLookup::setCurrent().
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A font face on disk and the pixel size it was asked for; the text renderer builds glyphs
// from it.
struct FontFile {
  std::string family;  // the family name as asked for
  std::string path;
  int faceIndex = 0;   // face inside a collection file (.ttc)
  int sizePx = 0;
  bool operator==(const FontFile&) const = default;
};

class FontLookup {
 public:
  virtual ~FontLookup() = default;
  // The installed font of exactly this family, or nothing. May throw when the font system
  // itself fails; callers that try several families treat that as "not found".
  virtual std::optional<FontFile> find(std::string_view family, int sizePx) = 0;

  // The lookup in use: fontconfig unless replaced.
  static FontLookup& current();
  // Replaces the lookup in use; nullptr restores the system one.
  static void setCurrent(std::shared_ptr<FontLookup> lookup);
};

// The desktop lookup. Fontconfig is initialised on first use.
std::shared_ptr<FontLookup> makeFontconfigLookup();
// The web build's lookup: the subset fonts its data package carries (in /fonts).
std::shared_ptr<FontLookup> makePackagedFontLookup();

// A lookup with a fixed set of installed families, for tests. It remembers every request.
class FakeFontLookup : public FontLookup {
 public:
  // Families that are "installed" (exact names).
  void install(std::string family, std::string path = "/fake/font.ttf") { installed_[std::move(family)] = std::move(path); }
  // Requests for these families throw, as a broken font system would.
  void failOn(std::string family) { failing_.insert(std::move(family)); }

  std::optional<FontFile> find(std::string_view family, int sizePx) override;

  const std::vector<std::string>& requests() const { return requests_; }
  void clearRequests() { requests_.clear(); }

 private:
  std::map<std::string, std::string, std::less<>> installed_;
  std::set<std::string, std::less<>> failing_;
  std::vector<std::string> requests_;
};

}  // namespace engine
