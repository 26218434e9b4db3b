#pragma once
// EnergyBarSR: the energy bar of a career level. It sits on the vehicle and counts the
// collisions of its object with any other body: after a cool-down of 3 seconds each one drains
// the bar by the vehicle's share, sets the damage charge ("Damage") the parking goal deducts,
// and an empty bar fails the level two seconds later.
//
// Only career mode drains the bar, and only once the engine runs; other collisions are just
// logged with the vehicle's speed.
#include <optional>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Image;
class VehicleController;
}  // namespace engine

class EnergyBarSR : public engine::Behaviour {
  SPOTON_COMPONENT(EnergyBarSR, engine::Behaviour)
 public:
  engine::Handle<engine::Image> progressBarImg;  // fill amount 0..1 is the energy
  bool CanCollid = false;                        // set during the cool-down after a counted hit
  engine::Handle<engine::VehicleController> plarerCar;  // found on the first frame

  // The share of the bar one counted collision takes: 0.25 car and bus, 0.1666 truck, none for
  // the others.
  static float Drain(int vehicleIndex);
  // How many more counted touches the bar takes before the one that empties it ends the run
  // (that one included), and the energy label that says so: "能量 ×4" on a car's full bar.
  // A vehicle that never drains the bar has no count to show.
  static int TouchesLeft(float fill, int vehicleIndex);
  static std::string EnergyLabel(float fill, int vehicleIndex);
  // The damage charge for level index L with the bar at `fill` after the collision; nothing for
  // L of 30 or more.
  static std::optional<int> DamageCharge(int levelIndex, float fill);

  // The damage step: writes the charge, and starts the crash routine when the bar is empty.
  void LevFailedShow();

  void onStart() override;
  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  float fill() const;
  engine::Routine CanCollids();
  engine::Routine showCrashes();
};
