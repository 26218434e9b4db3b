// The renderer end to end on the offscreen driver: a level-like scene with a HUD and a menu
// of Chinese text render, and the screenshots show what they should (checked on the picture
// itself, not against a stored image).
#include <filesystem>
#include <set>

#include "platform/app/camera.h"
#include "platform/automation/automation_server.h"
#include "platform/core/engine.h"
#include "platform/core/reflect_json.h"
#include "platform/render/screenshot.h"
#include "render/render_fixture.h"
#include "support/demo_scene.h"

namespace fs = std::filesystem;
using namespace render_test;

namespace {

fs::path outDir() {
  fs::path d = fs::temp_directory_path() / "spoton_render_test";
  fs::create_directories(d);
  return d;
}

// Distinct colours after dropping the low 3 bits of each channel.
size_t distinctColours(const engine::RgbaImage& img) {
  std::set<int> seen;
  for (size_t i = 0; i < img.pixels.size(); i += 4)
    seen.insert((img.pixels[i] >> 3) << 10 | (img.pixels[i + 1] >> 3) << 5 | (img.pixels[i + 2] >> 3));
  return seen.size();
}

// Pixels inside `r` for which `pred` holds.
template <class P>
int countIn(const engine::RgbaImage& img, engine::Rect r, P pred) {
  int n = 0;
  for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max().y) && y < img.height; ++y)
    for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max().x) && x < img.width; ++x)
      if (pred(pixel(img, x, y))) ++n;
  return n;
}

bool nearWhite(Rgb p) { return p.r > 200 && p.g > 200 && p.b > 200; }

}  // namespace

class RenderSmoke : public WindowTest {};

TEST_F(RenderSmoke, LevelWithHudRendersAndTheScreenshotShowsIt) {
  engine::buildDemoLevel(*eng);
  engine::GameObject& hud = engine::buildDemoHud(*eng);
  steps(2);
  const auto& stats = renderer->stats();
  EXPECT_GE(stats.meshRenderers, 500);
  EXPECT_LE(stats.drawCalls, 200) << "instancing should keep a level within 200 draw calls";

  const fs::path path = outDir() / "level_hud.png";
  std::string error;
  ASSERT_TRUE(engine::captureScreenshot(*eng, path.string(), &error)) << error;
  engine::RgbaImage img;
  ASSERT_TRUE(engine::readPng(path.string(), img, &error)) << error;
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);
  EXPECT_GT(distinctColours(img), 400u) << "a lit scene with a HUD has many shades";

  // The stage label's Chinese and Latin text: white glyph pixels over the dark panel.
  engine::GameObject* stage = hud.findChild("StagePanel/Stage");
  ASSERT_NE(stage, nullptr);
  const int textPixels = countIn(img, pixelRect(*stage), nearWhite);
  EXPECT_GT(textPixels, 150) << "the stage label shows no text";

  // The fuel gauge is filled 65 % clockwise from the bottom: green on the left and top of the
  // ring, not just right of the bottom.
  const engine::Rect g = pixelRect(*hud.findChild("FuelGauge"));
  auto greenAt = [&](float fx, float fy) {
    const Rgb p = pixel(img, static_cast<int>(g.min.x + g.size.x * fx), static_cast<int>(g.min.y + g.size.y * fy));
    return p.g > 150 && p.r < 140;
  };
  EXPECT_TRUE(greenAt(0.1f, 0.5f)) << "left of the ring should be filled";
  EXPECT_TRUE(greenAt(0.5f, 0.1f)) << "top of the ring should be filled";
  EXPECT_FALSE(greenAt(0.62f, 0.9f)) << "just right of the bottom should be empty";
}

TEST_F(RenderSmoke, MenuOfChineseTextRenders) {
  engine::GameObject& menu = engine::buildDemoMenu(*eng);
  steps(1);
  const fs::path path = outDir() / "menu.png";
  std::string error;
  ASSERT_TRUE(engine::captureScreenshot(*eng, path.string(), &error)) << error;
  engine::RgbaImage img = frame();
  const int titlePixels = countIn(img, pixelRect(*menu.findChild("Title")), [](Rgb p) { return p.r > 200 && p.g > 150 && p.b < 140; });
  EXPECT_GT(titlePixels, 400) << "the yellow Chinese title is missing";
  const int paragraph = countIn(img, pixelRect(*menu.findChild("About")), [](Rgb p) { return p.r > 170 && p.b > 170; });
  EXPECT_GT(paragraph, 2000);
}

TEST_F(RenderSmoke, QualityLevelsSwitchShadowsAndAntiAliasing) {
  engine::buildDemoLevel(*eng);
  struct Case {
    int level;
    int shadowMap;
    bool msaa;
  };
  long long brightness[6] = {};
  for (Case c : {Case{0, 0, false}, Case{2, 1024, false}, Case{3, 1024, true}, Case{5, 2048, true}}) {
    setQuality(c.level);
    steps(1);
    // A software renderer keeps the maps at 1024 (and the filter at four taps).
    EXPECT_EQ(renderer->stats().shadowMapSize, renderer->softwareRenderer() ? std::min(c.shadowMap, 1024) : c.shadowMap)
        << "level " << c.level;
    // Levels with anti-aliasing multisample on a GPU and filter the edges on a software renderer.
    EXPECT_EQ(renderer->stats().msaaSamples > 0, c.msaa && !renderer->softwareRenderer()) << "level " << c.level;
    EXPECT_EQ(renderer->stats().edgeFilter, c.msaa && renderer->softwareRenderer()) << "level " << c.level;
    const engine::RgbaImage img = frame();
    for (size_t i = 0; i < img.pixels.size(); i += 4) brightness[c.level] += img.pixels[i] + img.pixels[i + 1];
  }
  // Shadows darken the picture; without them it is brighter.
  EXPECT_GT(brightness[0], brightness[2]);
  EXPECT_GT(brightness[0], brightness[5]);
}

