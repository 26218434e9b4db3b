#pragma once
// Where content files are looked for, in order: $SPOTON_ASSETS_DIR, then an "assets" folder
// beside the program or in any folder above it, then the source tree's assets/ (so a build
// folder runs without installing).
#include <filesystem>
#include <string_view>
#include <vector>

namespace engine {

std::vector<std::filesystem::path> assetFolders();
// The same folders, each joined with `fileName`.
std::vector<std::filesystem::path> assetCandidates(std::string_view fileName);

}  // namespace engine
