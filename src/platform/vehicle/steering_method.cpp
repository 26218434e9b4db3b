/*
 * Translates a saved number into the vehicle's two steering flags, writing both for each known
 * value so that the method used before is switched off.
 */
#include "platform/vehicle/steering_method.h"

#include "platform/vehicle/vehicle_controller.h"

namespace engine {

bool applySteeringMethod(VehicleController& vehicle, int controll) {
  switch (controll) {
    case static_cast<int>(SteeringMethod::Wheel):
      vehicle.steeringWheelControl = true;
      vehicle.accelerometerSteering = false;
      return true;
    // The arrows have no flag: both off selects them.
    case static_cast<int>(SteeringMethod::Arrows):
      vehicle.steeringWheelControl = false;
      vehicle.accelerometerSteering = false;
      return true;
    case static_cast<int>(SteeringMethod::Tilt):
      vehicle.steeringWheelControl = false;
      vehicle.accelerometerSteering = true;
      return true;
    default:
      return false;
  }
}

}  // namespace engine
