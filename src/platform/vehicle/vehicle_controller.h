#pragma once
// The player's vehicle: one data-driven controller for the car, the bus, the truck and the
// garage extras, on a raycast-wheel vehicle (Bullet's btRaycastVehicle underneath; no Bullet
// type appears here).
//
// Put it on the vehicle's top object and set `vehicleIndex` before the object becomes active.
// On creation it reads its vehicle data from assets/vehicles.json (VehicleLibrary), gives the object a
// Rigidbody (mass, centre of mass) and a BoxCollider (the body box) unless it has them, reads
// the steering method the game handed it and applies it (steering_method.h), and refreshes its sound
// settings. The vehicle frame is the vehicle data's: +Z forward, origin on the ground under the
// middle of the vehicle.
//
// Driving. Every frame it reads the devices and merges them, the last device used winning
// (drive_input.h):
//   keyboard    W / Up throttle, S / Down brake (and reverse once stopped), A / D or Left /
//               Right steer, Space handbrake;
//   gamepad     right trigger throttle, left trigger brake (reverse once stopped), left stick
//               steer, the bottom face button ("a") handbrake;
//   on-screen   the level's widgets (touch_drive_controls.h): the pedals, which respond only
//               once `pedalsReady` is set; the steering wheel while `steeringWheelControl` is
//               on; tilt while `accelerometerSteering` is on (A / D stand in on a device
//               without an accelerometer); else the left and right arrows. The accelerator
//               drives backwards while the reverse flag `reverseGear` is set;
//   automation  the input held by the `drive` command (held_drive_input.h), which also
//               follows the reverse flag.
// Nothing moves without `canControl`: until then (and whenever it is cleared) the brakes are
// on and the vehicle is held where it stands.
//
// Feel. Steering is speed-sensitive (full lock at parking speeds, less as speed grows) and the
// road wheels turn at a limited rate, with Ackermann geometry. At rest with no throttle on
// level ground the brakes hold the vehicle in place (it does not jitter). On a slope (more than
// about 2 degrees along the vehicle) only the brake pedal, the handbrake or a stopped engine
// hold it; with none of them it rolls away downhill. The keyboard's brake that brought it to a
// stop on a slope keeps braking; a fresh press at a standstill reverses. With both pedal keys
// down, the one pressed last counts and the other is ignored until pressed again.
// The wheel rays look through trigger volumes. The body box uses continuous collision
// detection, so a thin obstacle is not passed through at top speed.
//
// Wart kept on purpose: the controller has to be enabled for the vehicle to stand on its
// wheels; disabling it (or its object) takes the wheels away and leaves the bare body box.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/vehicle/drive_input.h"
#include "platform/vehicle/gearbox.h"
#include "platform/vehicle/vehicle_spec.h"

namespace engine {

class AudioSource;
class GameObject;
class VehicleBody;

class VehicleController final : public Behaviour {
  SPOTON_COMPONENT(VehicleController, Behaviour)

 public:
  VehicleController();
  ~VehicleController() override;

  // ---- set by the scene ---------------------------------------------------------------------
  int vehicleIndex = 0;  // entry of vehicles.json: 0 car, 1 bus, 2 truck, 3.. garage extras
  // Optional wheel visuals, in the order of the vehicle data's wheels; placed on the wheels every frame.
  std::vector<Handle<GameObject>> wheelObjects;
  // Optional: shown while their steering method is in use (the wheel for method 1, the arrows
  // for method 2), hidden otherwise.
  Handle<GameObject> steeringWheelUi;
  Handle<GameObject> arrowButtonsUi;
  // The engine's sound: made on creation (a looping source on this object playing the clip
  // `engineClipName`) unless the scene sets one. Its pitch follows the revs.
  Handle<AudioSource> engineSound;
  std::string engineClipName = "engine_loop";
  float engineIdlePitch = 0.7f;
  float engineRedlinePitch = 1.8f;
  // Sounds that the game's music switch mutes (the level's music and ambience); the vehicle
  // sound switch mutes the engine sound.
  std::vector<Handle<AudioSource>> gameSounds;

  // ---- the game's switches ------------------------------------------------------------------
  bool steeringWheelControl = false;  // steer with the on-screen steering wheel
  bool accelerometerSteering = false; // steer by tilting the device
  bool canControl = false;            // the engine is started: the driver's input counts
  bool pedalsReady = false;           // the on-screen pedals respond (the level's `isReadytoGo`)
  // The steering method the game hands over before creation (steering_method.h: 1 wheel,
  // 2 arrows, 3 tilt; 0 leaves both flags as they are), applied once on creation.
  int steeringMethod = 0;
  // The game's two sound switches, handed over before creation or through setSoundSwitches().
  bool gameSoundsMuted = false;
  bool vehicleSoundsMuted = false;
  // The gear lever of the on-screen controls and the automation input: set = reverse. The
  // level's reverse button writes it (the game's ReverseGearSR.isReverseGear stands for it).
  static inline bool reverseGear = false;