TEST_F(RenderSmoke, EdgeFilterSmoothsTheEdgesMultisamplingSmooths) {
  engine::buildDemoLevel(*eng);
  setQuality(3);
  auto drawWith = [&](engine::AntiAliasing method, const char* name) {
    renderer->setAntiAliasing(method);
    steps(1);
    engine::RgbaImage img = frame();
    std::string error;
    EXPECT_TRUE(engine::writePng((outDir() / name).string(), img, &error)) << error;
    return img;
  };
  const engine::RgbaImage off = drawWith(engine::AntiAliasing::Off, "aa_off.png");
  EXPECT_EQ(renderer->stats().msaaSamples, 0);
  EXPECT_FALSE(renderer->stats().edgeFilter);
  const engine::RgbaImage edge = drawWith(engine::AntiAliasing::EdgeFilter, "aa_edge.png");
  EXPECT_TRUE(renderer->stats().edgeFilter);
  const engine::RgbaImage msaa = drawWith(engine::AntiAliasing::Multisample, "aa_msaa.png");
  EXPECT_FALSE(renderer->stats().edgeFilter);
  ASSERT_EQ(off.pixels.size(), edge.pixels.size());
  ASSERT_EQ(off.pixels.size(), msaa.pixels.size());
  auto differs = [](const engine::RgbaImage& a, const engine::RgbaImage& b, size_t i) {
    for (size_t c = 0; c < 3; ++c)
      if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > 6) return true;
    return false;
  };
  size_t byEdge = 0, byBoth = 0;
  const size_t total = off.pixels.size() / 4;
  for (size_t i = 0; i < off.pixels.size(); i += 4) {
    if (!differs(off, edge, i)) continue;
    ++byEdge;
    if (differs(off, msaa, i)) ++byBoth;
  }
  // The filter changes the edges and leaves the flat areas as they were; much of what it
  // changes is where multisampling changes the picture too (edges of geometry; the filter also
  // softens shadow edges and highlights, which samples do not touch).
  EXPECT_GT(byEdge, total / 500) << "the edge filter changed almost nothing";
  EXPECT_LT(byEdge, total / 8) << "the edge filter changed flat areas";
  EXPECT_GT(byBoth * 3, byEdge) << byBoth << " of " << byEdge << " filtered pixels are on geometry edges";
  renderer->setAntiAliasing(engine::AntiAliasing::Auto);
}

TEST_F(RenderSmoke, AutomationScreenshotCommandWritesThePicture) {
  engine::buildDemoHud(*eng);
  steps(1);
  engine::AutomationServer server(*eng);
  engine::registerScreenshotCommand(server);
  const fs::path path = outDir() / "automation" / "shot.png";
  fs::remove(path);
  const auto answer = engine::Json::parse(server.handleLine(R"({"cmd":"screenshot","path":")" + path.string() + "\"}"));
  EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  EXPECT_EQ(answer["width"], 1280);
  EXPECT_TRUE(fs::exists(path));
  const auto bad = engine::Json::parse(server.handleLine(R"({"cmd":"screenshot","path":"/proc/no/such/dir/x.png"})"));
  EXPECT_FALSE(bad["ok"].get<bool>());

  // With a window, `stats` carries the renderer's scene scale and the frames' cost.
  setQuality(5);  // a full-resolution level: the scale is 1 whatever the machine
  renderer->setSkipIdenticalFrames(false);
  EXPECT_TRUE(engine::Json::parse(server.handleLine(R"({"cmd":"step","frames":4})"))["ok"].get<bool>());
  const auto stats = engine::Json::parse(server.handleLine(R"({"cmd":"stats"})"));
  ASSERT_TRUE(stats["ok"].get<bool>()) << stats.dump();
  EXPECT_EQ(stats["frames"], 4);
  EXPECT_EQ(stats["scale"], 1.0);
  EXPECT_GT(stats["frame_cost_ms"].get<double>(), 0.0);
}

TEST(RenderHeadless, ScreenshotIsRefusedWithoutAWindow) {
  engine::Log::setStderrEnabled(false);
  engine::Engine eng;
  engine::AutomationServer server(eng);
  engine::registerScreenshotCommand(server);
  const auto answer = engine::Json::parse(server.handleLine(R"({"cmd":"screenshot","path":"/tmp/x.png"})"));
  EXPECT_FALSE(answer["ok"].get<bool>());
  EXPECT_NE(answer["error"].get<std::string>().find("headless"), std::string::npos);
  engine::Log::setStderrEnabled(true);
}
