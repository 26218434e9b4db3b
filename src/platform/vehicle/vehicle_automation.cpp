/*
 * Turns automation requests into held driving input and reads the active vehicle back as JSON. A
 * drive request is checked in full, then passes its reverse wish on and hands the pedals and
 * steering to the engine's HeldDriveInput system, which keeps them after the command returns. The
 * vehicle query changes nothing and looks the controller up afresh on each call. Bad arguments and
 * an absent vehicle surface as AutomationError.
 */
#include "platform/vehicle/vehicle_automation.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect_json.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
namespace {

// A missing argument counts as 0, so a drive request that names only "steer" also lets go of both
// pedals.
float numberArg(const Json& r, const char* name, float lo, float hi) {
  if (!r.contains(name)) return 0;
  const Json& v = r[name];
  if (!v.is_number()) throw AutomationError(std::string("\"") + name + "\" must be a number");
  double d = v.get<double>();
  // Out-of-range values are refused, not clamped: a throttle of 1.5 throws. The casts in the
  // message lose nothing while callers pass whole-number bounds.
  if (!std::isfinite(d) || d < lo || d > hi)
    throw AutomationError(std::string("\"") + name + "\" must be between " + std::to_string(static_cast<int>(lo)) +
                          " and " + std::to_string(static_cast<int>(hi)));
  return static_cast<float>(d);
}

// A function-local static is built on first use, so a handler can be set at any point during
// startup.
std::function<void(bool)>& reverseHandler() {
  static std::function<void(bool)> h;
  return h;
}

}  // namespace

void setReverseRequestHandler(std::function<void(bool on)> handler) { reverseHandler() = std::move(handler); }

Json automationDrive(Engine& engine, const Json& request) {
  // Everything is parsed into locals first, so a bad argument throws before the held input or the
  // reverse flag changes.
  DriveInput in;
  in.throttle = numberArg(request, "throttle", 0, 1);
  in.brake = numberArg(request, "brake", 0, 1);
  in.steer = numberArg(request, "steer", -1, 1);
  if (request.contains("handbrake")) {
    if (!request["handbrake"].is_boolean()) throw AutomationError("\"handbrake\" must be true or false");
    in.handbrake = request["handbrake"].get<bool>();
  }
  // Optional keeps an absent "reverse" (leave the gear alone) apart from an explicit false (leave
  // reverse).
  std::optional<bool> reverse;
  if (request.contains("reverse")) {
    if (!request["reverse"].is_boolean()) throw AutomationError("\"reverse\" must be true or false");
    reverse = request["reverse"].get<bool>();
  }
  // Only a change is passed on: asking for true while the flag is already true does not call the
  // handler.
  if (reverse && *reverse != VehicleController::reverseGear) {
    if (reverseHandler()) reverseHandler()(*reverse);
    else VehicleController::reverseGear = *reverse;
  }
  HeldDriveInput& held = engine.system<HeldDriveInput>();
  held.hold(in);
  const DriveInput& h = held.input();
  return Json{{"held", {{"throttle", toJson(h.throttle)}, {"brake", toJson(h.brake)}, {"steer", toJson(h.steer)},
                        {"handbrake", h.handbrake}, {"reverse", VehicleController::reverseGear}}}};
}

Json automationVehicle(Engine& engine) {
  VehicleController* v = engine.findObjectOfType<VehicleController>();
  if (!v) throw AutomationError("no vehicle is active in the loaded scenes");
  const Transform& t = v->transform();
  return Json{{"id", v->gameObject().id()},
              {"name", v->gameObject().name()},
              {"vehicle_index", v->vehicleIndex},
              {"position", toJson(t.position())},
              {"euler", toJson(t.eulerAngles())},
              {"forward", toJson(t.forward())},
              {"steer_deg", toJson(v->steerAngleDeg())},
              {"speed_kmh", toJson(v->speedKmh())},
              {"forward_speed_kmh", toJson(v->forwardSpeedKmh())},
              {"gear", v->currentGear()},
              {"distance_m", toJson(v->distanceTravelled())},
              {"can_control", v->canControl},
              {"wheel_control", v->steeringWheelControl},
              {"tilt_control", v->accelerometerSteering},
              {"reverse", VehicleController::reverseGear},
              {"holding", v->isHolding()},
              {"device", driveDeviceName(v->activeDevice())}};
}

void registerVehicleCommands(AutomationServer& server) {
  Engine& e = server.engine();
  // The lambda refers to the engine itself, not to the local name, so the engine must outlive the
  // registered commands.
  server.addCommand("drive", [&e](const Json& r) { return automationDrive(e, r); });
  server.addCommand("vehicle", [&e](const Json&) { return automationVehicle(e); });
}

}  // namespace engine