  // ---- keyboard layout and feel -------------------------------------------------------------
  // The keys of each driving action (InputSystem key names); any one of a list counts.
  struct KeyLayout {
    std::vector<std::string> throttle{"W", "Up"}, brake{"S", "Down"}, left{"A", "Left"}, right{"D", "Right"},
        handbrake{"Space"};
  };
  KeyLayout keys;
  // Keyboard and on-screen arrow steering: how fast the steering value moves toward a held
  // key's lock, and back to the centre once the keys are released, in full locks per second.
  // 0 = at once (the keys then steer all or nothing). The rate toward a lock is the player's
  // setting in series with the vehicle's own steering rate (the times to full lock add: at 1.5
  // the car needs about 0.9 s, the bus 1.3 s), and falls with speed above
  // kKeySteerFullRateBelowKmh: half of it kKeySteerHalfRateOverKmh faster.
  float keySteerRatePerS = 0;
  float keySteerReturnPerS = 0;
  static constexpr float kKeySteerFullRateBelowKmh = 10;
  static constexpr float kKeySteerHalfRateOverKmh = 20;
  // The rate toward a held key's lock now, full locks per second (0: at once).
  float keySteerRate() const;

  // ---- the input each physics step takes ------------------------------------------------------
  // What one fixed step drives with: the merged input, the reverse lever and the can-control
  // flag as they stand when the step runs.
  struct StepInput {
    DriveInput drive;
    bool reverseLever = false;
    bool canControl = false;
  };
  // Called by every physics step of this vehicle before it uses its input; the hook may read
  // it (a recorder) or replace it (a replay). Leave empty for plain driving.
  std::function<void(StepInput&)> stepInputHook;

  // ---- readings -----------------------------------------------------------------------------
  // Speed over the ground, km/h, never negative.
  float speedKmh() const { return speedKmh_; }
  // Along the vehicle's forward axis, km/h; negative while rolling backwards.
  float forwardSpeedKmh() const { return forwardSpeedKmh_; }
  // 1..N forward, kReverseGear (-1) while driving backwards.
  int currentGear() const { return gearbox_.gear(); }
  // Metres driven since this vehicle was created (this run's odometer).
  float distanceTravelled() const { return distanceMetres_; }
  float engineRpm() const { return gearbox_.engineRpm(); }
  // Angle of the steered road wheels (their mean), degrees, positive to the right.
  float steerAngleDeg() const { return steerDeg_; }
  // The brakes hold the vehicle still.
  bool isHolding() const { return holding_; }
  int wheelsOnGround() const { return wheelsOnGround_; }
  DriveDevice activeDevice() const { return mixer_.active(); }
  // The merged input the next physics step uses.
  const DriveInput& driveInput() const { return drive_; }
  const VehicleSpec& vehicleSpec() const { return spec_; }

  // Takes the game's sound switches and applies them to the game sounds and the engine sound.
  void setSoundSwitches(bool gameMuted, bool vehicleMuted);
  // Applies the switches held in gameSoundsMuted / vehicleSoundsMuted again.
  void refreshSoundSettings();
  void resetOdometer() { distanceMetres_ = 0; }

  // ---- the on-screen controls (touch_drive_controls.h write these) ---------------------------
  struct OnScreenControls {
    float wheel = 0;  // steering wheel widget, -1..1
    bool left = false, right = false;
    bool accelerator = false, brake = false, handbrake = false;
  };
  OnScreenControls& onScreen() { return onScreen_; }
  const OnScreenControls& onScreen() const { return onScreen_; }

  // ---- life-cycle -----------------------------------------------------------------------------
  void onCreate() override;
  void onEnable() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class VehicleBody;
  void readDevices();
  void updateEngineSound();
  void updateSteeringUi();
  void placeWheelObjects();

  VehicleSpec spec_;
  Gearbox gearbox_;
  DriveInputMixer mixer_;
  DriveInput drive_;
  OnScreenControls onScreen_;
  std::unique_ptr<VehicleBody> body_;
  uint64_t heldSequenceSeen_ = 0;
  float keySteer_ = 0;    // the eased keyboard steering value
  float arrowSteer_ = 0;  // the eased on-screen arrows' steering value
  float keyWantSteer_ = 0, arrowWantSteer_ = 0;  // what the keys and arrows asked for last frame
  bool throttleKeyWas_ = false, brakeKeyWas_ = false;  // the pedal keys held last frame
  bool throttleKeyLast_ = false;                        // W pressed after S (else S after W)
  float easeSteer(float current, float wanted, float dt) const;
  bool gameMuted_ = false;
  bool vehicleMuted_ = false;

  // Written by the physics step.
  float speedKmh_ = 0;
  float forwardSpeedKmh_ = 0;
  float distanceMetres_ = 0;
  float steerDeg_ = 0;
  bool holding_ = true;
  int wheelsOnGround_ = 0;
};

}  // namespace engine

// The game's classes live in the global namespace and name it unqualified.
using engine::VehicleController;
