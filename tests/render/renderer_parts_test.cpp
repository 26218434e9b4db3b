// Small parts of the desktop runtime that need no window: the sprite atlas, PNG files, the
// window-to-canvas mapping and what each quality level means.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/render/png_io.h"
#include "platform/render/quality_presets.h"
#include "platform/render/sprite_library.h"
#include "platform/window/pointer_mapping.h"

using namespace engine;

// Each test builds its objects in memory and compares plain values, so nothing here opens a window
// or steps an engine. The sprite tests read the atlas as RGBA bytes, four per texel in rows of
// atlasWidth(), and turn a sprite's UVs into texels by multiplying by the atlas size. The first
// test also counts messages in the process-wide log capture, so it clears that before creating its
// library. The portrait test depends on order: definePortrait reserves a slot, and portraitDrawn
// then switches lookup over to it.
TEST(SpriteLibrary, EveryNamedSpriteHasAPictureAndUnknownNamesFallBackOnce) {
  Log::setStderrEnabled(false);
  Log::clearCaptured();
  SpriteLibrary lib;
  const auto& px = lib.atlasPixels();
  const Vec2 size(lib.atlasWidth(), lib.atlasHeight());
  const Vec2 plain = SpriteLibrary::plainUv() * size;
  // Byte offset of the texel's red channel. With a width of 100, texel (6, 2) would start at (2 *
  // 100 + 6) * 4 = 824; alpha is three bytes further on.
  const size_t white = (static_cast<size_t>(plain.y) * lib.atlasWidth() + static_cast<size_t>(plain.x)) * 4;
  EXPECT_EQ(px[white], 255) << "plain rectangles sample opaque white";
  EXPECT_EQ(px[white + 3], 255);
  EXPECT_EQ(px[3], 0) << "with a clear border around it";
  for (const std::string& name : SpriteLibrary::names()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(lib.knows(name));
    const SpriteInfo& s = lib.lookup(name);
    if (s.kind != SpriteKind::Icon) continue;
    // Some of the icon's cell is painted and some is left clear.
    int painted = 0, clear = 0;
    const int x0 = static_cast<int>(s.uvMin.x * size.x), y0 = static_cast<int>(s.uvMin.y * size.y);
    const int x1 = static_cast<int>(s.uvMax.x * size.x), y1 = static_cast<int>(s.uvMax.y * size.y);
    // The conditional picks which counter goes up. Alpha of 128 or less counts as clear, so the
    // faint rim of a smoothed edge is not taken for paint.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        (px[(static_cast<size_t>(y) * lib.atlasWidth() + x) * 4 + 3] > 128 ? painted : clear)++;
    EXPECT_GT(painted, 200);
    EXPECT_GT(clear, 200);
  }
  // This has to come before the unknown name is looked up, since that lookup logs a warning of its
  // own.
  EXPECT_FALSE(Log::contains("no sprite named"));
  const SpriteInfo& unknown = lib.lookup("kerb_texture");
  EXPECT_EQ(unknown.kind, SpriteKind::Panel);
  (void)lib.lookup("kerb_texture");
  int warnings = 0;
  // Each captured line that mentions the name adds 1. Two lookups must leave one warning, so a
  // missing sprite drawn every frame does not flood the log.
  for (const auto& l : Log::captured()) warnings += l.text.find("kerb_texture") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(lib.lookup("circle").pill);
  Log::setStderrEnabled(true);
}

