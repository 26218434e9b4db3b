// The game's own scenes in a window: each registered scene of the build list (the menu is 0,
// the levels 1 to 6) renders a picture that is not blank. Scenes not registered yet are left
// out, and the test says which ran.
#include <filesystem>
#include <map>

#include "platform/render/screenshot.h"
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

class GameScenes : public WindowTest {};

TEST_F(GameScenes, EveryRegisteredSceneRendersAPicture) {
  registerGame(*eng);
  const fs::path dir = fs::temp_directory_path() / "spoton_render_test";
  fs::create_directories(dir);
  int rendered = 0;
  for (int index = 0; index <= 6; ++index) {
    if (!eng->scenes().hasScene(index)) continue;
    SCOPED_TRACE("scene " + std::to_string(index));
    if (!eng->started()) eng->start(index);
    else ASSERT_TRUE(eng->scenes().loadSceneNow(index));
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
    ++rendered;
  }
  ASSERT_GT(rendered, 0) << "the game registers no scenes";
  RecordProperty("scenes_rendered", rendered);
}
