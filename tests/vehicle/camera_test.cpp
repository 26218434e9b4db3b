// The chase camera and the orbit camera around a vehicle.
#include <optional>
#include <utility>

#include "platform/app/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_camera.h"
#include "platform/vehicle/touch_drive_button.h"
#include "vehicle_scene.h"

using namespace vehicle_test;

namespace {

class CameraTest : public VehicleTest {
 protected:
  // The start provider is static and outlives a test, while the ones set here hold references to
  // that test's locals. Clearing it keeps the next test from calling into dead variables, and it
  // is also what gives the no-provider test its empty start.
  ~CameraTest() override { ChaseCamera::setStartProvider({}); }

  // Builds the object in a fixed order: the position first, then a Camera, then the behaviour C.
  // Both the starting place and the Camera are thus there before C is added.
  template <class C>
  C& camera(Vec3 at = {0, 5, -10}) {
    GameObject& o = engine::GameObject::create("Camera");
    o.transform().setPosition(at);
    o.addComponent<Camera>();
    return o.addComponent<C>();
  }
  InputSystem& input() { return engine::world::system<InputSystem>(); }
  // One event per frame, so a press, a move and a release are seen as three separate steps.
  void pointer(PointerAction a, Vec2 p, int id = 0) {
    input().queuePointer(a, p, id);
    eng.step(kDt);
  }
  // Cosine of the angle between where the camera looks and where the target is.
  static float facing(const Transform& cam, Vec3 point) { return glm::dot(cam.forward(), glm::normalize(point - cam.position())); }
};

// The level's part, as a minimal stand-in: one vehicle per index, one start point per level.
struct LevelTables {
  std::vector<Handle<GameObject>> allCars;
  std::vector<Vec3> playerPos;
  // One (vehicle, level) pair for each time the provider was called, so the tests can check both
  // the values and how often it was asked.
  std::vector<std::pair<int, int>> asked;
};

TEST_F(CameraTest, ChaseCameraWithoutTargetStartsHighAboveTheLevelStartPoint) {
  ground();
  VehicleController& car = vehicle(0, {0, 0, 0});
  VehicleController& bus = vehicle(1, {10, 0, 50});
  LevelTables level;
  level.allCars = {&car.gameObject(), &bus.gameObject()};
  // Level ids are used directly as indexes, so eight entries are needed for level 7.
  level.playerPos = std::vector<Vec3>(8, Vec3(0));
  level.playerPos[7] = {10, 0, 50};
  // The game's provider knows the chosen vehicle and level from its own saved keys.
  ChaseCamera::setStartProvider([&level]() -> std::optional<ChaseCamera::StartPoint> {
    // The keys are read when the camera asks, not when the provider is set. That is why they can
    // still be written below.
    const int carId = PlayerPrefs::GetInt("CarID"), levelId = PlayerPrefs::GetInt("LevelID");
    level.asked.emplace_back(carId, levelId);
    return ChaseCamera::StartPoint{level.allCars[static_cast<size_t>(carId)], level.playerPos[static_cast<size_t>(levelId)]};
  });
  PlayerPrefs::SetInt("CarID", 1);
  PlayerPrefs::SetInt("LevelID", 7);

  // A place far from the vehicles, so that reaching the expected position proves the camera was
  // moved there on its first frame.
  ChaseCamera& cam = camera<ChaseCamera>({100, 100, 100});
  eng.step(kDt);
  ASSERT_EQ(level.asked.size(), 1u);
  EXPECT_EQ(level.asked[0], std::make_pair(1, 7));
  EXPECT_EQ(cam.target.get(), &bus.gameObject());
  const Vec3 p = cam.transform().position();
  // Expected at 20 above the start point and 20 behind it: (10, 0, 50) becomes (10, 20, 30).
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 20, 1e-4);
  EXPECT_NEAR(p.z, 30, 1e-4);

  // From there it swings in behind the bus and looks at it.
  seconds(4);
  const Vec3 b = pos(bus);
  const Vec3 c = cam.transform().position();
  // The bus points along +z, so behind its rear end means a z lower than its centre minus half its
  // length.
  EXPECT_LT(c.z, b.z - bus.vehicleSpec().bodySizeM.z / 2);
  EXPECT_GT(c.y, b.y + bus.vehicleSpec().bodyCentreM.y);
  // It began at a height of 20, so being below 10 shows that it came down.
  EXPECT_LT(c.y, 10);
  EXPECT_GT(facing(cam.transform(), b), 0.95f);
  EXPECT_EQ(level.asked.size(), 1u) << "asked on the first frame only";
}

