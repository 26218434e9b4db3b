#pragma once
// GuideLines: while reversing, the path the rear wheels will take at the current steering
// angle, drawn on the ground behind the vehicle, with cross marks at 0.5, 1 and 2 m of travel
// (red, yellow, green). Optionally (its own switch) the same ahead of the vehicle when it
// drives forward slowly.
//
// The path is that of the vehicle's own steering geometry (vehicle_body.cpp): the body turns
// about a centre on the line of the rear axle, at the radius the steered axle's mean angle
// gives. At a steering angle of zero the lines run straight.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class VehicleController;
struct VehicleSpec;
}  // namespace engine

class GuideLines : public engine::Behaviour {
  SPOTON_COMPONENT(GuideLines, engine::Behaviour)
 public:
  static constexpr float kLengthMetres = 3.0f;  // how far ahead the path is drawn
  static constexpr int kSegments = 12;          // pieces per line
  static constexpr float kMarkMetres[3] = {0.5f, 1.0f, 2.0f};
  static constexpr float kForwardBelowKmh = 8;  // forward lines only below this speed

  // The steering geometry of a vehicle: where the rear axle is (z, vehicle frame) and how far
  // ahead of it the steered axle sits.
  struct Geometry {
    float rearAxleZ = 0;
    float steeredOffsetZ = 0;  // steered axle minus rear axle; 0 = nothing steers
  };
  static Geometry geometryOf(const engine::VehicleSpec& vehicle);
  // Signed radius of the rear-axle centre's circle for a road-wheel angle (positive = turning
  // right); 0 when the path is straight.
  static float turningRadius(const Geometry& g, float steerDeg);
  // Where a point fixed to the vehicle (vehicle frame, x right, z forward, on the ground) will
  // be after the vehicle travels `travelMetres` along its path (negative = backwards).
  static engine::Vec2 sweep(const Geometry& g, float steerDeg, engine::Vec2 point, float travelMetres);

  // Whether the lines show this frame, and which way (set by the component each frame).
  bool showing = false;
  bool backwards = true;

  void onStart() override;
  void onLateUpdate() override;

 private:
  void build();
  void hide();
  engine::Handle<engine::VehicleController> vehicle_;
  std::vector<engine::Handle<engine::GameObject>> pieces_;  // both lines, then the marks
  engine::Handle<engine::GameObject> root_;
  bool reverseSwitch_ = true, forwardSwitch_ = false;
};
