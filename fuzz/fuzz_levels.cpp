// levels.json: any text is accepted or refused with a message naming the file, never a crash,
// and an accepted file builds every level for every shipped vehicle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/vehicle/vehicle_spec.h"
#include "scenes/level_content.h"

namespace {

// The shipped vehicles as the level loader checks the layouts against them.
std::vector<VehicleFootprint> shippedVehicles() {
  std::ifstream in(std::filesystem::path(SPOTON_SOURCE_DIR) / "assets" / "vehicles.json");
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<VehicleFootprint> out;
  const engine::VehicleSpecFile f = engine::parseVehicleSpecs(text.str());
  for (size_t i = 0; i < f.vehicles.size(); ++i) {
    VehicleFootprint v;
    v.name = f.vehicles[i].name;
    v.index = static_cast<int>(i);
    v.widthM = f.vehicles[i].bodySizeM.x;
    v.lengthM = f.vehicles[i].bodySizeM.z;
    v.centreZM = f.vehicles[i].bodyCentreM.z;
    out.push_back(v);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::setStderrEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<VehicleFootprint> vehicles = shippedVehicles();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const LevelContent c = parseLevelContent(text, "levels.json", vehicles);
  if (!c.ok()) {
    if (c.error.rfind("levels.json: ", 0) != 0) std::abort();
    return 0;
  }
  if (c.levels.size() != static_cast<size_t>(LevelContent::kLevelCount)) std::abort();
  for (size_t i = 0; i < c.levels.size(); ++i)
    for (const VehicleFootprint& v : vehicles) {
      if (!buildLevel(c.levels[i], v, c.roadObstacles(static_cast<int>(i)), nullptr)) std::abort();
      (void)timeLimitFor(c.levels[i], v);
    }
  return 0;
}