TEST_F(CameraTest, AChaseCameraTakingOverSwingsInFromWhereItIsWithoutAJump) {
  ground();
  VehicleController& car = vehicle(0, {0, 0, 0});
  ChaseCamera::setStartProvider([&car]() -> std::optional<ChaseCamera::StartPoint> {
    return ChaseCamera::StartPoint{&car.gameObject(), {0, 0, 0}};
  });
  ChaseCamera& cam = camera<ChaseCamera>({30, 12, 40});
  // Keeps the camera's own place and uses the provider only for the target. Otherwise the first
  // frame would put it at (0, 20, -20), a jump of about 68 metres.
  cam.startFromCurrentPlace = true;
  // Differs from the chase camera's own field of view, so the last check can see it change over
  // time.
  cam.gameObject().getComponent<Camera>()->fieldOfViewDegrees = 45;
  // Taken before the first frame, so a jump in that frame counts as well.
  Vec3 last = cam.transform().position();
  float largestStep = 0;
  for (int i = 0; i < 200; ++i) {
    eng.step(kDt);
    const Vec3 now = cam.transform().position();
    largestStep = std::max(largestStep, glm::length(now - last));
    last = now;
  }
  EXPECT_LT(largestStep, 5) << "no frame jumps, the first one included";
  EXPECT_LT(last.z, -2) << "it ends behind the car";
  EXPECT_NEAR(cam.gameObject().getComponent<Camera>()->fieldOfViewDegrees, cam.fieldOfView, 0.5f) << "the zoom eased in";
}

TEST_F(CameraTest, ChaseCameraWithNoProviderWaitsWithAWarning) {
  ChaseCamera& cam = camera<ChaseCamera>({1, 2, 3});
  // Without a provider or a target the camera must not move at all, so the position is compared
  // exactly.
  seconds(0.5f);
  EXPECT_FALSE(cam.target);
  EXPECT_EQ(cam.transform().position(), Vec3(1, 2, 3));
  EXPECT_TRUE(logged("chase camera on \"Camera\" has no target"));
}

TEST_F(CameraTest, ChaseCameraFollowsFromBehindAndAboveAsTheVehicleTurns) {
  ground();
  VehicleController& v = vehicle(0);
  ChaseCamera& cam = camera<ChaseCamera>();
  cam.target = &v.gameObject();
  drive(0.5f, 0, 0.4f);
  float farthest = 0;
  // The distance is checked in each frame, so falling behind for a short while is caught too.
  seconds(6, [&] { farthest = std::max(farthest, glm::length(cam.transform().position() - pos(v))); });
  EXPECT_LT(farthest, 15) << "keeps up while the vehicle drives";
  // Stopped, it settles at its place behind the vehicle.
  drive(0, 1);
  seconds(3);
  const Transform& vt = v.transform();
  const Vec3 toCam = cam.transform().position() - vt.position();
  // Behind along the vehicle's heading, at about the set distance, above the roof.
  Vec3 flatForward = glm::normalize(Vec3(vt.forward().x, 0, vt.forward().z));
  // -1 would be straight behind; -0.9 allows about 26 degrees to either side.
  EXPECT_LT(glm::dot(glm::normalize(Vec3(toCam.x, 0, toCam.z)), flatForward), -0.9f);
  // The set distance counts from the rear of the body, so half the vehicle's length is added to
  // compare it with the distance from the centre.
  const float back = v.vehicleSpec().bodySizeM.z / 2 + cam.distanceMetres;
  EXPECT_NEAR(glm::length(Vec3(toCam.x, 0, toCam.z)), back, 0.3f);
  EXPECT_GT(toCam.y, v.vehicleSpec().bodyCentreM.y + v.vehicleSpec().bodySizeM.y / 2);
  EXPECT_GT(facing(cam.transform(), vt.position()), 0.95f);
  EXPECT_EQ(cam.getComponent<Camera>()->fieldOfViewDegrees, cam.fieldOfView);
}

TEST_F(CameraTest, ChaseCameraStaysAboveTheGroundBehindTheVehicle) {
  ground();
  // A high block right where the camera wants to be, and a camera asked to sit low.
  box("Block", {0, 1.5f, -8}, {10, 3, 4});
  VehicleController& v = vehicle(0);
  ChaseCamera& cam = camera<ChaseCamera>({0, 10, -8});
  cam.target = &v.gameObject();
  // Asks for a place lower than the vehicle, so only the ground check can hold the camera up.
  cam.heightMetres = -3;
  float lowest = 1e9f;
  seconds(3, [&] { lowest = std::min(lowest, cam.transform().position().y); });
  // The block is 3 high around y = 1.5, so its top is at 3. The camera must keep its clearance
  // above that in each frame; the small margin is for rounding.
  EXPECT_GE(lowest, 3 + cam.groundClearanceMetres - 1e-3f);
}

