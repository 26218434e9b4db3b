#pragma once
// The on-screen steering wheel: a UI widget (an Image under a Canvas) that the player grabs and
// turns around its centre. Turning it clockwise steers right. It turns at most
// `maxWheelDegrees` either way (that is full lock) and, once let go, spins back to the centre
// at `returnDegreesPerSecond` (real time: it also settles while the game is paused).
//
// It writes its value into the vehicle's on-screen controls every frame; the vehicle reads it
// while its steering-wheel control is on. `vehicle` may be set by the scene; otherwise the
// first active VehicleController of the loaded scenes is used.
//
// The widget's own rotation (Euler z = -angle, counter-clockwise positive as the UI draws it)
// turns the picture about the widget's centre: a wheel placed by a corner has its pivot moved
// to the centre, its rect kept. Wart kept on purpose: hit-testing ignores rotation.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/pointer_receiver.h"

namespace engine {

class VehicleController;

class TouchSteeringWheel final : public Behaviour, public PointerReceiver {
  SPOTON_COMPONENT(TouchSteeringWheel, Behaviour)

 public:
  Handle<VehicleController> vehicle;
  float maxWheelDegrees = 270;
  float returnDegreesPerSecond = 540;

  // -1 full left .. +1 full right.
  float value() const { return wheelDegrees_ / maxWheelDegrees; }
  float wheelDegrees() const { return wheelDegrees_; }
  bool held() const { return held_; }

  void onPointerDown(const PointerEventData& e) override;
  void onDrag(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
  void onUpdate() override;
  void onDisable() override;

 private:
  float pointerAngle(Vec2 canvasPoint) const;
  VehicleController* resolveVehicle();

  float wheelDegrees_ = 0;
  float lastPointerDegrees_ = 0;
  bool held_ = false;
  int pointerId_ = 0;
};

}  // namespace engine

using engine::TouchSteeringWheel;
