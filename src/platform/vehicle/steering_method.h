#pragma once
// The steering method saved as "controll": 1 steering wheel, 2 touch arrows, 3 tilt.
// Applying it sets the vehicle controller's two flags:
//   1 -> steering-wheel control on,  accelerometer steering off
//   2 -> steering-wheel control off, accelerometer steering off (the arrows)
//   3 -> steering-wheel control off, accelerometer steering on
// Any other value changes nothing. The level controller, the rewarded continue and the
// vehicle controller itself (on creation) all apply it the same way, through this function.
namespace engine {

class VehicleController;

enum class SteeringMethod { Wheel = 1, Arrows = 2, Tilt = 3 };

// Returns false, changing nothing, for a value other than 1, 2 or 3.
bool applySteeringMethod(VehicleController& vehicle, int controll);

}  // namespace engine