// ---- orbit camera ---------------------------------------------------------------------------------

TEST_F(CameraTest, OrbitCameraTakesOverTheViewItFindsAndTurnsByDrag) {
  ground();
  VehicleController& v = vehicle(0);
  // Lets the vehicle settle on its wheels first, so that its centre stays put while the orbit is
  // measured.
  seconds(1);
  OrbitCamera& orbit = camera<OrbitCamera>({0, 6, -10});
  // Switched off and on again so that the new field of view is already set when the camera is
  // enabled.
  orbit.setEnabled(false);
  orbit.fieldOfView = 45;
  orbit.setEnabled(true);
  seconds(0.2f);
  EXPECT_EQ(orbit.target.get(), &v.gameObject()) << "with no target it orbits the vehicle";
  EXPECT_EQ(orbit.getComponent<Camera>()->fieldOfViewDegrees, 45);
  // The camera turns around this point, raised above the vehicle's position, and not around the
  // position itself.
  const Vec3 centre = pos(v) + Vec3(0, orbit.lookHeightMetres, 0);
  const float distance = glm::length(Vec3(0, 6, -10) - centre);
  EXPECT_NEAR(glm::length(orbit.transform().position() - Vec3(0, 6, -10)), 0, 0.05f) << "no jump on enable";
  // The camera starts straight behind the vehicle, which counts as yaw 0.
  EXPECT_NEAR(orbit.yawDeg, 0, 0.1f);

  // 100 canvas units to the right at 0.25 degrees each: a quarter of a right angle around.
  pointer(PointerAction::Down, {600, 300});
  // Two moves of 50 units each, so the turn has to add up over several frames.
  pointer(PointerAction::Move, {650, 300});
  pointer(PointerAction::Move, {700, 300});
  pointer(PointerAction::Up, {700, 300});
  EXPECT_NEAR(orbit.yawDeg, 25, 0.01f);
  const Vec3 c = orbit.transform().position();
  // Turning keeps the distance; only the direction from the centre changes.
  EXPECT_NEAR(glm::length(c - centre), distance, 0.05f);
  EXPECT_LT(c.x, 0) << "swung round to the right of the view, so the camera moved left";
  EXPECT_GT(facing(orbit.transform(), centre), 0.999f);

  // Dragging down lifts it, within its limits.
  pointer(PointerAction::Down, {600, 300});
  // A drag of 1700 units goes far beyond the allowed pitch, so it must end exactly on the limit.
  pointer(PointerAction::Move, {600, 2000});
  pointer(PointerAction::Up, {600, 2000});
  EXPECT_EQ(orbit.pitchDeg, orbit.maxPitchDeg);
}

TEST_F(CameraTest, OrbitCameraZoomsByWheelAndPinch) {
  ground();
  vehicle(0);
  OrbitCamera& orbit = camera<OrbitCamera>({0, 6, -10});
  seconds(0.1f);
  // Read after a few frames, since the camera takes its distance from where it was placed and not
  // from a fixed setting.
  const float start = orbit.distanceMetres;
  input().queueWheel({0, 2});
  seconds(kDt);
  // Turning the wheel forward brings the camera closer, by a fixed length per step.
  EXPECT_NEAR(orbit.distanceMetres, start - 2 * orbit.metresPerWheelStep, 1e-4);

  // Two fingers spreading from 100 to 200 apart halve the distance.
  const float before = orbit.distanceMetres;
  input().queuePointer(PointerAction::Down, {550, 300}, 1);
  input().queuePointer(PointerAction::Down, {650, 300}, 2);
  seconds(kDt);
  // The fingers move apart equally and their middle stays at x = 600. The distance is scaled by
  // 100 / 200, but not below the minimum.
  input().queuePointer(PointerAction::Move, {500, 300}, 1);
  input().queuePointer(PointerAction::Move, {700, 300}, 2);
  seconds(kDt);
  EXPECT_NEAR(orbit.distanceMetres, std::max(before / 2, orbit.minDistanceMetres), 0.01f);
  EXPECT_NEAR(orbit.yawDeg, 0, 0.01f) << "a pinch does not turn";

  // Far more steps than the range allows, so zooming out must stop at the maximum.
  input().queueWheel({0, -100});
  seconds(kDt);
  EXPECT_EQ(orbit.distanceMetres, orbit.maxDistanceMetres);
}

