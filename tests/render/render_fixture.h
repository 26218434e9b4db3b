#pragma once
// A hidden window on SDL's offscreen driver (EGL on llvmpipe): no display is needed. Tests that
// use it skip, saying why, on a machine where offscreen OpenGL cannot start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/engine_fixture.h"
#include "platform/app/display_system.h"
#include "platform/render/png_io.h"
#include "platform/render/render_system.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/window/desktop_runtime.h"

namespace render_test {

class WindowTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::DesktopOptions opt = windowOptions();
    std::string error;
    const bool opened = engine::DesktopRuntime::open(*eng, opt, &error);
    // A renderer that fails on a working context is a fault of ours, not of the machine.
    if (!opened && error.rfind("the renderer", 0) == 0) FAIL() << error;
    if (!opened)
      GTEST_SKIP() << "offscreen OpenGL is not available here (" << error << "); render tests skipped";
    renderer = engine::world::findSystem<engine::RenderSystem>();
  }

  virtual engine::DesktopOptions windowOptions() {
    engine::DesktopOptions opt;
    opt.hidden = true;
    opt.vsync = false;
    return opt;
  }

  void setQuality(int level) { engine::world::system<engine::DisplaySystem>().setQualityLevel(level); }

  engine::RgbaImage frame() {
    engine::RgbaImage img;
    std::string error;
    EXPECT_TRUE(renderer->readFrame(img, &error)) << error;
    return img;
  }

  // A widget's rect in the frame's pixels.
  engine::Rect pixelRect(engine::GameObject& widget) {
    const engine::Rect r = widget.getComponent<engine::RectTransform>()->canvasRect();
    const auto vp = engine::canvasViewport(engine::Vec2(renderer->drawableWidth(), renderer->drawableHeight()));
    return {vp.toWindow(r.min), r.size * vp.scale};
  }

  engine::RenderSystem* renderer = nullptr;
};

struct Rgb {
  int r, g, b;
};

inline Rgb pixel(const engine::RgbaImage& img, int x, int y) {
  const size_t o = (static_cast<size_t>(y) * img.width + x) * 4;
  return {img.pixels[o], img.pixels[o + 1], img.pixels[o + 2]};
}

}  // namespace render_test
