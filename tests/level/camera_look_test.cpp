// The intro flight, the camera button, the paint buttons and the sound-effects player.
#include "level_fixture.h"

#include <algorithm>

#include "level/ChangeCamView.h"
#include "level/ChangeMaterials.h"
#include "level/PaintMaterial.h"
#include "platform/app/camera.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_camera.h"
#include "platform/vehicle/vehicle_spec.h"
#include "scenes/level_look.h"

namespace level_test {
namespace {

// Checks the level's cameras, paint buttons and sound player on loaded level scenes. The intro
// flight, chase camera and orbit camera are components of the same camera object, so tests follow
// a hand-over by seeing which one is enabled. The tests steer the flight by setting the field of
// view or angle that ends a phase, then advance frames. A separate sound fixture reads the voices
// on the player's first audio source. Choices must be made before load, which builds the scene
// from them.
class CameraTest : public LevelTest {
 protected:
  GameObject& cameraObject() { return object("Main Camera"); }
  Camera& camera() { return *cameraObject().getComponent<Camera>(); }
  CameraLerpSR& intro() { return *cameraObject().getComponent<CameraLerpSR>(); }
  ChaseCamera& chase() { return *cameraObject().getComponent<ChaseCamera>(); }
  OrbitCamera& orbit() { return *cameraObject().getComponent<OrbitCamera>(); }
  // Loads a career level with the steering wheel chosen but switched off, so that the
  // hand-over call shows by switching it on.
  void loadWatchingTheHandOver() {
    choose(1, 0);
    PlayerPrefs::SetInt(PrefKeys::Controll, 1);
    load();
    // Switched off after the load, so that a later true can only come from the hand-over.
    vehicle().steeringWheelControl = false;
  }
};

// Where on the screen (0..1 across, 0..1 down) a world point shows through the main camera;
// z < 0 when it is behind.
Vec3 onScreen(const Camera& cam, Vec3 world, float aspect = 16.0f / 9.0f) {
  const Transform& t = cam.transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  const float tanHalf = std::tan(glm::radians(cam.fieldOfViewDegrees) / 2);
  return {0.5f + local.x / (local.z * tanHalf * aspect) / 2, 0.5f - local.y / (local.z * tanHalf) / 2, local.z};
}

TEST_F(CameraTest, TheIntroShowsTheBayFromAboveThenTravelsToTheVehicle) {
  loadWatchingTheHandOver();
  GameObject& target = *intro().target;
  EXPECT_EQ(target.transform().position(), intro().playerCamPos[0]->transform().position());
  const Vec3 bay = lm().EndPos[0]->transform().position();

  // First the bay, seen from straight above, in the middle of the picture.
  frames(2);
  EXPECT_EQ(intro().counter, 0);
  Vec3 p = onScreen(camera(), bay);
  EXPECT_GT(p.z, 0);
  EXPECT_NEAR(p.x, 0.5f, 0.02f);
  EXPECT_NEAR(p.y, 0.5f, 0.02f);
  EXPECT_GT(cameraObject().transform().position().y, 20);
  EXPECT_GT(cameraObject().transform().eulerAngles().x, 85) << "looking down";
  seconds(CameraLerpSR::kShowBaySeconds * 0.8f);
  EXPECT_EQ(intro().counter, 0) << "the bay stays in view for a moment";

  // Then on its way to the driver's point: lower, and the chase camera takes over there.
  seconds(CameraLerpSR::kShowBaySeconds * 0.2f + CameraLerpSR::kTravelSeconds / 2);
  EXPECT_EQ(intro().counter, 1);
  EXPECT_LT(cameraObject().transform().position().y, 25);
  EXPECT_FALSE(chase().enabled());
  ASSERT_TRUE(until([&] { return !intro().enabled(); }, CameraLerpSR::kTravelSeconds));
  EXPECT_TRUE(chase().enabled());
  EXPECT_TRUE(CameraLerpSR::islerpCompleted);
  EXPECT_TRUE(vehicle().steeringWheelControl) << "the hand-over turns the steering wheel on";
}

TEST_F(CameraTest, StartingTheEngineOrATapSkipsTheIntro) {
  loadWatchingTheHandOver();
  frames(3);
  ASSERT_TRUE(intro().enabled());
  lm().startEngineButton();
  frames(1);
  EXPECT_FALSE(intro().enabled());
  EXPECT_TRUE(chase().enabled());
  EXPECT_TRUE(vehicle().steeringWheelControl);

  loadWatchingTheHandOver();
  frames(3);
  ASSERT_TRUE(intro().enabled());
  world::system<InputSystem>().queuePointer(PointerAction::Down, {640, 300});
  frames(2);
  EXPECT_FALSE(intro().enabled()) << "a tap skips it";
  EXPECT_TRUE(CameraLerpSR::islerpCompleted);
}

TEST_F(CameraTest, TheCameraButtonEndsTheIntroWithoutTheHandOver) {
  loadWatchingTheHandOver();
  frames(3);
  click("Canvas/Controller/CameraButton");  // neither camera runs yet: the vehicle camera comes on
  EXPECT_TRUE(chase().enabled());
  frames(2);
  EXPECT_FALSE(intro().enabled());
  EXPECT_FALSE(CameraLerpSR::islerpCompleted);
  EXPECT_FALSE(vehicle().steeringWheelControl);
}

TEST_F(CameraTest, TheCameraButtonSwapsCamerasInPlaceUnlessBlocked) {
  choose(1, 0);
  load();
  ASSERT_TRUE(until([&] { return chase().enabled(); }, 20));
  ChangeCamView& button = *object("Canvas/Controller/CameraButton").getComponent<ChangeCamView>();
  EXPECT_EQ(button.PlayerOrbitCam.get(), &orbit());
  EXPECT_EQ(button.playerCameraObj.get(), &chase());

  button.CameraViewChange();
  EXPECT_TRUE(orbit().enabled());
  EXPECT_FALSE(chase().enabled());
  frames(10);
  // Taken before the swap and compared with no frame in between, so it shows that the swap alone
  // does not move the camera.
  const Vec3 orbitPlace = cameraObject().transform().position();
  button.CameraViewChange();
  EXPECT_TRUE(chase().enabled());
  EXPECT_FALSE(orbit().enabled());
  EXPECT_EQ(cameraObject().transform().position(), orbitPlace) << "back at the orbit camera's last place";

  // With this flag set the button must change nothing, so the chase camera stays on.
  lm().isPauseMenu = true;
  button.CameraViewChange();
  EXPECT_TRUE(chase().enabled()) << "blocked while the controller says so";
}

TEST_F(CameraTest, PaintButtonsRecolourTheChosenVehicleForTheRestOfTheRun) {
  choose(1, 0, 3);
  load();
  GameObject& five = object("Canvas/PausePanel/Card/Paints/5");
  ChangeMaterials& painter = *five.getComponent<ChangeMaterials>();
  // The object's name is the index into the colours: the button named 5 uses newcolor[5], and
  // names 0 to 13 need 14 entries.
  ASSERT_GE(painter.newcolor.size(), 14u);
  MeshRenderer& body = *lm().AllCars[3]->findChild("Body")->getComponent<MeshRenderer>();
  MeshRenderer& otherBody = *lm().AllCars[0]->findChild("Body")->getComponent<MeshRenderer>();
  const Color before = otherBody.color();
  painter.changeCol();
  EXPECT_EQ(body.color(), painter.newcolor[5]);
  EXPECT_EQ(otherBody.color(), before);

  GameObject& misnamed = engine::GameObject::create("five");
  ChangeMaterials& wrong = misnamed.addComponent<ChangeMaterials>();
  // Gets the same materials and colours as the working button, so its name is the only difference
  // that can stop it.
  wrong.materials = painter.materials;
  wrong.newcolor = painter.newcolor;
  wrong.changeCol();
  EXPECT_EQ(body.color(), painter.newcolor[5]) << "a button not named 0..13 paints nothing";

  // Copied by value, because the load below replaces the scene that owns the painter; the body is
  // likewise looked up again.
  const Color painted = painter.newcolor[5];
  load(2);
  MeshRenderer& again = *lm().AllCars[3]->findChild("Body")->getComponent<MeshRenderer>();
  EXPECT_EQ(again.color(), painted) << "the paint outlives the scene";
  // The paint is shared by name and outlives the scene, so the change would otherwise carry into
  // later tests.
  PaintMaterial::named("Paint_suv", {}).setColor(level_look::defaultPaint(3));  // as other tests expect it
}

// Both helpers go through the static player, so they are usable only after a level has been
// loaded.
class SoundTest : public LevelTest {
 protected:
  SoundController& sounds() { return *SoundController::Static; }
  AudioSource& source() { return *sounds().audioSources[0]; }
};

TEST_F(SoundTest, NothingStartsWhileTheListenerIsPausedButClicksStillSilence) {
  choose(1, 0);
  load();
  ASSERT_TRUE(SoundController::Static);
  EXPECT_EQ(SoundController::Static.get(), object("SoundController").getComponent<SoundController>());
  AudioListener::setPause(false);
  sounds().PlayLevlComptSound();
  EXPECT_TRUE(source().isPlaying());
  AudioListener::setPause(true);
  sounds().PlayHornSound();
  // The count of 1 is the earlier sound: a horn that played would replace it, and one that stopped
  // the source first would leave 0.
  EXPECT_EQ(source().voiceCount(), 1) << "the horn does not play, nor stop the level-complete sound";
  sounds().PlayButtonClickSound();
  EXPECT_FALSE(source().isPlaying()) << "the click stops the source even while paused";
  // The click cuts the old sound but adds no voice of its own while the listener is paused.
  EXPECT_EQ(source().voiceCount(), 0);
}

TEST_F(SoundTest, ANewSoundCutsOffTheOneStillPlaying) {
  choose(1, 0);
  load();
  AudioListener::setPause(false);
  sounds().PlayLevlComptSound();
  sounds().PlayStarsSound();
  // Two sounds started without a frame between them must still leave one voice, so the cut happens
  // in the call itself.
  ASSERT_EQ(source().voiceCount(), 1);
  frames(1);
  sounds().PlayStartEngineSound();
  EXPECT_EQ(source().voiceCount(), 1);
  EXPECT_TRUE(source().isPlaying());
}

TEST_F(SoundTest, AfterTheCompletionSoundTheExitsBackSoundIsSilent) {
  choose(1, 0);
  load();
  lm().startEngineButton();
  // Calls the trigger by hand with the vehicle's collider, which completes the level without
  // driving there.
  goal().onTriggerEnter(*vehicle().gameObject().getComponent<Collider>());
  // 150 frames of 0.02 s give 3 s for the sound to end and the pause to follow; the exit's sound
  // is then refused by that pause.
  frames(150, 0.02f);  // the level-complete sound plays out, then the listener pauses
  ASSERT_TRUE(AudioListener::isPaused());
  lm().NextLev();
  EXPECT_FALSE(source().isPlaying());
}

// The chase camera frames each vehicle by its size: the bus and the truck sit low in the picture,
// with the road ahead of them in sight above their roofs, and no vehicle fills the middle third
// (0..1 down the screen).
TEST_F(CameraTest, TheChaseCameraKeepsTheRoadAheadOfTheBusAndTheTruckInSight) {
  struct Case {
    int car;
    const char* name;
  } cases[] = {{0, "car"}, {1, "bus"}, {2, "truck"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshEngine();
    choose(1, 0, c.car);
    load();
    startDriving();
    seconds(4);  // the chase camera settles behind the standing vehicle
    ASSERT_TRUE(chase().enabled());
    const VehicleSpec& data = vehicle().vehicleSpec();
    const Transform& vt = vehicle().transform();
    float left = 1, right = 0, top = 1, bottom = 0;
    for (int i = 0; i < 8; ++i) {
      const Vec3 half = data.bodySizeM / 2.0f;
      const Vec3 corner = data.bodyCentreM + Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
      const Vec3 p = onScreen(camera(), vt.position() + vt.rotation() * corner, camera().aspect());
      ASSERT_GT(p.z, 0);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    // With one chase place for all (the car's), the bus reached up to 0.28 and the truck to 0.23.
    EXPECT_GT(top, 1.0f / 3) << "the vehicle stays below the middle third's upper line";
    EXPECT_LT(bottom, 1.0f) << "and the whole of it is in the picture";
    EXPECT_LT(right - left, 1.0f / 3) << "it is narrower than the middle third";
  }
}

}  // namespace
}  // namespace level_test
