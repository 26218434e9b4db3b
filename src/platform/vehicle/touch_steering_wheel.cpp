#include "platform/vehicle/touch_steering_wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {
namespace {
constexpr float kRadToDeg = 57.29578f;
}

void TouchSteeringWheel::reflect(Reflector<TouchSteeringWheel>& r) {
  r.field("vehicle", &TouchSteeringWheel::vehicle)
      .field("maxWheelDegrees", &TouchSteeringWheel::maxWheelDegrees)
      .field("wheelDegrees", [](const TouchSteeringWheel& w) { return toJson(w.wheelDegrees()); })
      .field("held", [](const TouchSteeringWheel& w) { return w.held(); });
}

float TouchSteeringWheel::pointerAngle(Vec2 p) const {
  Vec2 centre = p;
  // Without a RectTransform the centre is the pointer itself, so the angle is 0 and dragging turns
  // nothing.
  if (const RectTransform* rt = getComponent<RectTransform>()) centre = rt->canvasRect().center();
  // Canvas y grows downward, so a growing angle turns clockwise on the screen.
  return std::atan2(p.y - centre.y, p.x - centre.x) * kRadToDeg;
}

VehicleController* TouchSteeringWheel::resolveVehicle() {
  if (!vehicle) vehicle = gameObject().engine().findObjectOfType<VehicleController>();
  return vehicle.get();
}

void TouchSteeringWheel::onPointerDown(const PointerEventData& e) {
  if (held_) return;  // one hand on the wheel
  held_ = true;
  pointerId_ = e.pointerId;
  // Only the starting angle is noted, so grabbing the rim anywhere does not make the wheel jump.
  lastPointerDegrees_ = pointerAngle(e.position);
}

void TouchSteeringWheel::onDrag(const PointerEventData& e) {
  if (!held_ || e.pointerId != pointerId_) return;
  float now = pointerAngle(e.position);
  float delta = now - lastPointerDegrees_;
  // atan2 jumps at ±180: going from 170 to -170 gives -340, which becomes the real turn of +20.
  if (delta > 180) delta -= 360;
  if (delta < -180) delta += 360;
  lastPointerDegrees_ = now;
  // Turning past full lock is not stored up, so the wheel comes back as soon as the pointer
  // reverses.
  wheelDegrees_ = std::clamp(wheelDegrees_ + delta, -maxWheelDegrees, maxWheelDegrees);
}

void TouchSteeringWheel::onPointerUp(const PointerEventData& e) {
  if (e.pointerId == pointerId_) held_ = false;
}

void TouchSteeringWheel::onUpdate() {
  if (!held_) {
    float step = returnDegreesPerSecond * Time::unscaledDeltaTime();
    wheelDegrees_ = wheelDegrees_ > 0 ? std::max(0.0f, wheelDegrees_ - step) : std::min(0.0f, wheelDegrees_ + step);
  }
  // The picture turns about the widget's pivot: a wheel placed by a corner would swing out of
  // its place, so the pivot moves to the centre first (the rect stays put).
  if (RectTransform* rt = getComponent<RectTransform>(); rt && rt->pivot() != Vec2(0.5f, 0.5f))
    rt->setPivotKeepingRect({0.5f, 0.5f});
  transform().setLocalEulerAngles({0, 0, -wheelDegrees_});
  if (VehicleController* v = resolveVehicle()) v->onScreen().wheel = value();
}

void TouchSteeringWheel::onDisable() {
  held_ = false;
  wheelDegrees_ = 0;
  transform().setLocalEulerAngles({0, 0, 0});
  if (VehicleController* v = vehicle.get()) v->onScreen().wheel = 0;
}

}  // namespace engine
