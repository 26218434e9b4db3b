#pragma once
// ParkingBay: the painted bay of a level, on the object of its parking goal. The object stands
// at the bay's centre facing the heading a parked vehicle has; widthM and lengthM are the
// painted lines' size. The goal's trigger box covers the bay, and is laid out (enabled) only
// while the player's vehicle stands in it as a parked vehicle does: at least minInside of its
// footprint inside the lines and its heading within maxHeadingDeg of the bay's. So the first
// contact with the goal, which completes the level, happens only once the vehicle is parked,
// whatever way it came in.
//
// Planners and overlays read the bay from here (centre and heading from the transform).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class BoxCollider;
class VehicleController;
}  // namespace engine

class ParkingBay : public engine::Behaviour {
  SPOTON_COMPONENT(ParkingBay, engine::Behaviour)
 public:
  float widthM = 3.4f, lengthM = 6.0f;  // the painted lines
  float minInside = 0.9f;                // share of the vehicle's footprint inside the lines
  float maxHeadingDeg = 15;              // off the bay's heading
  bool armed = false;                    // the goal's trigger is laid out
  float inside = 0, headingOffDeg = 180;  // the player's vehicle, last frame

  // The share (0..1) of a rectangle `vw` x `vl` centred at `vc` heading `vyawDeg` that lies
  // inside a bay `bw` x `bl` centred at `bc` heading `byawDeg` (ground x, z; degrees).
  static float ShareInside(engine::Vec2 bc, float byawDeg, float bw, float bl, engine::Vec2 vc, float vyawDeg, float vw, float vl);
  // The angle between two headings, 0..180 degrees.
  static float HeadingOff(float aDeg, float bDeg);
  // Whether the active vehicle stands parked in this bay now (and updates inside/headingOffDeg).
  bool vehicleParked();

  void onStart() override;
  void onUpdate() override;

 private:
  void arm(bool on);
  engine::Handle<engine::VehicleController> vehicle_;
};
