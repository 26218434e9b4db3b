// The beep's silences, the settings pages and the first-run steering card, as a player meets
// them.
#include <filesystem>

#include "assists/AssistSettings.h"
#include "assists/AssistsSettingsPage.h"
#include "assists/CollisionRumble.h"
#include "assists/ParkingSensors.h"
#include "assists/SteeringChooser.h"
#include "gameui/ui_kit.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/ui/ui_system.h"
#include "state/PrefKeys.h"
#include "support/test_certificates.h"
#include "vehicle/vehicle_scene.h"

namespace {

using namespace engine;

// The wall and the sensors are built only by tests that call setUpScene; the rumble and steering
// tests use the fixture for its vehicle helpers and leave the pointers null.
class BeepTest : public vehicle_test::VehicleTest {
 protected:
  // The car with a wall 0.2 m behind it and the sensors listening.
  void setUpScene() {
    ground();
    car = &vehicle(0, {0, 0, 0}, 0, true);
    const VehicleSpec& s = car->vehicleSpec();
    // The wall's centre is the car's rear face, less the 0.2 m gap, less half the wall's 0.3 m
    // thickness. With a rear face at z = -2 the centre is at -2.35 and the near face at -2.2.
    box("Wall", {0, 0.5f, s.bodyCentreM.z - s.bodySizeM.z * 0.5f - 0.2f - 0.15f}, {3, 1, 0.3f});
    GameObject& o = GameObject::create("Assists");
    source = &o.addComponent<AudioSource>();
    sensors = &o.addComponent<ParkingSensors>();
    sensors->beepSource = source;
    // Gives the sensors time to take a reading before a test looks at them.
    seconds(0.5f);
  }
  // These point to components that belong to the scene; the fixture does not own them.
  VehicleController* car = nullptr;
  AudioSource* source = nullptr;
  ParkingSensors* sensors = nullptr;
};

// Each silence is switched on alone and, but for the last, undone again with the tone checked in
// between, so a failure points to one cause.
TEST_F(BeepTest, ContinuousCloseUpAndSilentWithVehicleSoundOffPausedOrEngineOff) {
  setUpScene();
  ASSERT_NEAR(sensors->rearDistanceM, 0.2f, 0.05f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_TRUE(source->loop()) << "under 0.3 m the tone is continuous";

  // The stored value is inverted: 1 silences the vehicle sound and 0 lets it play.
  PlayerPrefs::SetInt(PrefKeys::VSound, 1);
  seconds(0.1f);
  EXPECT_FALSE(source->isPlaying()) << "vehicle sound off";
  PlayerPrefs::SetInt(PrefKeys::VSound, 0);
  seconds(0.1f);
  EXPECT_TRUE(source->isPlaying());

  // The tone has to stop in steps that run while game time stands still, so it cannot depend on
  // scaled time passing.
  Time::setTimeScale(0);
  steps(3);
  EXPECT_FALSE(source->isPlaying()) << "paused";
  Time::setTimeScale(1);
  steps(3);
  EXPECT_TRUE(source->isPlaying());

  car->canControl = false;
  steps(3);
  EXPECT_FALSE(source->isPlaying()) << "engine not running";
}

TEST_F(BeepTest, AHitRumblesThePadUnlessTheSwitchIsOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    // A new engine for each pass keeps the first pass's rumble requests and wall out of the
    // second. The switch is set after it, so the reset cannot undo it.
    freshEngine();
    AssistSettings::set(AssistSettings::Switch::Rumble, on);
    ground();
    VehicleController& v = vehicle(0);
    v.gameObject().addComponent<CollisionRumble>();
    // The wall's near face is at z = 7.75, close enough to be hit within three seconds at full
    // throttle.
    box("Wall", {0, 1, 8}, {4, 2, 0.5f});
    drive(1);
    seconds(3);
    EXPECT_EQ(world::system<InputSystem>().rumbleRequests() > 0, on);
    InputSystem::Rumble r;
    if (on) {
      ASSERT_TRUE(world::system<InputSystem>().takeRumble(&r));
      EXPECT_GT(r.lowStrength, 0.2f);
      EXPECT_GT(r.durationMs, 0);
    }
  }
}

TEST_F(BeepTest, KeyboardSteeringEasesInAtTheSensitivityAndBackAtTheReturnSpeed) {
  ground();
  VehicleController& v = vehicle(0);
  // The two rates add up as times: 1/4 s for the setting and 1/4 s for the car make half a second,
  // or 2 locks a second.
  v.keySteerRatePerS = 4;    // with the car's own 4 locks a second: full lock in half a second
  v.keySteerReturnPerS = 4;  // back from full lock in a quarter
  InputSystem& in = world::system<InputSystem>();
  in.queueKey("D", true);
  // That is 13 steps of 0.02 s, of which 12 count: 0.24 s at 2 locks a second gives 0.48.
  seconds(0.26f);  // the press arrives a frame late
  EXPECT_NEAR(v.driveInput().steer, 0.5f, 0.05f);
  seconds(0.5f);
  EXPECT_FLOAT_EQ(v.driveInput().steer, 1.0f);
  in.queueKey("D", false);
  // Six of the seven steps count: 0.12 s at 4 a second takes off 0.48 and leaves 0.52.
  seconds(0.14f);
  EXPECT_NEAR(v.driveInput().steer, 0.5f, 0.1f);
  seconds(0.2f);
  EXPECT_FLOAT_EQ(v.driveInput().steer, 0.0f);
  v.keys.right = {"L"};  // a rebound key: D no longer steers
  in.queueKey("D", true);
  seconds(0.5f);
  EXPECT_FLOAT_EQ(v.driveInput().steer, 0.0f);
}

// Key steering at the default setting reaches full lock in about a second with every vehicle,
// more slowly at speed, and every step of the setting changes how far the road wheels have
// turned after a moment, for the slow-steering bus as for the car.
TEST_F(BeepTest, KeySteeringTakesAboutASecondByDefaultAndEveryStepOfTheSettingCounts) {
  struct Reading {
    float fullLockSeconds;  // the key's value at 1
    float wheelDegAfter;    // the road wheels after 0.3 s
  };
  // Every reading gets its own engine and vehicle, so steering angle and speed never carry over
  // from one setting to the next.
  auto hold = [this](int index, float sensitivity, float speedKmh) {
    freshEngine();
    ground();
    VehicleController& v = vehicle(index, {0, 0, 0}, 0, true);
    v.keySteerRatePerS = sensitivity;
    v.keySteerReturnPerS = AssistSettings::kDefaultSteerReturn;
    seconds(0.5f);
    if (speedKmh > 0) {
      drive(1);
      // The step limit, 40 s of driving, ends the loop for a vehicle that does not reach the
      // speed.
      for (int i = 0; i < 2000 && v.speedKmh() < speedKmh; ++i) steps(1);
      drive(0.3f);
    }
    InputSystem& in = world::system<InputSystem>();
    in.queueKey("D", true);
    steps(1);  // the press arrives
    // The -1 stands for full lock not reached, and it fails both lower bounds below instead of
    // passing as a very quick time.
    Reading r{-1, 0};
    for (int i = 1; i <= 250; ++i) {
      steps(1);
      // Step 15 of 0.02 s is the 0.3 s mark.
      if (i == 15) r.wheelDegAfter = v.steerAngleDeg();
      // Only the first step at full lock is recorded; 0.999 leaves room for rounding.
      if (r.fullLockSeconds < 0 && v.driveInput().steer >= 0.999f) r.fullLockSeconds = i * 0.02f;
    }
    in.queueKey("D", false);
    seconds(1.0f);
    EXPECT_FLOAT_EQ(v.driveInput().steer, 0.0f) << "released, the steering returns to the centre";
    return r;
  };
  for (int index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    const Reading standing = hold(index, AssistSettings::kDefaultSteerSensitivity, 0);
    EXPECT_GT(standing.fullLockSeconds, 0.8f);
    EXPECT_LT(standing.fullLockSeconds, 1.5f);
    const Reading moving = hold(index, AssistSettings::kDefaultSteerSensitivity, 40);
    // A vehicle that needs 1.0 s standing must take more than 1.5 s here.
    EXPECT_GT(moving.fullLockSeconds, 1.5f * standing.fullLockSeconds) << "slower at 40 km/h";
    float before = 0;
    // The small margin keeps the highest setting in the loop should the repeated additions round
    // slightly above it.
    for (float setting = AssistSettings::kMinSteerRate; setting <= AssistSettings::kMaxSteerRate + 0.01f; setting += 0.5f) {
      SCOPED_TRACE(setting);
      const float deg = hold(index, setting, 0).wheelDegAfter;
      // Each setting must beat the one before by more than 0.1 degrees, and the lowest must
      // already turn the wheels that far from zero.
      EXPECT_GT(deg, before + 0.1f) << "this step of the setting changes nothing";
      before = deg;
    }
  }
}

class PagesTest : public testing_support::EngineTest {
 protected:
  // The pages save to the current path, so it is pointed into the temporary folder before a test
  // can change a key.
  PagesTest() { KeyBindings::setCurrentPath(std::filesystem::path(dir.path()) / "controls.txt"); }
  // The path is static and outlives the test, so it is moved to a file that these tests never
  // write.
  ~PagesTest() override { KeyBindings::setCurrentPath(std::filesystem::path(dir.path()) / "none.txt"); }
  testing_support::TempDir dir;
};

TEST_F(PagesTest, SwitchesAndFeelAreStoredAndAKeyIsTakenFromTheNextPress) {
  GameObject& root = gameui::canvas(*eng, "Canvas");
  AssistsSettingsPage& page = buildAssistsSettings(*eng, root);
  page.OpenAssists();
  steps(2);
  EXPECT_TRUE(AssistSettings::on(AssistSettings::Switch::Sensors));
  EXPECT_FALSE(AssistSettings::on(AssistSettings::Switch::GuideForward)) << "off unless asked for";
  // The switches go by index: 0 is the sensors and 2 the forward guide, as the checks below show.
  page.ToggleSwitch(0);
  page.ToggleSwitch(2);
  EXPECT_FALSE(AssistSettings::on(AssistSettings::Switch::Sensors));
  EXPECT_TRUE(AssistSettings::on(AssistSettings::Switch::GuideForward));
  // More presses than the range has steps, so the last ones push against the bound.
  for (int i = 0; i < 40; ++i) page.SensitivityUp();
  EXPECT_FLOAT_EQ(AssistSettings::steerSensitivity(), AssistSettings::kMaxSteerRate) << "held at its upper bound";

  page.OpenKeys();
  steps(1);
  // The page numbers its key fields action by action, kSlots to each, so this is the horn's first
  // slot.
  const int horn = static_cast<int>(KeyBindings::Action::Horn) * KeyBindings::kSlots;
  page.WaitForKey(horn);
  world::system<InputSystem>().queueKeyTap("W");  // held by the throttle: refused, nothing changes
  steps(3);
  EXPECT_EQ(KeyBindings::current().keys(KeyBindings::Action::Horn)[0], "H");
  // A refused key also ends the waiting, which is why WaitForKey is called again before the next
  // try.
  EXPECT_FALSE(page.waiting());
  page.WaitForKey(horn);
  world::system<InputSystem>().queueKeyTap("J");
  steps(3);
  EXPECT_EQ(KeyBindings::current().keys(KeyBindings::Action::Horn)[0], "J");
  // Read back from the disk, since current() would show the new key even if nothing had been
  // saved.
  EXPECT_EQ(KeyBindings::load(std::filesystem::path(dir.path()) / "controls.txt").keys(KeyBindings::Action::Horn)[0], "J")
      << "saved in the configuration folder at once";
  page.ResetKeys();
  // The reset is written to the file as well, not just applied in memory.
  EXPECT_EQ(KeyBindings::load(std::filesystem::path(dir.path()) / "controls.txt").serialise(), KeyBindings().serialise());
}

TEST_F(PagesTest, TheSteeringCardShowsUntilAChoiceAndWritesTheMethod) {
  PlayerPrefs::SetInt(PrefKeys::Controll, 1);  // the first-run block's default
  GameObject& root = gameui::canvas(*eng, "Canvas");
  SteeringChooser& chooser = buildSteeringChooser(*eng, root);
  steps(2);
  EXPECT_TRUE(chooser.gameObject().activeSelf());
  ClickResult r = world::system<UiSystem>().click(*chooser.gameObject().findChild("Tilt"));
  ASSERT_TRUE(r.ok) << r.error;
  steps(2);
  // The Tilt button stores method 3 in place of the preset 1. The preset alone did not count as a
  // choice, as the card was still shown.
  EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::Controll), 3);
  EXPECT_FALSE(chooser.gameObject().activeSelf());

  // A second card on its own canvas plays the next visit; it has only the stored state to go by.
  GameObject& again = gameui::canvas(*eng, "Canvas2");
  SteeringChooser& later = buildSteeringChooser(*eng, again);
  steps(2);
  EXPECT_FALSE(later.gameObject().activeSelf()) << "chosen once, never again";
}

}  // namespace
