#pragma once
// The automation commands of the vehicle package (see AUTOMATION.md):
//   drive    {"throttle": 0..1, "brake": 0..1, "steer": -1..1, "handbrake": bool, "reverse": bool}
//            holds that input on the player's vehicle until the next `drive`; every argument
//            is optional (0 / false). Reverse follows the reverse flag, as the on-screen
//            pedals do; "reverse" engages (true) or leaves (false) it the way the HUD's reverse
//            button does (absent: unchanged). Answers {"held": {...}}, the input as clamped,
//            with the reverse flag as it stands after the command.
//   vehicle  the active vehicle (the first enabled VehicleController on an active object of
//            the loaded scenes): position, euler, speed_kmh, gear, distance_m, can_control,
//            wheel_control, tilt_control, plus id, name, vehicle_index, reverse, holding,
//            device, forward_speed_kmh, forward (the unit vector it faces) and steer_deg (its road
//            wheels, positive to the right). An error when no vehicle is active.
// Both throw AutomationError with a sentence on a bad argument.
#include <functional>

#include "platform/core/reflect.h"

namespace engine {

class AutomationServer;
class Engine;

Json automationDrive(Engine& engine, const Json& request);
Json automationVehicle(Engine& engine);

// What "reverse" asks for goes through this handler when one is set (the level's reverse
// button sets it, so the request flips the button as a press would); without one, the
// vehicle controller's reverse flag is set directly. An empty function clears it.
void setReverseRequestHandler(std::function<void(bool on)> handler);

// Adds both commands to the server.
void registerVehicleCommands(AutomationServer& server);

}  // namespace engine
