// The cockpit view as the player sees it, measured on the rendered picture of the car, the bus
// and the truck: the bonnet is a sliver at the bottom of the road, not half the screen; the dash
// and the cabin's trim frame the view; and the side mirrors show the road beside and behind,
// with the vehicle's own flank no more than a strip at their inner edge. A part's share of the
// picture is found by drawing the frame again without that part's layer: the pixels that change
// are the part's.
#include <cstdio>

#include "assists/ViewCycler.h"
#include "level/CameraLerpSR.h"
#include "level/LevelManager.h"
#include "platform/app/camera.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/vehicle_controller.h"
#include "render/render_fixture.h"
#include "scenes/game_registry.h"

using namespace render_test;
using View = ViewCycler::View;

namespace {

// The share of the pixels inside `rect` (fractions of the frame, top-left origin) that differ.
double changedShare(const engine::RgbaImage& a, const engine::RgbaImage& b, engine::Vec4 rect = {0, 0, 1, 1}) {
  const int x0 = static_cast<int>(rect.x * a.width), y0 = static_cast<int>(rect.y * a.height);
  const int x1 = static_cast<int>((rect.x + rect.z) * a.width), y1 = static_cast<int>((rect.y + rect.w) * a.height);
  long changed = 0, all = 0;
  for (int y = y0 + 1; y < y1 - 1; ++y)
    for (int x = x0 + 1; x < x1 - 1; ++x) {
      const Rgb p = pixel(a, x, y), q = pixel(b, x, y);
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) >= 24 ? 1 : 0;
      ++all;
    }
  return all ? static_cast<double>(changed) / static_cast<double>(all) : 0;
}

class CockpitPicture : public WindowTest, public testing::WithParamInterface<int> {
 protected:
  // The share of `rect` that changes when `camera` draws only what `mask` lets through: the
  // same frame drawn twice, with the whole mask and with that one.
  double shareOf(engine::Camera& camera, uint32_t mask, engine::Vec4 rect = {0, 0, 1, 1}) {
    const uint32_t kept = camera.cullingMask;
    steps(1);
    const engine::RgbaImage all = frame();
    camera.cullingMask = mask;
    const engine::RgbaImage part = frame();
    camera.cullingMask = kept;
    return changedShare(all, part, rect);
  }
};

TEST_P(CockpitPicture, TheBonnetIsASliverAndTheMirrorsShowTheRoad) {
  const int car = GetParam();
  engine::PlayerPrefs::SetInt("Mode", 1);
  engine::PlayerPrefs::SetInt("LevelID", 0);
  engine::PlayerPrefs::SetInt("CarID", car);
  engine::PlayerPrefs::SetInt("BusBuy", 1);
  engine::PlayerPrefs::SetInt("TruckBuy", 1);
  registerGame(*eng);
  eng.start(1);
  renderer->setSkipIdenticalFrames(false);
  renderer->setFixedSceneScale(1);
  steps(3);
  LevelManager* lm = LevelManager::StaticInstance.get();
  ASSERT_NE(lm, nullptr);
  lm->ControllAnimMenu();  // as when the intro flight ends
  steps(30);
  lm->startEngineButton();
  lm->SeatBeltButton();
  if (auto* intro = engine::world::findObjectOfType<CameraLerpSR>()) intro->skip();
  auto* views = engine::world::findObjectOfType<ViewCycler>();
  ASSERT_NE(views, nullptr);
  views->setView(View::Cockpit);
  steps(3);
  ASSERT_EQ(views->view(), View::Cockpit);
  engine::Camera* main = engine::Camera::main();
  ASSERT_NE(main, nullptr);

  // The body below the window line (the bonnet, for the cars) and the interior.
  const double body = shareOf(*main, main->cullingMask & ~ViewCycler::kBodyLayer);
  const double interior = shareOf(*main, main->cullingMask & ~ViewCycler::kInteriorLayer);
  std::printf("vehicle %d: body %.3f, interior %.3f of the cockpit picture\n", car, body, interior);
  EXPECT_LT(body, 0.08) << "the bonnet is a sliver";
  if (car == 0) EXPECT_GT(body, 0.004) << "the car's bonnet still shows, to judge the front by";
  EXPECT_GT(interior, 0.2) << "the dash, the pillars and the roof's edge frame the view";
  EXPECT_LT(interior, 0.6) << "the road ahead is most of the rest";

  // The side mirrors: what of them is the vehicle itself.
  const engine::VehicleSpec& data = lm->PlayerSrObj->vehicleSpec();
  for (int i : {1, 2}) {
    engine::GameObject* m = engine::world::findByName(i == 1 ? "LeftMirrorCamera" : "RightMirrorCamera", false);
    ASSERT_NE(m, nullptr);
    engine::Camera& mirror = *m->getComponent<engine::Camera>();
    const engine::Vec4 rect = ViewCycler::mirrorRect(data, i);
    const double own = shareOf(mirror, ViewCycler::kWorldLayer, rect);
    std::printf("vehicle %d, mirror %d: own body %.3f\n", car, i, own);
    EXPECT_LT(own, 0.3) << "mirror " << i << " shows the road, the flank only at its edge";
  }
}

INSTANTIATE_TEST_SUITE_P(CarBusTruck, CockpitPicture, testing::Values(0, 1, 2));

}  // namespace
