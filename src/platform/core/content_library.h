#pragma once
// The state behind a library of content read from one file of the asset folders (vehicles.json,
// levels.json): the file is found and read on first use, another file can be loaded in its
// place, and reset() forgets it (tests). The library's reader parses the text, keeps what it
// accepts and puts its own fallback in place of what it refuses.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/core/asset_paths.h"

namespace engine {

// The first copy of `fileName` in the asset folders that is a file; else the last place looked
// (so that an error names it).
inline std::filesystem::path findContentFile(std::string_view fileName) {
  const std::vector<std::filesystem::path> list = assetCandidates(fileName);
  for (const auto& p : list) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return list.empty() ? std::filesystem::path(fileName) : list.back();
}

// The whole text of a file; nullopt when it cannot be read.
inline std::optional<std::string> readContentFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class State>
class ContentLibrary {
 public:
  // Reads the file at `path` into the state (which it finds as it was left); false when the file
  // is refused.
  using Reader = bool (*)(State& state, const std::filesystem::path& path);
  ContentLibrary(std::string_view fileName, Reader read) : fileName_(fileName), read_(read) {}

  // The state, the file read first if nothing was loaded yet.
  State& loaded() {
    if (!loaded_) load(defaultPath());
    return state_;
  }
  // The state as it stands, loaded or not.
  State& current() { return state_; }
  // The state for the caller to fill in place of any file.
  State& replace() {
    loaded_ = true;
    return state_;
  }
  bool load(const std::filesystem::path& path) {
    loaded_ = true;
    return read_(state_, path);
  }
  void reset() {
    state_ = State{};
    loaded_ = false;
  }
  std::filesystem::path defaultPath() const { return findContentFile(fileName_); }

 private:
  std::string fileName_;
  Reader read_;
  State state_{};
  bool loaded_ = false;
};

}  // namespace engine
