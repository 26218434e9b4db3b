#include "platform/vehicle/vehicle_library.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/asset_paths.h"
#include "platform/core/log.h"

namespace engine {
namespace {

struct Library {
  bool loaded = false;
  std::vector<VehicleSpec> specs;
  std::string error;
};

Library& lib() {
  static Library l;
  return l;
}

std::vector<std::filesystem::path> candidates() { return engine::assetCandidates("vehicles.json"); }

bool readInto(Library& l, const std::filesystem::path& path) {
  l.loaded = true;
  l.specs.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    l.error = path.string() + ": cannot be read";
  } else {
    std::ostringstream text;
    text << in.rdbuf();
    VehicleSpecFile file = parseVehicleSpecs(text.str(), path.filename().string());
    if (file.ok()) {
      l.specs = std::move(file.vehicles);
      l.error.clear();
      return true;
    }
    l.error = file.error + " (file " + path.string() + ")";
  }
  Log::error("vehicle specs refused, every vehicle drives as a plain car: " + l.error);
  return false;
}

Library& loaded() {
  Library& l = lib();
  if (!l.loaded) readInto(l, VehicleLibrary::defaultPath());
  return l;
}

}  // namespace

std::filesystem::path VehicleLibrary::defaultPath() {
  auto list = candidates();
  for (const auto& p : list) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return list.empty() ? std::filesystem::path("assets/vehicles.json") : list.back();
}

VehicleSpec VehicleLibrary::vehicleSpec(int vehicleIndex) {
  Library& l = loaded();
  if (l.specs.empty()) return fallbackVehicleSpec();
  if (vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= l.specs.size()) {
    Log::warning("vehicle index " + std::to_string(vehicleIndex) + " is not in the vehicle specs (" +
                 std::to_string(l.specs.size()) + " vehicles); it drives as vehicle 0");
    return l.specs.front();
  }
  return l.specs[static_cast<size_t>(vehicleIndex)];
}

int VehicleLibrary::count() { return static_cast<int>(loaded().specs.size()); }

std::string VehicleLibrary::loadError() { return loaded().error; }

bool VehicleLibrary::loadFile(const std::filesystem::path& path) { return readInto(lib(), path); }

void VehicleLibrary::useSpecs(std::vector<VehicleSpec> specs) {
  Library& l = lib();
  l.loaded = true;
  l.specs = std::move(specs);
  l.error.clear();
}

void VehicleLibrary::reset() { lib() = Library{}; }

}  // namespace engine