// The renderer draws an icon only over the octagon round its painted part: every texel with
// any paint (the whole cell, inset included) must lie inside it, and for a sparse icon the
// octagon is much smaller than the square.
TEST(SpriteLibrary, TheOutlineOfAnIconHoldsAllOfItsPaint) {
  SpriteLibrary lib;
  const auto& px = lib.atlasPixels();
  const Vec2 atlas(lib.atlasWidth(), lib.atlasHeight());
  const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Shoelace formula; the modulo joins the last corner to the first. For the unit square the terms
  // are 0, 1, 1 and 0, and half their sum is 1, so the limits below are fractions of the full
  // square.
  auto area = [](const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::abs(a) * 0.5f;
  };
  // Takes the cross product of each edge with the vector from its start to q; a negative one puts
  // q outside. For the square's top edge (1, 0), q = (0.5, 0.5) gives 0.5 and passes, while (0.5,
  // -0.1) gives -0.1 and fails. This holds for convex outlines only.
  auto inside = [](const std::vector<Vec2>& p, Vec2 q) {
    for (size_t i = 0; i < p.size(); ++i) {
      const Vec2 e = p[(i + 1) % p.size()] - p[i], d = q - p[i];
      if (e.x * d.y - e.y * d.x < -1e-5f) return false;  // the outline runs counter-clockwise in x right, y down
    }
    return true;
  };
  for (const std::string& name : SpriteLibrary::names()) {
    const SpriteInfo& s = lib.lookup(name);
    if (s.kind != SpriteKind::Icon) continue;
    SCOPED_TRACE(name);
    const std::vector<Vec2> outline = clipToContent(square, s, 0);
    // inside() has no edge to test on an empty outline and would accept every point, so that case
    // must fail here.
    ASSERT_GE(outline.size(), 3u);
    // The UVs start 4 texels inside the cell. Stepping back by 4 gives the cell's corner, while
    // span stays the size of the sampled part.
    const Vec2 cellMin = s.uvMin * atlas - Vec2(4), span = (s.uvMax - s.uvMin) * atlas;
    for (int j = 0; j < SpriteLibrary::kCell; ++j)
      for (int i = 0; i < SpriteLibrary::kCell; ++i) {
        const int x = static_cast<int>(cellMin.x) + i, y = static_cast<int>(cellMin.y) + j;
        if (px[(static_cast<size_t>(y) * lib.atlasWidth() + x) * 4 + 3] == 0) continue;
        // Moves the texel's centre into the outline's 0..1 coordinates. Column i = 4 lands at
        // about 0.5 / span.x; column 3 comes out negative and is skipped as inset.
        const Vec2 centre = (Vec2(x, y) + Vec2(0.5f) - s.uvMin * atlas) / span;
        if (centre.x < 0 || centre.y < 0 || centre.x > 1 || centre.y > 1) continue;  // in the inset: never sampled
        ASSERT_TRUE(inside(outline, centre)) << "paint at texel " << i << ", " << j << " is outside the outline";
      }
    if (name == "minus") {
      EXPECT_LT(area(outline), 0.4f) << "a bar across the middle needs far less than its square";
    }
    if (name == "ring_top") {
      EXPECT_LT(area(outline), 0.6f) << "the upper half of a ring";
    }
  }
  // A margin widens it, never past the square.
  const SpriteInfo& minus = lib.lookup("minus");
  EXPECT_GT(area(clipToContent(square, minus, 0.05f)), area(clipToContent(square, minus, 0)));
  EXPECT_LE(area(clipToContent(square, minus, 5)), 1.0001f);
}