TEST_F(CameraTest, OrbitCameraIgnoresInputUnderBlockingPanelsAndOnWidgets) {
  ground();
  vehicle(0);
  GameObject& canvas = engine::GameObject::create("Canvas");
  canvas.addComponent<RectTransform>();
  canvas.addComponent<Canvas>();
  GameObject& pause = engine::GameObject::create("PausePanel", &canvas);
  // Covers only x 950 to 1050 and y 50 to 150. The drag at (600, 400) does not touch it, so the
  // panel blocks input by being shown and not by where it lies.
  pause.addComponent<RectTransform>().place({0, 0}, {1000, 100}, {100, 100});
  pause.addComponent<Image>();
  GameObject& pedal = engine::GameObject::create("Pedal", &canvas);
  pedal.addComponent<RectTransform>().place({0, 0}, {100, 600}, {100, 100});
  pedal.addComponent<Image>();
  // The drag from (100, 600) starts on this pedal and leaves it at x = 180. What counts is where
  // it began.
  pedal.addComponent<TouchDriveButton>();

  OrbitCamera& orbit = camera<OrbitCamera>({0, 6, -10});
  orbit.blockingPanels = {&pause};
  seconds(0.1f);
  // 80 units to the right at 0.25 degrees each turn the camera by 20 degrees if the drag is
  // accepted.
  auto dragFrom = [&](Vec2 from) {
    pointer(PointerAction::Down, from);
    pointer(PointerAction::Move, from + Vec2(80, 0));
    pointer(PointerAction::Up, from + Vec2(80, 0));
  };
  EXPECT_TRUE(orbit.inputBlocked());
  dragFrom({600, 400});
  EXPECT_NEAR(orbit.yawDeg, 0, 0.01f) << "pause panel shown";

  pause.setActive(false);
  EXPECT_FALSE(orbit.inputBlocked());
  dragFrom({100, 600});
  EXPECT_NEAR(orbit.yawDeg, 0, 0.01f) << "the drag began on a pedal";
  dragFrom({600, 400});
  // Exactly one drag's worth, so the two refused drags left nothing behind to be added later.
  EXPECT_NEAR(orbit.yawDeg, 20, 0.01f);
}

TEST_F(CameraTest, SwitchingCamerasKeepsThePlaceAndEachOneItsFieldOfView) {
  ground();
  VehicleController& v = vehicle(0);
  ChaseCamera& chase = camera<ChaseCamera>();
  chase.target = &v.gameObject();
  chase.fieldOfView = 55;
  GameObject& orbitObj = engine::GameObject::create("OrbitCam");
  orbitObj.addComponent<Camera>();
  OrbitCamera& orbit = orbitObj.addComponent<OrbitCamera>();
  orbit.fieldOfView = 70;
  // Only one of the two cameras is on at a time; this one waits while the chase camera settles.
  orbit.setEnabled(false);
  seconds(2);

  // What the level's camera button does: swap which is on, then move the one now on to the
  // place of the other.
  chase.setEnabled(false);
  orbit.setEnabled(true);
  const Vec3 at = chase.transform().position();
  // The move comes after enabling, so the orbit camera must take its view from the place it has in
  // the next frame. If it fixed the view while being enabled, it would jump back.
  orbitObj.transform().setPosition(at);
  seconds(kDt);
  EXPECT_LT(glm::length(orbitObj.transform().position() - at), 0.05f);
  EXPECT_EQ(orbitObj.getComponent<Camera>()->fieldOfViewDegrees, 70);
  // Turned a little, then handed back: the chase camera starts from the orbit camera's place.
  input().queuePointer(PointerAction::Down, {600, 300});
  seconds(kDt);
  // 100 units of drag, 25 degrees. The finger is not lifted, so the cameras are swapped in the
  // middle of a drag.
  input().queuePointer(PointerAction::Move, {700, 300});
  seconds(kDt);
  orbit.setEnabled(false);
  chase.setEnabled(true);
  const Vec3 orbitAt = orbitObj.transform().position();
  // Makes sure the orbit camera really moved away; otherwise the next check would pass without a
  // handover.
  EXPECT_GT(glm::length(orbitAt - at), 0.5f);
  chase.transform().setPosition(orbitAt);
  seconds(kDt);
  // A wider margin than before, because the chase camera starts to swing towards its own place in
  // this very frame.
  EXPECT_LT(glm::length(chase.transform().position() - orbitAt), 0.5f);
  // Each camera keeps its own setting: 55 here, although the orbit camera used 70 in between.
  EXPECT_EQ(chase.getComponent<Camera>()->fieldOfViewDegrees, 55);
}

}  // namespace
