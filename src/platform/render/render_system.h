#pragma once
// The desktop renderer: step 6 of the frame (see the loop comment in engine.cpp). Draws every
// enabled Camera (sky, shadows, meshes, world text) into an off-screen target, multisampled
// when the quality level asks for it, then the UI over the whole window, and hands the frame
// to the window (present). The frame stays in the target, so a screenshot reads exactly what
// was shown.
//
// Needs a current OpenGL 3.3 core context: DesktopRuntime creates one and then this system.
// The header carries no GL types; the passes live in the .cpp files.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/render/png_io.h"

namespace engine {

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  long long triangles = 0;
  int meshRenderers = 0;
  int cameras = 0;
  int width = 0, height = 0;
  int msaaSamples = 0;
  int shadowMapSize = 0;
  uint64_t frames = 0;
};

class RenderSystem final : public EngineSystem {
 public:
  explicit RenderSystem(Engine& engine);
  ~RenderSystem() override;
  // Compiles the shaders and makes the textures; false with the reason on failure.
  bool init(std::string* error);
  int order() const override { return 100; }
  void render() override;

  // The size of the window's drawable area in pixels (larger than its size in points on a
  // high-DPI screen). Nothing is drawn while it is 0.
  void setDrawableSize(int width, int height);
  int drawableWidth() const;
  int drawableHeight() const;

  // Called after each frame is complete (the window swaps its buffers).
  std::function<void()> present;

  // Draws one frame now, outside the engine's step (a screenshot before the first frame).
  void renderNow();
  bool hasFrame() const;
  // The last frame as RGBA, top row first.
  bool readFrame(RgbaImage& out, std::string* error);
  // Waits until the GPU has finished the frame (benchmarks measure whole frames with it).
  void finish();
  const RenderStats& stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
