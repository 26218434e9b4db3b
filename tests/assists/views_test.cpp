// The view button cycles chase, top and cockpit; the camera button still hands the camera to
// the chase and orbit cameras; the intro flight is left alone.
#include "assists/ViewCycler.h"
#include "level/level_fixture.h"
#include "scenes/vehicle_models.h"
#include "platform/app/camera.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/mesh_renderer.h"
#include "platform/vehicle/orbit_camera.h"

namespace {

using namespace engine;
using View = ViewCycler::View;

class ViewTest : public level_test::LevelTest {
 protected:
  ViewCycler& views() { return *world::findObjectOfType<ViewCycler>(); }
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

// The top view frames the vehicle and its bay together, however far the bay is, and keeps
// both below the HUD's top row: every corner of the vehicle's box and of the bay lands in the
// clear part of the picture. Near the bay it stays as close as the view over the vehicle alone.
TEST_F(ViewTest, TheTopViewFramesTheVehicleAndItsBay) {
  choose(1, 0, 0);
  load(1);
  startDriving();
  VehicleController& v = vehicle();
  const VehicleSpec& s = v.vehicleSpec();
  const float fov = 50, aspect = 16.0f / 9.0f;
  const float alone = ViewCycler::topPose(v).position.y - v.transform().position().y;
  for (float away : {0.0f, 12.0f, 35.0f, 60.0f})
    for (float bearing : {0.0f, 90.0f, 180.0f, -135.0f}) {
      const Vec3 o = v.transform().position();
      const Vec2 dir{std::sin(glm::radians(v.transform().eulerAngles().y + bearing)), std::cos(glm::radians(v.transform().eulerAngles().y + bearing))};
      const ViewCycler::BayOutline bay{Vec2(o.x, o.z) + dir * away, 30, 3.4f, 6.0f};
      const ViewCycler::Pose p = ViewCycler::topPose(v, bay, fov, aspect);
      const Quat rot = math::fromEuler(p.eulerDeg);
      auto onScreen = [&](Vec2 g) {
        const Vec3 local = glm::inverse(rot) * (Vec3(g.x, 0, g.y) - p.position);
        const float t = std::tan(glm::radians(fov) / 2);
        return Vec2(0.5f + local.x / (local.z * t * aspect) / 2, 0.5f - local.y / (local.z * t) / 2);
      };
      std::vector<Vec2> corners;
      for (float a : {-0.5f, 0.5f})
        for (float b : {-0.5f, 0.5f}) {
          const Vec3 c = v.transform().transformPoint(Vec3(a * s.bodySizeM.x, 0, s.bodyCentreM.z + b * s.bodySizeM.z));
          corners.push_back({c.x, c.z});
          const Vec2 bf{std::sin(glm::radians(bay.yawDeg)), std::cos(glm::radians(bay.yawDeg))}, br{bf.y, -bf.x};
          corners.push_back(bay.centre + br * (a * bay.widthM) + bf * (b * bay.lengthM));
        }
      for (Vec2 c : corners) {
        const Vec2 sp = onScreen(c);
        EXPECT_GE(sp.x, ViewCycler::kTopViewLeft - 0.01f) << away << " m at " << bearing;
        EXPECT_LE(sp.x, ViewCycler::kTopViewRight + 0.01f) << away << " m at " << bearing;
        EXPECT_GE(sp.y, ViewCycler::kTopViewTop - 0.01f) << away << " m at " << bearing << ": under the top row";
        EXPECT_LE(sp.y, ViewCycler::kTopViewBottom + 0.01f) << away << " m at " << bearing;
      }
      if (away == 0) EXPECT_LT(p.position.y - v.transform().position().y, alone * 1.6f) << "in the bay the view stays close";
    }
}

// Where a ray from `from` along `dir` (t in units of `dir`) first enters a model part's box,
// or a negative number when it does not enter it after `tStart`. Starting inside a box does not
// count: its faces look away from the eye and are not drawn.
float entersPart(const MeshRenderer& r, Vec3 from, Vec3 dir, float tStart) {
  const MeshData mesh = buildMesh(r.shape());
  const Mat4 toLocal = glm::inverse(glm::translate(r.gameObject().transform().localToWorld(), r.offset()));
  const Vec3 o = Vec3(toLocal * Vec4(from, 1)), d = Vec3(toLocal * Vec4(dir, 0));
  float tMin = -1e9f, tMax = 1e9f;
  for (int a = 0; a < 3; ++a) {
    if (std::abs(d[a]) < 1e-9f) {
      if (o[a] < mesh.boundsMin[a] || o[a] > mesh.boundsMax[a]) return -1;
      continue;
    }
    float t0 = (mesh.boundsMin[a] - o[a]) / d[a], t1 = (mesh.boundsMax[a] - o[a]) / d[a];
    if (t0 > t1) std::swap(t0, t1);
    tMin = std::max(tMin, t0);
    tMax = std::min(tMax, t1);
  }
  return tMin <= tMax && tMin > tStart ? tMin : -1;
}

// From the driver's seat of every vehicle the road ahead shows through the windscreen: no
// opaque part that the cockpit camera draws (the body, the interior) lies along the middle of
// the view (the bus's windscreen and window pillars, the van's upright screen face did), and
// the cabin's shell it does not draw is there (the view is inside it).
TEST_F(ViewTest, TheCockpitViewAheadIsClearOfTheVehiclesOwnModel) {
  const char* names[] = {"car", "bus", "truck", "suv", "van", "sports car"};
  for (int car = 0; car < 6; ++car) {
    SCOPED_TRACE(names[car]);
    freshEngine();
    choose(1, 0, car);
    load(1);
    seconds(8);
    startDriving();
    click("Canvas/Controller/ViewButton");
    click("Canvas/Controller/ViewButton");
    frames(1);
    ASSERT_EQ(views().view(), View::Cockpit);
    const Transform& eye = camera().transform();
    const Camera& cam = *camera().getComponent<Camera>();
    const float nearClip = cam.nearClip;
    const auto parts = vehicle().gameObject().getComponentsInChildren<MeshRenderer>();
    ASSERT_GT(parts.size(), 10u) << "the model is built";
    int hiddenShell = 0;
    for (const MeshRenderer* r : parts) hiddenShell += (r->layers() & cam.cullingMask) == 0 ? 1 : 0;
    EXPECT_GT(hiddenShell, 3) << "the cabin's outside is on a layer the cockpit leaves out";
    // The centre of the view and a little to each side and below it.
    for (Vec2 turn : {Vec2(0, 0), Vec2(-12, 0), Vec2(12, 0), Vec2(0, 4), Vec2(-8, 3)}) {
      const Quat q = eye.rotation() * glm::angleAxis(glm::radians(turn.x), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(turn.y), Vec3(1, 0, 0));
      const Vec3 dir = q * Vec3(0, 0, 1);
      const float tStart = nearClip / std::max(0.1f, glm::dot(dir, eye.forward()));
      for (const MeshRenderer* r : parts) {
        if (r->material().transparent() || !r->isActiveAndEnabled() || !(r->layers() & cam.cullingMask)) continue;
        const float t = entersPart(*r, eye.position(), dir, tStart);
        EXPECT_LT(t, 0) << r->gameObject().path() << " " << meshKindName(r->shape().kind) << " blocks the view " << turn.x << "/" << turn.y << " at " << t << " m";
      }
    }
  }
}

// The cockpit's steering wheel turns with the steering, the way the driver sees it: the mark at
// the top of its rim moves right of the column when the vehicle steers right, left when it
// steers left, by as much as the steered angle's share of full lock (the touch wheel's 270
// degrees at full lock), and comes back to the top when the steering is let go.
TEST_F(ViewTest, TheCockpitsSteeringWheelTurnsWithTheSteering) {
  for (int car : {0, 1, 2}) {
    SCOPED_TRACE(car);
    freshEngine();
    choose(1, 0, car);
    load(1);
    seconds(8);
    startDriving();
    views().setView(View::Cockpit);
    GameObject* wheel = findByPathIncludingInactive(vehicle().gameObject().path() + "/Cockpit/Column/CockpitWheel");
    ASSERT_NE(wheel, nullptr);
    const auto* instruments = wheel->transform().parent()->parent()->gameObject().getComponent<CockpitInstruments>();
    ASSERT_NE(instruments, nullptr);
    // The top of the rim, across the driver's view: right of the column is positive.
    auto markAcross = [&] {
      const Transform& column = wheel->transform().parent()->gameObject().transform();
      const Vec3 top = wheel->transform().transformPoint(Vec3(0, 0.2f, 0)) - column.position();
      return glm::dot(top, camera().transform().right());
    };
    frames(2);
    EXPECT_NEAR(markAcross(), 0, 0.01f) << "straight ahead, the mark is at the top";
    const float lock = vehicle().vehicleSpec().steering.lockDeg;
    for (float steer : {1.0f, -1.0f, 0.4f, -0.4f}) {
      drive(0, 0, steer);
      seconds(1.5f);
      const float share = vehicle().steerAngleDeg() / lock;
      ASSERT_GT(std::abs(share), 0.2f) << "the vehicle steers at " << steer;
      EXPECT_NEAR(instruments->wheelDegrees(), share * CockpitInstruments::kFullLockWheelDegrees, 1.0f);
      // A quarter turn or less shows the side directly; beyond it the mark is past three o'clock.
      const float turned = std::abs(instruments->wheelDegrees());
      if (turned < 170) EXPECT_EQ(markAcross() > 0, steer > 0) << "steer " << steer << ", wheel at " << instruments->wheelDegrees();
    }
    drive(0, 0, 0);
    seconds(2);
    EXPECT_NEAR(instruments->wheelDegrees(), 0, 2.0f);
    EXPECT_NEAR(markAcross(), 0, 0.01f) << "back at the top";
  }
}

}  // namespace
