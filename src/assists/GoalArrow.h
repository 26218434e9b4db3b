#pragma once
// GoalArrow: when the parking bay is off screen (or behind the camera), an arrow near the edge
// of the screen points toward it, with the distance from the vehicle to the bay in metres.
// Hidden while the bay is in view, when there is no bay, and while its switch is off.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
class VehicleController;
}  // namespace engine

class ParkingDestination;

class GoalArrow : public engine::Behaviour {
  SPOTON_COMPONENT(GoalArrow, engine::Behaviour)
 public:
  // Set by the scene: the arrow's widget (its z rotation is set) and the distance label.
  engine::Handle<engine::GameObject> arrow;
  engine::Handle<engine::Text> distanceLabel;
  engine::Handle<engine::GameObject> mainCamera;

  bool showing = false;
  float distanceM = 0;

  // Where a world point lands for a camera pose: x right, y up, both -1..1 on screen;
  // `inFront` is false for a point behind the camera.
  struct ScreenPoint {
    engine::Vec2 ndc{0, 0};
    bool inFront = true;
    bool onScreen() const;
  };
  // The arrow rides on an ellipse this far from the screen's centre (canvas units), inside the
  // ring of HUD controls round the edges, so no control ever covers it; the distance label rides
  // a little inside the arrow.
  static constexpr engine::Vec2 kOrbit{330, 170};
  static constexpr engine::Vec2 kArrowSize{76, 76}, kLabelSize{120, 34};
  // Their centres from the screen's centre (canvas units, y down) for the bay's direction on
  // screen (radians, counter-clockwise from the right, y up).
  static engine::Vec2 ArrowOffset(float angle);
  static engine::Vec2 LabelOffset(float angle);
  static ScreenPoint project(engine::Vec3 cameraPosition, engine::Quat cameraRotation, float fovYDegrees, float aspect,
                             engine::Vec3 point);

  void onStart() override;
  void onLateUpdate() override;

 private:
  void setShowing(bool on);
  bool switchOn_ = true;
  // Kept between frames (a scene search each frame would cost more than the arrow itself).
  engine::Handle<engine::VehicleController> vehicle_;
  engine::Handle<ParkingDestination> goal_;
};
