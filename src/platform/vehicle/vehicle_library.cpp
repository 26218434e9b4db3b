#include "platform/vehicle/vehicle_library.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/core/content_library.h"
#include "platform/core/log.h"

namespace engine {
namespace {

struct Library {
  std::vector<VehicleSpec> specs;
  std::string error;
  int standIns = 0;  // vehicle indices the fallback car answers for after a refusal
};

// How many vehicles a refused file meant to have: the length of its "vehicles" list when the
// text is JSON at all, and never fewer than the shipped file's car, bus, truck and extras, so
// that every index the scenes and menu.json name still has a vehicle.
int standInCount(std::string_view text) {
  // A list of 3 gives 6 and a list of 200 gives 64; text that is not JSON leaves this at 0, which
  // is raised to 6.
  size_t listed = 0;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_object() && doc.contains("vehicles") && doc["vehicles"].is_array()) listed = doc["vehicles"].size();
  return static_cast<int>(std::clamp<size_t>(listed, VehicleLibrary::kStandInVehicles, VehicleLibrary::kMaxStandIns));
}

bool readInto(Library& l, const std::filesystem::path& path) {
  l.specs.clear();
  // Set before the read, so a file that cannot be read still answers for the six default indices.
  l.standIns = VehicleLibrary::kStandInVehicles;
  const std::optional<std::string> text = readContentFile(path);
  if (!text) {
    l.error = path.string() + ": cannot be read";
  } else {
    VehicleSpecFile file = parseVehicleSpecs(*text, path.filename().string());
    if (file.ok()) {
      l.specs = std::move(file.vehicles);
      l.error.clear();
      l.standIns = 0;
      return true;
    }
    l.error = file.error + " (file " + path.string() + ")";
    l.standIns = standInCount(*text);
  }
  Log::error("vehicle specs refused, every vehicle drives as a plain car: " + l.error);
  return false;
}

ContentLibrary<Library>& lib() {
  static ContentLibrary<Library> l("vehicles.json", readInto);
  return l;
}

Library& loaded() { return lib().loaded(); }

}  // namespace

std::filesystem::path VehicleLibrary::defaultPath() { return lib().defaultPath(); }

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

int VehicleLibrary::count() {
  const Library& l = loaded();
  // useSpecs with an empty list leaves standIns at 0; the floor of 1 still counts index 0, which
  // drives as the fallback car.
  return l.specs.empty() ? std::max(l.standIns, 1) : static_cast<int>(l.specs.size());
}

std::string VehicleLibrary::loadError() { return loaded().error; }

bool VehicleLibrary::loadFile(const std::filesystem::path& path) { return lib().load(path); }

void VehicleLibrary::standInFor(int vehicleIndex, const std::string& why) {
  Library& l = loaded();
  // After a refusal the list is empty, so every index returns here.
  if (vehicleIndex < 0 || static_cast<size_t>(vehicleIndex) >= l.specs.size()) return;
  VehicleSpec& s = l.specs[static_cast<size_t>(vehicleIndex)];
  Log::error("vehicle " + std::to_string(vehicleIndex) + " (" + s.name + ") is refused and drives with the built-in car's data: " + why);
  // Copied first because s refers to the list entry that the next line overwrites.
  const std::string name = s.name;
  s = fallbackVehicleSpec();
  s.name = name;
}

void VehicleLibrary::useSpecs(std::vector<VehicleSpec> specs) {
  Library& l = lib().replace();
  l.specs = std::move(specs);
  l.error.clear();
  l.standIns = 0;
}

void VehicleLibrary::reset() { lib().reset(); }

}  // namespace engine
