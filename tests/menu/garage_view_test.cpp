// The garage's 3D view of the chosen vehicle: the card and the pages under it make way, the
// camera swings round the turntable when dragged or turned by the arrows, and everything comes
// back as it was when the view (or the garage) is left.
#include <gtest/gtest.h>

#include <cmath>

#include "menu/GameManager.h"
#include "menu/GarageCamera.h"
#include "menu/GarageViewer.h"
#include "menu_fixture.h"
#include "platform/input/input_system.h"
#include "platform/vehicle/orbit_camera.h"
#include "state/PrefKeys.h"

namespace menutest {
namespace {

class GarageViewTest : public MenuSceneTest {
 protected:
  void SetUp() override {
    setPrefInt(PrefKeys::CarID, 1);
    startMenu();
    dismissSplash();
    component<GameManager>().GotoGarageMenu();
    steps(40);
  }
  GarageViewer& viewer() { return component<GarageViewer>(); }
  engine::Transform& camera() { return obj("Main Camera").transform(); }
  // Where the camera stands round the turntable: heading (degrees) and distance.
  float headingDeg() {
    const engine::Vec3 d = camera().position() - obj("Showroom/Turntable").transform().position();
    return std::atan2(d.x, d.z) * 57.29578f;
  }
  float distance() {
    const engine::Vec3 d = camera().position() - obj("Showroom/Turntable").transform().position();
    return std::hypot(d.x, d.z);
  }
  void drag(float dx) {
    auto& in = engine::world::system<engine::InputSystem>();
    in.queuePointer(engine::PointerAction::Down, {400, 380});
    steps(1);
    for (int i = 1; i <= 8; ++i) {
      in.queuePointer(engine::PointerAction::Move, {400 + dx * static_cast<float>(i) / 8, 380});
      steps(1);
    }
    in.queuePointer(engine::PointerAction::Up, {400 + dx, 380});
    steps(2);
  }
};

TEST_F(GarageViewTest, TheCardAndThePagesMakeWayAndTheCameraSwingsRoundTheVehicle) {
  ASSERT_TRUE(shown("Canvas/Garage/Card"));
  click("Canvas/Garage/Card/View");
  steps(5);
  EXPECT_TRUE(viewer().viewing());
  EXPECT_FALSE(shown("Canvas/Garage/Card"));
  EXPECT_FALSE(shown("Canvas/Garage/Backdrop"));
  EXPECT_FALSE(shown("Canvas/Home"));
  EXPECT_TRUE(shown("Canvas/Garage/View3D"));
  EXPECT_EQ(text("Canvas/Garage/View3D/NameTag/Name"), "巴士 1");
  EXPECT_FALSE(component<GarageCamera>().enabled());

  const float startHeading = headingDeg(), startDistance = distance();
  drag(400);
  const float dragged = std::remainder(headingDeg() - startHeading, 360.0f);
  EXPECT_GT(std::abs(dragged), 30.0f) << "a drag across a third of the screen swings the camera";
  EXPECT_NEAR(distance(), startDistance, 0.5f) << "round the vehicle, not toward it";

  // The arrows: an eighth of a turn each, eased over a few frames.
  const float before = headingDeg();
  click("Canvas/Garage/View3D/TurnRight");
  steps(30);
  click("Canvas/Garage/View3D/TurnRight");
  steps(30);
  EXPECT_NEAR(std::abs(std::remainder(headingDeg() - before, 360.0f)), 90.0f, 3.0f);
  click("Canvas/Garage/View3D/TurnLeft");
  steps(30);
  EXPECT_NEAR(std::abs(std::remainder(headingDeg() - before, 360.0f)), 45.0f, 3.0f);

  click("Canvas/Garage/View3D/Back");
  steps(80);
  EXPECT_FALSE(viewer().viewing());
  EXPECT_TRUE(shown("Canvas/Garage/Card"));
  EXPECT_TRUE(shown("Canvas/Home"));
  EXPECT_FALSE(shown("Canvas/Garage/View3D"));
  EXPECT_FALSE(component<engine::OrbitCamera>().enabled());
  EXPECT_TRUE(component<GarageCamera>().enabled());
  EXPECT_LT(glm::length(camera().position() - engine::Vec3(0, 2.5f, -8)), 0.05f) << "the showroom camera glides home";
}

TEST_F(GarageViewTest, LeavingTheGarageFromTheViewBringsTheMenuBack) {
  viewer().ShowVehicle3D();
  steps(5);
  component<GameManager>().GaragetoBackMenu();
  steps(60);
  EXPECT_FALSE(viewer().viewing());
  EXPECT_TRUE(shown("Canvas/Home"));
  EXPECT_FALSE(component<engine::OrbitCamera>().enabled());
  // Opened again, the garage shows its card, not an empty view.
  component<GameManager>().GotoGarageMenu();
  steps(40);
  EXPECT_TRUE(shown("Canvas/Garage/Card"));
  EXPECT_FALSE(shown("Canvas/Garage/View3D"));
}

}  // namespace
}  // namespace menutest
