// The game's own scenes in a window: each registered scene of the build list (the menu is 0,
// the levels 1 to 6) renders a picture that is not blank, and each level shows its vehicle and
// HUD text. Scenes not registered yet are skipped, saying which.
#include <filesystem>
#include <map>

#include "level/LevelManager.h"
#include "platform/app/camera.h"
#include "platform/audio/audio_listener.h"
#include "platform/prefs/player_prefs.h"
#include "platform/render/screenshot.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "render/render_fixture.h"
#include "scenes/game_registry.h"

using namespace render_test;
namespace fs = std::filesystem;

namespace {

// Share of pixels that differ from the most common colour.
double inkShare(const engine::RgbaImage& img) {
  std::map<uint32_t, size_t> counts;
  for (size_t i = 0; i < img.pixels.size(); i += 4)
    counts[static_cast<uint32_t>(img.pixels[i]) << 16 | img.pixels[i + 1] << 8 | img.pixels[i + 2]]++;
  size_t most = 0;
  for (const auto& [c, n] : counts) most = std::max(most, n);
  const size_t total = img.pixels.size() / 4;
  return static_cast<double>(total - most) / static_cast<double>(total);
}

}  // namespace

// One scene per test, so that the scenes render side by side.
class GameScenes : public WindowTest, public testing::WithParamInterface<int> {};

TEST_P(GameScenes, RegisteredSceneRendersAPicture) {
  registerGame(*eng);
  const int index = GetParam();
  if (!engine::world::scenes().hasScene(index)) GTEST_SKIP() << "scene " << index << " is not registered";
  const fs::path dir = fs::temp_directory_path() / "spoton_render_test";
  fs::create_directories(dir);
  eng.start(index);
  steps(5);
  const fs::path path = dir / ("scene" + std::to_string(index) + ".png");
  std::string error;
  ASSERT_TRUE(engine::captureScreenshot(*eng, path.string(), &error)) << error;
  const engine::RgbaImage img = frame();
  EXPECT_GT(inkShare(img), 0.003) << "the picture is one flat colour";
  EXPECT_LE(renderer->stats().drawCalls, 200);
  if (index > 0) {
    EXPECT_GT(renderer->stats().meshRenderers, 0) << "a level scene draws its 3D world";
  }
}

// The menu is 0, the levels 1 to 6.
INSTANTIATE_TEST_SUITE_P(BuildList, GameScenes, testing::Range(0, 7));

// Each level scene in its look with one of the three vehicles, seen from behind and above: the
// vehicle shows (the picture changes where it stands when it is taken away) and the HUD's
// stage label has its text.
class LevelShots : public WindowTest, public testing::WithParamInterface<int> {};

TEST_P(LevelShots, VehicleAndHudTextShowInTheLevelPicture) {
  const int scene = GetParam();
  const int vehicle = (scene - 1) % 3;  // car, bus, truck, car, ...
  engine::PlayerPrefs::SetInt("Mode", 1);
  engine::PlayerPrefs::SetInt("LevelID", (scene - 1) * 5);
  engine::PlayerPrefs::SetInt("CarID", vehicle);
  registerGame(*eng);
  eng.start(scene);
  steps(3);
  LevelManager* lm = LevelManager::StaticInstance.get();
  ASSERT_NE(lm, nullptr);
  engine::VehicleController* v = lm->PlayerSrObj.get();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(v->vehicleIndex, vehicle);

  // The camera taken off its intro flight and put behind the vehicle.
  engine::GameObject* cam = engine::world::findWithTag("MainCamera");
  ASSERT_NE(cam, nullptr);
  for (const auto& c : cam->components())
    if (auto* b = dynamic_cast<engine::Behaviour*>(c.get()); b && !dynamic_cast<engine::Camera*>(b) && !dynamic_cast<engine::AudioListener*>(b))
      b->setEnabled(false);
  const engine::Transform& car = v->transform();
  const engine::Vec3 eye = car.position() + car.rotation() * engine::Vec3(4, 5, -12);
  cam->transform().setPosition(eye);
  cam->transform().setRotation(engine::math::lookRotation(car.position() + engine::Vec3(0, 1, 0) - eye));
  steps(1);
  const engine::RgbaImage with = frame();
  std::string error;
  ASSERT_TRUE(engine::captureScreenshot(*eng, (fs::temp_directory_path() / "spoton_render_test" / ("level" + std::to_string(scene) + ".png")).string(), &error))
      << error;

  EXPECT_GT(inkShare(with), 0.2) << "a dressed level has far more than a flat colour";
  RecordProperty("mesh_renderers", renderer->stats().meshRenderers);
  RecordProperty("instances", renderer->stats().instances);
  RecordProperty("triangles", std::to_string(renderer->stats().triangles));
  EXPECT_LE(renderer->stats().drawCalls, 200);
  engine::Text* stage = lm->LevelNoText.get();
  ASSERT_NE(stage, nullptr);
  const engine::Rect r = pixelRect(stage->gameObject());
  int white = 0;
  for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max().y); ++y)
    for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max().x); ++x) {
      const Rgb p = pixel(with, x, y);
      if (p.r > 200 && p.g > 200 && p.b > 200) ++white;
    }
  EXPECT_GT(white, 80) << "the stage label shows no text";

  v->gameObject().setActive(false);
  steps(1);
  const engine::RgbaImage without = frame();
  int changed = 0;
  for (size_t i = 0; i < with.pixels.size(); i += 4)
    if (std::abs(with.pixels[i] - without.pixels[i]) + std::abs(with.pixels[i + 1] - without.pixels[i + 1]) +
            std::abs(with.pixels[i + 2] - without.pixels[i + 2]) > 60)
      ++changed;
  EXPECT_GT(changed, static_cast<int>(with.pixels.size() / 4 / 125)) << "the vehicle covers at least 0.8 % of the picture";
}

INSTANTIATE_TEST_SUITE_P(EveryLook, LevelShots, testing::Range(1, 7));
