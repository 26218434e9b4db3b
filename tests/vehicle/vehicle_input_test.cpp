// How the vehicle listens: the saved steering method, the on-screen wheel, arrows and pedals,
// tilt, the keyboard, the automation commands, and its sounds.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/automation/automation_server.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/steering_method.h"
#include "platform/vehicle/touch_drive_button.h"
#include "platform/vehicle/touch_steering_wheel.h"
#include "platform/vehicle/vehicle_automation.h"
#include "vehicle_scene.h"

using namespace vehicle_test;

namespace {

// Sends pointer, key, tilt and automation input to a VehicleController and checks the steering,
// speed, active device and sound that result. The fixture adds a canvas, pictures that take the
// pointer and drive buttons to the ground and vehicle helpers it inherits. Input is queued or sent
// as a command, frames are stepped, and only then is the vehicle read. The saved "controll"
// preference is read while vehicle() builds the vehicle, so a test that needs a certain method
// writes it before that call. On-screen pedals and driving keys also need pedalsReady, which those
// tests set by hand.
class VehicleInput : public VehicleTest {
 protected:
  InputSystem& input() { return engine::world::system<InputSystem>(); }

  GameObject& canvas() {
    GameObject& o = engine::GameObject::create("Canvas");
    o.addComponent<RectTransform>();
    o.addComponent<Canvas>();
    return o;
  }
  // A picture at `centre` (canvas units) that takes the pointer.
  GameObject& widget(GameObject& parent, const std::string& name, Vec2 centre, Vec2 size) {
    GameObject& o = engine::GameObject::create(name, &parent);
    // Anchored at the parent's top-left corner with y running down, so the numbers given here are
    // the same ones the tests later pass to pointer().
    o.addComponent<RectTransform>().place({0, 0}, centre, size);
    o.addComponent<Image>();
    return o;
  }
  TouchDriveButton& button(GameObject& parent, TouchDriveButton::Role role, Vec2 centre) {
    // The role's number goes into the object's name, so buttons of different roles on one canvas
    // stay distinct.
    auto& b = widget(parent, "Button" + std::to_string(static_cast<int>(role)), centre, {100, 100})
                  .addComponent<TouchDriveButton>();
    b.role = role;
    return b;
  }
  // Steps one frame for each event, so a press, a drag and a release land in separate frames and
  // their effect can be read on return. The id tells fingers apart: a second finger needs its own
  // id, and its release must carry the same one.
  void pointer(PointerAction a, Vec2 p, int id = 0) {
    input().queuePointer(a, p, id);
    eng.step(kDt);
  }
};

// ---- steering method ---------------------------------------------------------------------------

TEST_F(VehicleInput, CreationAppliesTheSavedSteeringMethod) {
  struct Case {
    int controll;
    bool wheel, tilt;
  };
  // Methods 2 and 0 both leave the two flags off; only 1 turns on the wheel and only 3 turns on
  // tilt.
  const Case cases[] = {{1, true, false}, {2, false, false}, {3, false, true}, {0, false, false}};
  for (const Case& c : cases) {
    // The preference counts only at creation, so each case builds a new vehicle in an empty world.
    freshEngine();
    PlayerPrefs::SetInt("controll", c.controll);
    VehicleController& v = vehicle(0);
    EXPECT_EQ(v.steeringWheelControl, c.wheel) << c.controll;
    EXPECT_EQ(v.accelerometerSteering, c.tilt) << c.controll;
  }
}

TEST_F(VehicleInput, OnlyTheSteeringControlsOfTheMethodInUseAreShown) {
  GameObject& ui = canvas();
  GameObject& wheel = widget(ui, "Wheel", {200, 500}, {200, 200});
  GameObject& arrows = widget(ui, "Arrows", {200, 600}, {200, 100});
  VehicleController& v = vehicle(0);
  v.steeringWheelUi = &wheel;
  v.arrowButtonsUi = &arrows;
  struct Case {
    int controll;
    bool wheelShown, arrowsShown;
  };
  // One vehicle goes through the three methods in turn, so a case also proves that the control
  // shown before it is hidden again: going from 1 to 2 must hide the wheel and show the arrows,
  // and 3 must hide both.
  for (Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
    applySteeringMethod(v, c.controll);
    seconds(kDt);
    EXPECT_EQ(wheel.activeSelf(), c.wheelShown) << c.controll;
    EXPECT_EQ(arrows.activeSelf(), c.arrowsShown) << c.controll;
  }
}

// ---- on-screen controls ---------------------------------------------------------------------

TEST_F(VehicleInput, PedalsRespondOnlyOnceTheLevelIsReadyToGo) {
  ground();
  GameObject& ui = canvas();
  button(ui, TouchDriveButton::Role::Accelerator, {1100, 600});
  button(ui, TouchDriveButton::Role::Brake, {950, 600});
  VehicleController& v = vehicle(0);
  // Lets the vehicle settle on the ground first, so that settling is not measured as driving.
  seconds(1);
  const Vec3 start = pos(v);

  pointer(PointerAction::Down, {1100, 600});
  seconds(2);
  EXPECT_LT(glm::length(pos(v) - start), 0.01f) << "the accelerator moved the vehicle before the engine start";
  // The press is recorded even while it has no effect: pedalsReady holds back the driving, not the
  // reading of the button.
  EXPECT_TRUE(v.onScreen().accelerator);

  // The finger has stayed down since before, so the held pedal takes effect without a new press.
  v.pedalsReady = true;
  seconds(2);
  EXPECT_GT(v.speedKmh(), 5);
  EXPECT_EQ(v.activeDevice(), DriveDevice::OnScreen);

  // The brake pedal, with a second finger, stops it; letting go of both leaves it held.
  pointer(PointerAction::Up, {1100, 600});
  pointer(PointerAction::Down, {950, 600}, 1);
  // until() gives up after 5 seconds without failing the test; a vehicle that had not stopped by
  // then would be caught by the 2 cm check below.
  until([&] { return v.speedKmh() < 0.2f; }, 5);
  pointer(PointerAction::Up, {950, 600}, 1);
  EXPECT_FALSE(v.onScreen().brake);
  Vec3 stopped = pos(v);
  seconds(2);
  EXPECT_LT(glm::length(pos(v) - stopped), 0.02f);
}

TEST_F(VehicleInput, AcceleratorDrivesBackwardsWhileTheReverseFlagIsSet) {
  ground();
  GameObject& ui = canvas();
  button(ui, TouchDriveButton::Role::Accelerator, {1100, 600});
  VehicleController& v = vehicle(0);
  v.pedalsReady = true;
  // This flag is static and shared by every vehicle. The fixture clears it before and after each
  // test, so setting it here does not leak into the next one.
  VehicleController::reverseGear = true;
  seconds(1);
  pointer(PointerAction::Down, {1100, 600});
  seconds(2);
  EXPECT_LT(v.forwardSpeedKmh(), -3);
  EXPECT_EQ(v.currentGear(), kReverseGear);
}

TEST_F(VehicleInput, SteeringWheelWidgetSteersWhileItsMethodIsOn) {
  ground();
  GameObject& ui = canvas();
  GameObject& wheelObj = widget(ui, "Wheel", {200, 500}, {200, 200});
  auto& wheel = wheelObj.addComponent<TouchSteeringWheel>();
  button(ui, TouchDriveButton::Role::Right, {500, 600});
  PlayerPrefs::SetInt("controll", 1);
  VehicleController& v = vehicle(0);
  seconds(0.2f);

  // Grab the rim on the right and pull it down a quarter turn: clockwise, so right.
  pointer(PointerAction::Down, {290, 500});
  // The wheel's centre is (200, 500) and the grab is 90 units to its right. This point is 64 right
  // and 64 down, about 45 degrees round, and the next is straight below, at 90 degrees.
  pointer(PointerAction::Move, {264, 564});
  pointer(PointerAction::Move, {200, 590});
  EXPECT_NEAR(wheel.wheelDegrees(), 90, 1);
  // The vehicle receives the turn as a fraction of the wheel's own maximum, not in degrees.
  EXPECT_NEAR(v.onScreen().wheel, 90.0f / wheel.maxWheelDegrees, 0.01f);
  seconds(0.5f);
  EXPECT_GT(v.steerAngleDeg(), 0.25f * v.vehicleSpec().steering.lockDeg);

  // Let go: the wheel spins back and the road wheels straighten.
  pointer(PointerAction::Up, {200, 590});
  seconds(1);
  // Compared exactly: the spin back has to end at zero, not merely come close to it.
  EXPECT_EQ(wheel.wheelDegrees(), 0);
  EXPECT_NEAR(v.steerAngleDeg(), 0, 0.5f);

  // With the arrows selected the wheel is not read, the arrow is.
  applySteeringMethod(v, 2);
  pointer(PointerAction::Down, {290, 500});
  pointer(PointerAction::Move, {200, 410});  // a quarter turn to the left
  seconds(0.5f);
  EXPECT_NEAR(v.steerAngleDeg(), 0, 0.5f);
  pointer(PointerAction::Up, {200, 410});
  // The button has been on the canvas from the start, but its press counts only now that method 2
  // is in use. Unlike the wheel, it steers to full lock.
  pointer(PointerAction::Down, {500, 600}, 1);
  seconds(0.5f);
  EXPECT_NEAR(v.steerAngleDeg(), v.vehicleSpec().steering.lockDeg, 1);
}

TEST_F(VehicleInput, SteeringWheelPictureTurnsAboutItsOwnCentre) {
  // Placed as the HUD places it: by its bottom-left corner, 40 units in and 36 up.
  GameObject& ui = canvas();
  GameObject& wheelObj = engine::GameObject::create("Wheel", &ui);
  auto& rect = wheelObj.addComponent<RectTransform>();
  rect.place({0, 1}, {40, -36}, {230, 230}, {0, 1});
  wheelObj.addComponent<Image>();
  auto& wheel = wheelObj.addComponent<TouchSteeringWheel>();
  // Taken before the wheel is touched, as the reference for the checks in the loop.
  const engine::Rect placed = rect.canvasRect();
  seconds(0.1f);

  const Vec2 centre = placed.center();
  const float r = 100;
  pointer(PointerAction::Down, centre + Vec2(r, 0));
  // A drag round the rim, stopping at each angle: the picture turns by it about the rect's
  // centre (its pivot), and the rect itself never moves.
  for (float degrees : {30.0f, 90.0f, 120.0f}) {
    const float a = glm::radians(degrees);
    // With y running down, a growing angle moves the pointer clockwise: at 90 degrees it is 100
    // units straight below the centre.
    pointer(PointerAction::Move, centre + r * Vec2(std::cos(a), std::sin(a)));
    SCOPED_TRACE(degrees);
    EXPECT_NEAR(wheel.wheelDegrees(), degrees, 1);
    seconds(0.02f);
    const engine::Rect now = rect.canvasRect();
    EXPECT_NEAR(glm::length(now.min - placed.min), 0, 0.01f);
    EXPECT_NEAR(glm::length(now.size - placed.size), 0, 0.01f);
    // The pivot is a fraction of the rect's size. The rect was placed with pivot (0, 1), its
    // bottom-left corner, so this passes only if the pivot has been moved to the middle while the
    // rect stayed where it was.
    const Vec2 pivotPoint = now.min + now.size * rect.pivot();
    EXPECT_NEAR(glm::length(pivotPoint - centre), 0, 0.01f) << "the picture turns about a point off its centre";
    // A clockwise turn is a negative z angle, so z plus the wheel's degrees should be a whole
    // number of turns. For 30 degrees z reads 330, and 330 + 30 + 720 = 1080 leaves 0. A remainder
    // such as 359.9 is just as near, hence the smaller of off and 360 - off below.
    const float off = std::fmod(wheelObj.transform().eulerAngles().z + degrees + 720, 360.0f);
    EXPECT_LT(std::min(off, 360 - off), 0.5f) << "drawn turned clockwise by the wheel's angle";
  }
  pointer(PointerAction::Up, centre);
}

TEST_F(VehicleInput, TiltSteersFromTheAccelerometerOrFromTheKeysWithoutOne) {
  ground();
  PlayerPrefs::SetInt("controll", 3);
  VehicleController& v = vehicle(0);
  seconds(0.2f);

  // No sensor on this device: A / D stand in.
  input().queueKey("D", true);
  seconds(0.5f);
  EXPECT_NEAR(v.steerAngleDeg(), v.vehicleSpec().steering.lockDeg, 1);
  // Released before the sensor appears, so the key cannot account for the steering measured next.
  input().queueKey("D", false);
  seconds(0.5f);

  input().setHasAccelerometer(true);
  input().queueAcceleration({-0.25f, 0, -0.97f});  // tipped a quarter of the way to full left
  seconds(0.5f);
  // The reading is scaled up by two: -0.25 along x gives half of the steering lock to the left.
  EXPECT_NEAR(v.steerAngleDeg(), -0.5f * v.vehicleSpec().steering.lockDeg, 1);
  // Tilt is counted as an on-screen device, although nothing is touched.
  EXPECT_EQ(v.activeDevice(), DriveDevice::OnScreen);
}

// ---- keyboard and devices -----------------------------------------------------------------------

TEST_F(VehicleInput, KeyboardDrivesAndTheLastDeviceUsedWins) {
  ground();
  GameObject& ui = canvas();
  button(ui, TouchDriveButton::Role::Brake, {950, 600});
  VehicleController& v = vehicle(0);
  v.pedalsReady = true;
  seconds(0.5f);
  input().queueKey("Up", true);
  input().queueKey("Left", true);
  seconds(2);
  EXPECT_EQ(v.activeDevice(), DriveDevice::Keyboard);
  EXPECT_GT(v.speedKmh(), 10);
  EXPECT_LT(v.steerAngleDeg(), 0);

  // The brake pedal is touched while the keys are still held: the pedal wins.
  pointer(PointerAction::Down, {950, 600});
  until([&] { return v.speedKmh() < 0.2f; }, 5);
  EXPECT_EQ(v.activeDevice(), DriveDevice::OnScreen);
  EXPECT_LT(v.speedKmh(), 0.2f);

  // Space is the handbrake.
  pointer(PointerAction::Up, {950, 600});
  input().queueKey("Left", false);
  input().queueKey("Space", true);
  // Up is let go and pressed again within one frame, which gives the keyboard a new press after
  // the pedal was the last device used.
  input().queueKey("Up", false);
  input().queueKey("Up", true);
  seconds(kDt);
  EXPECT_TRUE(v.driveInput().handbrake);
}

// ---- automation ------------------------------------------------------------------------------------

TEST_F(VehicleInput, AutomationDriveIsHeldAndVehicleReportsTheActiveVehicle) {
  AutomationServer server(*eng);
  registerVehicleCommands(server);
  // Commands and replies pass through their text form, so the server's own parsing and type checks
  // are exercised too.
  auto ask = [&](const Json& cmd) { return Json::parse(server.handleLine(cmd.dump())); };

  Json none = ask({{"cmd", "vehicle"}});
  EXPECT_FALSE(none["ok"].get<bool>());
  EXPECT_NE(none["error"].get<std::string>().find("no vehicle"), std::string::npos);

  ground();
  PlayerPrefs::SetInt("controll", 1);
  // Index 1 and x = 5 differ from the defaults, so a report filled with zeros could not match.
  VehicleController& v = vehicle(1, {5, 0, 0});
  // Sent once and never repeated; the 150 frames that follow must all run on the held values.
  Json held = ask({{"cmd", "drive"}, {"throttle", 0.8}, {"steer", -0.5}});
  ASSERT_TRUE(held["ok"].get<bool>()) << held.dump();
  EXPECT_EQ(held["held"]["throttle"].get<double>(), 0.8);
  seconds(3);
  EXPECT_GT(v.speedKmh(), 5) << "held over many frames";
  EXPECT_EQ(v.activeDevice(), DriveDevice::Automation);

  ask({{"cmd", "drive"}, {"brake", 1}});
  seconds(3);
  Json s = ask({{"cmd", "vehicle"}});
  ASSERT_TRUE(s["ok"].get<bool>()) << s.dump();
  EXPECT_EQ(s["name"], "Vehicle1");
  EXPECT_EQ(s["vehicle_index"], 1);
  EXPECT_NEAR(s["position"][0].get<double>(), pos(v).x, 1e-4);
  EXPECT_EQ(s["euler"].size(), 3u);
  EXPECT_LT(s["speed_kmh"].get<double>(), 0.2);
  EXPECT_EQ(s["gear"], 1);
  EXPECT_NEAR(s["distance_m"].get<double>(), v.distanceTravelled(), 1e-3);
  // The distance is a running total, so it is still there after the vehicle has stopped.
  EXPECT_GT(s["distance_m"].get<double>(), 3);
  EXPECT_EQ(s["can_control"], true);
  EXPECT_EQ(s["wheel_control"], true);
  EXPECT_EQ(s["tilt_control"], false);

  struct Bad {
    Json cmd;
    const char* expect;
  };
  const Bad bad[] = {
      {{{"cmd", "drive"}, {"throttle", 2}}, "\"throttle\" must be between 0 and 1"},
      {{{"cmd", "drive"}, {"steer", "left"}}, "\"steer\" must be a number"},
      {{{"cmd", "drive"}, {"handbrake", 1}}, "\"handbrake\" must be true or false"},
  };
  for (const Bad& b : bad) {
    Json r = ask(b.cmd);
    EXPECT_FALSE(r["ok"].get<bool>()) << b.cmd.dump();
    // Falls back to an empty text, so a reply without an error fails the check and does not throw.
    EXPECT_NE(r.value("error", std::string()).find(b.expect), std::string::npos) << r.dump();
  }
}

// ---- sounds ------------------------------------------------------------------------------------------

TEST_F(VehicleInput, EngineSoundFollowsTheRevsAndTheSoundSwitches) {
  ground();
  GameObject& music = engine::GameObject::create("Music");
  auto& musicSource = music.addComponent<AudioSource>();
  VehicleController& v = vehicle(0, {}, 0, /*started=*/false);
  v.gameSounds.push_back(&musicSource);
  AudioSource* engineSound = v.engineSound.get();
  ASSERT_NE(engineSound, nullptr);
  EXPECT_TRUE(engineSound->loop());
  seconds(0.5f);
  EXPECT_FALSE(engineSound->isPlaying()) << "the engine is off until it is started";

  v.canControl = true;
  seconds(0.5f);
  EXPECT_TRUE(engineSound->isPlaying());
  // Sampled before the throttle is held, as the base for the rise in pitch.
  const float idlePitch = engineSound->pitch();
  drive(1);
  seconds(2);
  EXPECT_GT(engineSound->pitch(), idlePitch + 0.2f);

  // While the listener is paused the engine's voice holds (nothing is heard).
  AudioListener::setPause(true);
  float at = engineSound->timeSeconds();
  seconds(0.5f);
  EXPECT_EQ(engineSound->timeSeconds(), at);
  AudioListener::setPause(false);
  seconds(0.1f);
  // Only a difference is asked for, because a looping sound may have wrapped round to an earlier
  // time.
  EXPECT_NE(engineSound->timeSeconds(), at);

  struct Case {
    int gmusic, vsound;
    bool musicMuted, engineMuted;
  };
  // The first two cases show that the switches work independently; the last shows that both sounds
  // come back after being muted together.
  for (Case c : {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{1, 1, true, true}, Case{0, 0, false, false}}) {
    // The game hands over its two switches ("GMusic" / "VSound" = 1 mute).
    v.setSoundSwitches(c.gmusic == 1, c.vsound == 1);
    EXPECT_EQ(musicSource.mute(), c.musicMuted);
    EXPECT_EQ(engineSound->mute(), c.engineMuted);
  }
  // A message by name applies the switches it holds.
  v.vehicleSoundsMuted = true;
  // The last case left the engine unmuted and the field alone was changed, so the mute checked
  // next has to come from this message.
  EXPECT_EQ(v.gameObject().sendMessage("refreshSoundSettings"), 1);
  EXPECT_TRUE(engineSound->mute());
}

}  // namespace
