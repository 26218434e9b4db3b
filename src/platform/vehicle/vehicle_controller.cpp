#include "platform/vehicle/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect_json.h"
#include "platform/input/input_system.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/internal/vehicle_body.h"
#include "platform/vehicle/steering_method.h"
#include "platform/vehicle/vehicle_library.h"

namespace engine {
namespace {

// Gamepad sticks rest a little off centre.
constexpr float kStickDeadZone = 0.15f;
// Tilt steering: full lock at this much sideways tilt, in g (about 30 degrees). The reading is
// taken in screen orientation, x to the right of the screen, as the backend delivers it.
constexpr float kTiltForFullLockG = 0.5f;
constexpr float kGravity = 9.81f;
// Length given to the engine loop clip when no audio backend has registered it (headless).
constexpr float kPlaceholderClipSeconds = 1.0f;

// Rescales what lies beyond the dead zone, so the output grows from 0 at its edge and still
// reaches 1 at full deflection: 0.575 gives 0.425 / 0.85 = 0.5, and -0.575 gives -0.5.
float deadZone(float v) {
  if (std::abs(v) < kStickDeadZone) return 0;
  return std::copysign((std::abs(v) - kStickDeadZone) / (1 - kStickDeadZone), v);
}

// The sideways tilt as a steering value. Backends report the sensor in g or in m/s²; a reading
// far above 1 g can only be the latter.
float tiltSteer(Vec3 acceleration) {
  if (glm::length(acceleration) > 3.0f) acceleration /= kGravity;
  // A sideways reading of 0.25 g gives half lock; 0.5 g or more is clamped to full lock.
  return std::clamp(acceleration.x / kTiltForFullLockG, -1.0f, 1.0f);
}

}  // namespace

// Entries given as lambdas take a const controller and return a value, so they expose readings
// without giving access to the private members behind them.
void VehicleController::reflect(Reflector<VehicleController>& r) {
  r.field("vehicleIndex", &VehicleController::vehicleIndex)
      .field("vehicleName", [](const VehicleController& v) { return v.spec_.name; })
      .field("steeringWheelControl", &VehicleController::steeringWheelControl)
      .field("accelerometerSteering", &VehicleController::accelerometerSteering)
      .field("canControl", &VehicleController::canControl)
      .field("pedalsReady", &VehicleController::pedalsReady)
      .field("speedKmh", [](const VehicleController& v) { return toJson(v.speedKmh()); })
      .field("forwardSpeedKmh", [](const VehicleController& v) { return toJson(v.forwardSpeedKmh()); })
      .field("currentGear", [](const VehicleController& v) { return v.currentGear(); })
      .field("distanceTravelled", [](const VehicleController& v) { return toJson(v.distanceTravelled()); })
      .field("engineRpm", [](const VehicleController& v) { return toJson(v.engineRpm()); })
      .field("steerAngleDeg", [](const VehicleController& v) { return toJson(v.steerAngleDeg()); })
      .field("isHolding", [](const VehicleController& v) { return v.isHolding(); })
      .field("wheelsOnGround", [](const VehicleController& v) { return v.wheelsOnGround(); })
      .field("activeDevice", [](const VehicleController& v) { return std::string(driveDeviceName(v.activeDevice())); })
      .field("engineSound", &VehicleController::engineSound)
      .staticField("reverseGear", &VehicleController::reverseGear)
      .handler("refreshSoundSettings", &VehicleController::refreshSoundSettings);
}

// gearbox_ takes spec_, so spec_ has to stay declared before it in the class.
VehicleController::VehicleController() : spec_(fallbackVehicleSpec()), gearbox_(spec_) {}
// Defined here because the header only forward-declares VehicleBody, and unique_ptr needs the
// complete type to delete it.
VehicleController::~VehicleController() = default;

void VehicleController::onCreate() {
  spec_ = VehicleLibrary::vehicleSpec(vehicleIndex);
  gearbox_.reset();

  GameObject& o = gameObject();
  Rigidbody* rb = o.getComponent<Rigidbody>();
  if (!rb) rb = &o.addComponent<Rigidbody>();
  // Applied to a Rigidbody the scene supplied as well, so the vehicle data overrides its mass,
  // centre of mass and drag. The BoxCollider's size and centre are overwritten likewise.
  rb->setMass(spec_.massKg);
  // VehicleBody::build subtracts this same offset from the wheel mounts and the sweep box; if the
  // two differed, the wheels would sit displaced from the body.
  rb->setCenterOfMass(spec_.centreOfMassM);
  // Rolling resistance and air drag come from the vehicle data's coasting force, not from damping.
  rb->setDrag(0);
  rb->setAngularDrag(0.1f);
  BoxCollider* box = o.getComponent<BoxCollider>();
  if (!box) box = &o.addComponent<BoxCollider>();
  box->setSize(spec_.bodySizeM);
  box->setCenter(spec_.bodyCentreM);

  applySteeringMethod(*this, steeringMethod);

  if (!engineSound) {
    const AudioClip* clip = AudioClip::find(engineClipName);
    if (!clip) clip = &AudioClip::registerClip(engineClipName, kPlaceholderClipSeconds);
    AudioSource& src = o.addComponent<AudioSource>();
    src.setClip(clip);
    src.setLoop(true);
    engineSound = &src;
  }
  // Comes after the engine source is made, so that a new source also receives its mute state.
  refreshSoundSettings();
}

void VehicleController::onEnable() {
  body_ = std::make_unique<VehicleBody>(*this, gameObject().engine().system<PhysicsWorld>());
  // Builds the wheels at once if the Rigidbody is ready; otherwise onUpdate and the physics step
  // try again.
  body_->ensureVehicle();
}

void VehicleController::onDisable() {
  // Takes the wheels away and unregisters the body from the physics world. The readings keep their
  // last values, since the physics step no longer updates them.
  body_.reset();
  if (AudioSource* src = engineSound.get()) src->stop();
}

void VehicleController::onDestroy() { body_.reset(); }

void VehicleController::onUpdate() {
  readDevices();
  updateSteeringUi();
  // Notices a Rigidbody that was added, replaced, disabled or removed, and rebuilds or drops the
  // wheels to match.
  if (body_) body_->ensureVehicle();
}

void VehicleController::onLateUpdate() {
  updateEngineSound();
  placeWheelObjects();
}

void VehicleController::readDevices() {
  Engine& e = gameObject().engine();
  const InputSystem& in = e.system<InputSystem>();

  auto anyHeld = [&in](const std::vector<std::string>& names) {
    for (const std::string& n : names)
      if (in.key(n)) return true;
    return false;
  };
  DriveInput keys;
  const bool throttleKey = anyHeld(this->keys.throttle), brakeKey = anyHeld(this->keys.brake);
  // Both pedal keys down (a roll from S to W after backing up, or from W to S to stop): the one
  // pressed last drives, as though the other were up. Both together would brake the undriven
  // wheels against the engine on the driven ones and leave the vehicle crawling. Pressed on
  // the same frame, the brake wins.
  if (brakeKey && !brakeKeyWas_) throttleKeyLast_ = false;
  else if (throttleKey && !throttleKeyWas_) throttleKeyLast_ = true;
  throttleKeyWas_ = throttleKey;
  brakeKeyWas_ = brakeKey;
  keys.throttle = throttleKey && (!brakeKey || throttleKeyLast_) ? 1.0f : 0.0f;
  keys.brake = brakeKey && (!throttleKey || !throttleKeyLast_) ? 1.0f : 0.0f;
  const float wantSteer = (anyHeld(this->keys.right) ? 1.0f : 0.0f) - (anyHeld(this->keys.left) ? 1.0f : 0.0f);
  const float dt = e.time().deltaSeconds;
  keySteer_ = easeSteer(keySteer_, wantSteer, dt);
  keys.steer = keySteer_;
  keys.handbrake = anyHeld(this->keys.handbrake);
  keys.brakeReverses = true;
  // Pressing a steering key is a use of the keyboard on that frame: its eased value is still
  // small then, and would otherwise only take the vehicle over from another device once it had
  // moved by the mixer's threshold (and then jump there).
  const bool steerKeyPressed = wantSteer != 0 && wantSteer != keyWantSteer_;
  keyWantSteer_ = wantSteer;
  mixer_.offer(DriveDevice::Keyboard, keys, steerKeyPressed);

  if (in.gamepadConnected()) {
    DriveInput pad;
    pad.throttle = in.gamepadAxis(GamepadAxis::TriggerRight);
    pad.brake = in.gamepadAxis(GamepadAxis::TriggerLeft);
    pad.steer = deadZone(in.gamepadAxis(GamepadAxis::LeftX));
    pad.handbrake = in.gamepadButton("a");  // SDL's name for the bottom face button
    pad.brakeReverses = true;
    mixer_.offer(DriveDevice::Gamepad, pad);
  }

  DriveInput touch;
  bool arrowPressed = false;
  if (pedalsReady) {
    touch.throttle = onScreen_.accelerator ? 1.0f : 0.0f;
    touch.brake = onScreen_.brake ? 1.0f : 0.0f;
  }
  touch.handbrake = onScreen_.handbrake;
  if (steeringWheelControl) touch.steer = onScreen_.wheel;
  else if (accelerometerSteering) touch.steer = in.hasAccelerometer() ? tiltSteer(in.acceleration()) : keys.steer;
  else {
    const float wantArrow = (onScreen_.right ? 1.0f : 0.0f) - (onScreen_.left ? 1.0f : 0.0f);
    arrowSteer_ = easeSteer(arrowSteer_, wantArrow, dt);
    touch.steer = arrowSteer_;
    // Pressing an arrow, like pressing a key, is a use on that frame.
    arrowPressed = wantArrow != 0 && wantArrow != arrowWantSteer_;
    arrowWantSteer_ = wantArrow;
  }
  mixer_.offer(DriveDevice::OnScreen, touch, arrowPressed);

  if (const HeldDriveInput* held = e.findSystem<HeldDriveInput>()) {
    bool fresh = held->sequence() != heldSequenceSeen_;
    heldSequenceSeen_ = held->sequence();
    mixer_.offer(DriveDevice::Automation, held->input(), fresh);
  }
  drive_ = mixer_.current();
}

void VehicleController::setSoundSwitches(bool gameMuted, bool vehicleMuted) {
  gameSoundsMuted = gameMuted;
  vehicleSoundsMuted = vehicleMuted;
  refreshSoundSettings();
}

float VehicleController::keySteerRate() const {
  if (keySteerRatePerS <= 0) return 0;
  // The vehicle's own limit: how many full locks a second its road wheels can turn.
  const float own = spec_.steering.rateDegPerS / std::max(1.0f, spec_.steering.lockDeg);
  // The keys' rate and the wheels' own in series: their times to full lock add up, so every
  // setting changes the feel of every vehicle, however slow its own steering (a bus's wheels
  // turn at 1.5 locks a second, a rate of 4 or of 10 would both end there).
  const float rate = own > 0 ? 1.0f / (1.0f / keySteerRatePerS + 1.0f / own) : keySteerRatePerS;
  // Slower at speed: a held key means a lane change at 50 km/h, not a parking turn.
  const float over = std::max(0.0f, speedKmh_ - kKeySteerFullRateBelowKmh);
  return rate / (1.0f + over / kKeySteerHalfRateOverKmh);
}

float VehicleController::easeSteer(float current, float wanted, float dt) const {
  if (keySteerRatePerS <= 0) return wanted;
  // Toward a held key at the steering rate (twice as fast when it crosses the centre), back to
  // the centre at the return rate.
  const float rate = wanted == 0 ? (keySteerReturnPerS > 0 ? keySteerReturnPerS : 1e6f) : keySteerRate();
  const float step = rate * dt * (wanted * current < 0 ? 2.0f : 1.0f);
  return current + std::clamp(wanted - current, -step, step);
}

void VehicleController::refreshSoundSettings() {
  gameMuted_ = gameSoundsMuted;
  vehicleMuted_ = vehicleSoundsMuted;
  for (auto& h : gameSounds)
    if (AudioSource* s = h.get()) s->setMute(gameMuted_);
  // Set after the list, so the vehicle switch decides if the engine source is also among
  // gameSounds.
  if (AudioSource* s = engineSound.get()) s->setMute(vehicleMuted_);
}

void VehicleController::updateEngineSound() {
  AudioSource* src = engineSound.get();
  if (!src || !src->isActiveAndEnabled()) return;
  // Linear between the two pitches: with the defaults, revs() of 0.5 gives 0.7 + 1.1 * 0.5 = 1.25.
  src->setPitch(engineIdlePitch + (engineRedlinePitch - engineIdlePitch) * gearbox_.revs());
  // The engine runs once it has been started; the listener's pause keeps it silent in menus.
  if (canControl && !src->isPlaying() && src->clip()) src->play();
  else if (!canControl && src->isPlaying()) src->stop();
}

void VehicleController::updateSteeringUi() {
  auto show = [](const Handle<GameObject>& h, bool on) {
    // Skips unset handles, and calls setActive only when the state really changes.
    if (GameObject* o = h.get(); o && o->activeSelf() != on) o->setActive(on);
  };
  show(steeringWheelUi, steeringWheelControl);
  show(arrowButtonsUi, !steeringWheelControl && !accelerometerSteering);
}

void VehicleController::placeWheelObjects() {
  if (!body_ || wheelObjects.empty()) return;
  const auto& poses = body_->wheelPoses();
  // Stops at the shorter list. The poses are empty while no wheels are built, so the objects then
  // stay where they were.
  for (size_t i = 0; i < wheelObjects.size() && i < poses.size(); ++i)
    if (GameObject* w = wheelObjects[i].get()) {
      // The poses come from Bullet's world transforms, so they are set as world position and
      // rotation, not relative to the vehicle.
      w->transform().setPosition(poses[i].position);
      w->transform().setRotation(poses[i].rotation);
    }
}

}  // namespace engine
