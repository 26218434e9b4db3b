/*
 * Remembers which pointer pressed the button and, on each update, copies whether there is one into
 * the vehicle's control for this role.
 */
#include "platform/vehicle/touch_drive_button.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/vehicle/vehicle_controller.h"

namespace engine {

void TouchDriveButton::reflect(Reflector<TouchDriveButton>& r) {
  r.field("role", &TouchDriveButton::role)
      .field("vehicle", &TouchDriveButton::vehicle)
      .field("pressed", [](const TouchDriveButton& b) { return b.pressed(); });
}

void TouchDriveButton::onPointerDown(const PointerEventData& e) {
  // The first finger owns the button: a second one neither takes over nor releases it by lifting.
  if (!pressed()) pressedBy_ = e.pointerId;
}

void TouchDriveButton::onPointerUp(const PointerEventData& e) {
  if (e.pointerId == pressedBy_) pressedBy_ = kNone;
}

void TouchDriveButton::write(bool on) {
  if (!vehicle) vehicle = gameObject().engine().findObjectOfType<VehicleController>();
  VehicleController* v = vehicle.get();
  if (!v) return;
  VehicleController::OnScreenControls& c = v->onScreen();
  switch (role) {
    case Role::Accelerator: c.accelerator = on; break;
    case Role::Brake: c.brake = on; break;
    case Role::Left: c.left = on; break;
    case Role::Right: c.right = on; break;
    case Role::Handbrake: c.handbrake = on; break;
  }
}

void TouchDriveButton::onUpdate() { write(pressed()); }

void TouchDriveButton::onDisable() {
  pressedBy_ = kNone;
  // Updates no longer write once disabled, so without this a pedal hidden while pressed would stay
  // pressed in the vehicle.
  write(false);
}

}  // namespace engine
