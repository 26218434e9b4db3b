// The view button cycles chase, top and cockpit; the camera button still hands the camera to
// the chase and orbit cameras; the intro flight is left alone.
#include "assists/ViewCycler.h"
#include "level/level_fixture.h"
#include "platform/app/camera.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/orbit_camera.h"

namespace {

using namespace engine;
using View = ViewCycler::View;

class ViewTest : public level_test::LevelTest {
 protected:
  ViewCycler& views() { return *eng->findObjectOfType<ViewCycler>(); }
  GameObject& camera() { return object("Main Camera"); }
  int mirrorsShown() {
    int n = 0;
    for (const char* name : {"RearMirrorCamera", "LeftMirrorCamera", "RightMirrorCamera"})
      if (findByPathIncludingInactive(name)->activeSelf()) ++n;
    return n;
  }
};

TEST_F(ViewTest, TheButtonCyclesTheViewsAndTheCameraButtonKeepsItsJob) {
  choose(1, 0, 2);  // the truck
  load(1);
  views().NextView();
  EXPECT_EQ(views().view(), View::Chase) << "ignored during the intro flight";
  seconds(8);
  ASSERT_TRUE(camera().getComponent<ChaseCamera>()->enabled()) << "the intro handed over";
  startDriving();

  click("Canvas/Controller/ViewButton");
  frames(1);
  EXPECT_EQ(views().view(), View::Top);
  const VehicleController& v = vehicle();
  const Vec3 above = camera().transform().position() - v.transform().position();
  EXPECT_GT(above.y, 20) << "high enough to see the whole truck";
  EXPECT_NEAR(camera().transform().eulerAngles().x, 90, 0.5f) << "straight down";
  EXPECT_EQ(mirrorsShown(), 0);

  click("Canvas/Controller/ViewButton");
  frames(1);
  EXPECT_EQ(views().view(), View::Cockpit);
  EXPECT_EQ(mirrorsShown(), 3);
  const Vec3 seat = glm::inverse(v.transform().rotation()) * (camera().transform().position() - v.transform().position());
  const VehicleSpec& s = v.vehicleSpec();
  EXPECT_LT(std::abs(seat.x), s.bodySizeM.x * 0.5f);
  EXPECT_GT(seat.z, s.bodyCentreM.z) << "the driver sits in the front half";
  for (const char* name : {"RearMirrorCamera", "LeftMirrorCamera", "RightMirrorCamera"}) {
    const Camera* c = findByPathIncludingInactive(name)->getComponent<Camera>();
    EXPECT_TRUE(c->mirrored && c->partialViewport()) << name;
  }

  // The camera button from the cockpit: its own toggle (chase <-> orbit) takes the camera.
  click("Canvas/Controller/CameraButton");
  frames(1);
  EXPECT_EQ(views().view(), View::Chase);
  EXPECT_EQ(mirrorsShown(), 0);
  EXPECT_TRUE(camera().getComponent<ChaseCamera>()->enabled() || camera().getComponent<OrbitCamera>()->enabled());

  click("Canvas/Controller/ViewButton");
  click("Canvas/Controller/ViewButton");
  click("Canvas/Controller/ViewButton");
  frames(1);
  EXPECT_EQ(views().view(), View::Chase) << "three presses come round again";
  EXPECT_TRUE(camera().getComponent<ChaseCamera>()->enabled());
}

}  // namespace
