#pragma once
// The vehicle specs of assets/vehicles.json, read once per process on first use.
//
// The file is looked for as "vehicles.json" in $SPOTON_ASSETS_DIR, then in an "assets" folder
// beside the program or above it, then in the source tree's assets/. A file that is missing or
// refused (see vehicle_spec.h) is logged once as an error naming the file, the vehicle and the
// field, and every vehicle index then drives as fallbackVehicleSpec(): the game stays playable.
// count() then still answers as many indices as the refused file listed (at least
// kStandInVehicles), so scenes that make one vehicle per index keep all of them.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/vehicle/vehicle_spec.h"

namespace engine {

class VehicleLibrary {
 public:
  VehicleLibrary() = delete;

  // The vehicle data of a vehicle index (0 car, 1 bus, 2 truck, 3.. garage extras). An index the file
  // does not have gets vehicle 0's data, with a warning.
  static VehicleSpec vehicleSpec(int vehicleIndex);
  // Vehicle indices there are: the file's vehicles, or the stand-ins after a refusal.
  static int count();
  // The shipped file's six (car, bus, truck and three garage extras); a cap keeps a huge
  // refused list from making thousands of stand-ins.
  static constexpr size_t kStandInVehicles = 6;
  static constexpr size_t kMaxStandIns = 64;
  // Why the file was refused; empty when it was accepted.
  static std::string loadError();

  // Reads this file in place of the default one (tools and tests). Returns false, keeping the
  // fallback, when it is refused; the reason is in loadError().
  static bool loadFile(const std::filesystem::path& path);
  // Puts the built-in vehicle data (fallbackVehicleSpec(), under the vehicle's own name) in
  // place of one vehicle that the game cannot use, logging `why` as an error: for a vehicle
  // the level layouts cannot be built for. Nothing changes for an index the file does not have.
  static void standInFor(int vehicleIndex, const std::string& why);
  // Puts these specs in place (tests that tune a vehicle).
  static void useSpecs(std::vector<VehicleSpec> specs);
  // Forgets what was read, so the next use reads the default file again.
  static void reset();

  static std::filesystem::path defaultPath();
};

}  // namespace engine