TEST(PngFiles, RoundTripAndUnwritablePath) {
  RgbaImage img;
  img.width = 3;
  img.height = 2;
  // Six pixels, row by row. The half-transparent one would come back as about 20, 25, 30 if
  // colours were multiplied by alpha, and the exact comparison would catch it.
  img.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255, 40, 50, 60, 128, 0, 0, 0, 0};
  const auto path = (std::filesystem::temp_directory_path() / "spoton_png_test.png").string();
  std::string error;
  ASSERT_TRUE(writePng(path, img, &error)) << error;
  RgbaImage back;
  ASSERT_TRUE(readPng(path, back, &error)) << error;
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.pixels, img.pixels);
  EXPECT_FALSE(writePng("/nonexistent-dir/x.png", img, &error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
  // The path was writable a moment ago, so this refusal is due to the image having no size and no
  // pixels.
  EXPECT_FALSE(writePng(path, RgbaImage{}, &error));
  EXPECT_FALSE(readPng("/nonexistent-dir/x.png", back, &error));
}

TEST(PointerMapping, WindowPointsLandOnTheCanvasTheRendererDraws) {
  struct Case {
    Vec2 window, drawable, point, canvas;
  };
  // The 1280 x 720 canvas is scaled to fit and centred. At 1920 x 720 the scale is 1 and each side
  // bar is (1920 - 1280) / 2 = 320 wide, so x = 320 is canvas 0. At 1280 x 1024 the bars are (1024
  // - 720) / 2 = 152 high.
  const Case cases[] = {
      {{1280, 720}, {1280, 720}, {640, 360}, {640, 360}},
      {{1280, 720}, {2560, 1440}, {100, 50}, {100, 50}},  // high-DPI: twice the pixels
      {{640, 360}, {640, 360}, {320, 180}, {640, 360}},   // half size
      {{1920, 720}, {1920, 720}, {320, 0}, {0, 0}},       // wide: bars left and right
      {{1280, 1024}, {1280, 1024}, {0, 152}, {0, 0}},     // tall: bars above and below
  };
  for (const Case& c : cases) {
    const Vec2 p = windowPointToCanvas(c.point, c.window, c.drawable);
    EXPECT_NEAR(p.x, c.canvas.x, 1e-3f);
    EXPECT_NEAR(p.y, c.canvas.y, 1e-3f);
  }
}

TEST(QualityPresets, TheSettingsPanelLevelsDiffer) {
  EXPECT_EQ(qualityPreset(0).shadowMapSize, 0);
  EXPECT_GT(qualityPreset(2).shadowMapSize, 0);
  EXPECT_EQ(qualityPreset(2).msaaSamples, 0);
  EXPECT_GT(qualityPreset(3).msaaSamples, 0);
  EXPECT_GE(qualityPreset(5).shadowMapSize, qualityPreset(3).shadowMapSize);
  EXPECT_GT(qualityPreset(5).shadowDistanceMetres, qualityPreset(3).shadowDistanceMetres);
  EXPECT_TRUE(qualityPreset(2).dynamicResolution);
  EXPECT_FALSE(qualityPreset(3).dynamicResolution);
  EXPECT_GT(qualityPreset(5).shadowFilterTaps, qualityPreset(2).shadowFilterTaps);
  // Comparing addresses shows that a level out of range gets the very preset at the nearest end,
  // not a similar one.
  EXPECT_EQ(&qualityPreset(-4), &qualityPreset(0));
  EXPECT_EQ(&qualityPreset(9), &qualityPreset(5));
}

// A portrait shows its fallback icon until it is drawn, then its own 2:1 slot below the icons;
// the slots run out, and a panel's or an icon's name cannot be taken for one.
TEST(SpriteLibrary, PortraitsShowTheirFallbackUntilDrawnAndTheSlotsRunOut) {
  SpriteLibrary lib;
  ASSERT_TRUE(lib.definePortrait("portrait_a", "car"));
  EXPECT_EQ(lib.lookup("portrait_a").uvMin, lib.lookup("car").uvMin);
  EXPECT_EQ(lib.lookup("portrait_a").aspect, 1.0f);
  // Nothing is painted here; this call alone makes lookup return the portrait's own slot.
  lib.portraitDrawn("portrait_a");
  const SpriteInfo& drawn = lib.lookup("portrait_a");
  EXPECT_EQ(drawn.kind, SpriteKind::Icon);
  EXPECT_EQ(drawn.aspect, 2.0f);
  EXPECT_GE(drawn.uvMin.y, 0.5f) << "below the icons";
  // The slack allows for an inset: taking 4 texels off every side of a 2H by H slot leaves 2H - 8
  // by H - 8, which is 8 away from 2:1.
  EXPECT_NEAR((drawn.uvMax.x - drawn.uvMin.x) * lib.atlasWidth(), 2 * (drawn.uvMax.y - drawn.uvMin.y) * lib.atlasHeight(), 8.0f);
  EXPECT_TRUE(lib.definePortrait("portrait_a", "bus")) << "asked again: the same slot";

  EXPECT_FALSE(lib.definePortrait("coin", "car"));
  EXPECT_FALSE(lib.definePortrait("panel", "car"));
  int x0 = 0, y0 = 0;
  ASSERT_EQ(lib.portraitSlot("portrait_a", &x0, &y0), 0);
  // Starts at 1 because portrait_a holds slot 0. Had asking for it twice used up a second slot,
  // the last name in this loop would be refused.
  for (int i = 1; i < SpriteLibrary::kPortraitSlots; ++i) {
    ASSERT_TRUE(lib.definePortrait("portrait_" + std::to_string(i), "car")) << i;
    int x = 0, y = 0;
    lib.portraitSlot("portrait_" + std::to_string(i), &x, &y);
    EXPECT_LE(y + SpriteLibrary::kPortraitHeight, lib.atlasHeight());
    EXPECT_TRUE(x != x0 || y != y0);
  }
  EXPECT_FALSE(lib.definePortrait("one_too_many", "car"));
  EXPECT_EQ(lib.portraitSlot("one_too_many", nullptr, nullptr), -1);
}
