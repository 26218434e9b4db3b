// vehicles.json: any text is accepted or refused with a message naming the file, never a crash;
// what is accepted lies in the plausible ranges the physics can take.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/vehicle/vehicle_spec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const engine::VehicleSpecFile f = engine::parseVehicleSpecs(text, "vehicles.json");
  if (!f.ok()) {
    if (f.error.rfind("vehicles.json: ", 0) != 0 || !f.vehicles.empty()) std::abort();
    return 0;
  }
  if (f.vehicles.size() < 3) std::abort();
  for (const engine::VehicleSpec& s : f.vehicles) {
    if (!(s.massKg > 0 && s.massKg <= 60000) || s.wheels.size() < 4 || s.wheels.size() > 16) std::abort();
    if (!(s.bodySizeM.z > 0 && s.bodySizeM.z <= 25)) std::abort();
    const float t = s.torqueAt(s.engine.redlineRpm * 0.5f);
    if (!std::isfinite(t) || !std::isfinite(s.wheelbaseM()) || !std::isfinite(s.steeredAxleOffsetM())) std::abort();
  }
  return 0;
}
