#pragma once
// An on-screen driving button: the accelerator or brake pedal, a steering arrow, or the
// handbrake. Held while a pointer presses it (even if the finger slides off it), released
// when that pointer lifts or the widget is hidden.
//
// It writes its state into the vehicle's on-screen controls every frame. The vehicle decides
// what counts: the pedals only once its `pedalsReady` is set, the arrows only while neither
// the steering wheel nor tilt steering is in use. `vehicle` may be set by the scene; otherwise
// the first active VehicleController of the loaded scenes is used.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/ui/pointer_receiver.h"

namespace engine {

class VehicleController;

class TouchDriveButton final : public Behaviour, public PointerReceiver {
  SPOTON_COMPONENT(TouchDriveButton, Behaviour)

 public:
  enum class Role { Accelerator, Brake, Left, Right, Handbrake };

  Role role = Role::Accelerator;
  Handle<VehicleController> vehicle;

  bool pressed() const { return pressedBy_ != kNone; }

  void onPointerDown(const PointerEventData& e) override;
  void onPointerUp(const PointerEventData& e) override;
  void onUpdate() override;
  void onDisable() override;

 private:
  static constexpr int kNone = -1000;
  void write(bool on);
  int pressedBy_ = kNone;
};

}  // namespace engine

using engine::TouchDriveButton;
