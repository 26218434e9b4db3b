/*
 * Builds candidate paths in search order without checking that they exist, so a listed folder may
 * be missing.
 */
#include "platform/core/asset_paths.h"

#include <cstdlib>

namespace engine {

std::vector<std::filesystem::path> assetFolders() {
  std::vector<std::filesystem::path> out;
  if (const char* env = std::getenv("SPOTON_ASSETS_DIR"); env && *env) out.emplace_back(env);
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // The root is its own parent, so the break is what ends the walk there: /opt/g/bin/app gives
    // /opt/g/bin/assets, /opt/g/assets, /opt/assets, then /assets.
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      out.push_back(dir / "assets");
      if (dir == dir.parent_path()) break;
    }
  }
#ifdef SPOTON_SOURCE_DIR
  out.emplace_back(std::filesystem::path(SPOTON_SOURCE_DIR) / "assets");
#endif
  return out;
}

std::vector<std::filesystem::path> assetCandidates(std::string_view fileName) {
  std::vector<std::filesystem::path> out = assetFolders();
  for (auto& p : out) p /= fileName;
  return out;
}

}  // namespace engine
