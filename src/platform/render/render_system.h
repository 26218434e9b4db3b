#pragma once
// The desktop renderer: step 6 of the frame (see the loop comment in engine.cpp). Draws every
// enabled Camera (sky, shadows, meshes, world text) and then the UI over the whole window,
// and hands the frame to the window (present).
//
// The scene goes straight into the window's own buffers when it can; it takes a detour only
// where a pass needs one: a multisampled target at the quality levels with anti-aliasing
// (resolved into the window once), or a smaller target while the dynamic resolution scale is
// below 1 (stretched onto the window; the UI is always drawn at full resolution). Depth and
// multisample buffers are discarded after use, which spares tile-based phone GPUs a write.
//
// Frames that would come out identical are not drawn: everything a frame would draw (mesh
// instances, materials, cameras, lights, the UI's vertices, the window size, the quality
// level and scene scale) goes into a hash, and while it matches the last drawn frame the
// renderer skips the drawing and the swap (the window keeps showing that frame). A still menu
// or a paused level costs next to nothing; input, sound and the clock run as always, and
// anything that changes on screen changes the hash, so it is drawn.
//
// A screenshot (readFrame) draws the current frame once more, at full resolution, into a
// target of its own and reads that.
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

struct PortraitRequest;
// Drawn: straight into the frame as usual. Part: the kept layer of the frame before, redrawn
// only where meshes moved. Kept: the layer of an earlier frame, unchanged.
enum class LayerUse { Drawn, Part, Kept };

struct RenderStats {
  int drawCalls = 0;
  int instances = 0;
  long long triangles = 0;
  int meshRenderers = 0;
  int cameras = 0;
  int width = 0, height = 0;
  int sceneWidth = 0, sceneHeight = 0;  // the 3D scene's resolution (dynamic scale)
  float sceneScale = 1;
  int msaaSamples = 0;
  bool edgeFilter = false;  // edges smoothed after the scene is drawn instead of by samples
  int shadowMapSize = 0;  // texels per side of one shadow cascade
  uint64_t frames = 0;         // frames drawn
  uint64_t framesSkipped = 0;  // frames not drawn because they would look like the last one
  // What the last drawn frames cost, as the dynamic scale saw it: the interval between frames
  // (waits for the GPU included, a wait for the display left out), or the GPU's own time for the
  // frame where a timer query says it was longer. 0 until there is a figure.
  float frameCostMs = 0;
  float gpuMs = 0;              // the GPU's time for a recent frame (timer query), 0 without one
  bool gpuTimer = false;        // the driver answers timer queries
  float fenceWaitMs = 0;        // how long the last frame waited for older frames to finish
  int framesInFlight = 0;       // frames handed to the GPU and not known to be finished
  // How the last frame came by its 3D scene and its UI (see setLayerCache).
  LayerUse sceneLayer = LayerUse::Drawn;
  LayerUse uiLayer = LayerUse::Drawn;
};

// Whether the 3D scene's resolution follows the frame time: Auto leaves it to the quality
// level (on at levels 0 to 2).
enum class DynamicResolution { Auto, On, Off };

// How the quality levels with anti-aliasing smooth edges. Auto: multisampling on a GPU (a phone's
// tile-based GPU resolves the samples on chip almost for free), the edge filter on a software
// renderer (there every sample is shaded and stored, which costs as much again as the whole
// scene). Off draws the scene without either (benchmarks, comparisons).
enum class AntiAliasing { Auto, Multisample, EdgeFilter, Off };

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

  // Called after each drawn frame is complete (the window swaps its buffers).
  std::function<void()> present;
  // True when present() waits for the display (vsync): the wait is not counted as frame cost.
  bool presentWaitsForDisplay = false;
  // Makes the window's GL context current (several windows may live in one process: tests,
  // benchmarks). Called before any GL work of this renderer.
  std::function<void()> makeCurrent;

  // Draws one frame now, outside the engine's step (a screenshot before the first frame).
  void renderNow();
  bool hasFrame() const;
  // The current frame as RGBA, top row first (drawn again at full resolution for it).
  bool readFrame(RgbaImage& out, std::string* error);
  // Waits until the GPU has finished the frame (benchmarks measure whole frames with it).
  void finish();
  const RenderStats& stats() const;

  // On by default. Off draws every frame (benchmarks of the drawing itself).
  void setSkipIdenticalFrames(bool on);
  // True when the last render() drew nothing because the frame had not changed.
  bool lastFrameSkipped() const;
  // The next frame is drawn even if unchanged (the window was uncovered or lost its content).
  void requestRedraw();
  // On by default. A frame whose 3D scene looks as in the frame before takes it from a kept
  // layer, and one where only some meshes moved (the camera, light and looks unchanged)
  // redraws the scene only where they were and are, with their shadows; a UI unchanged since
  // the frame before is drawn once into a layer of its own and laid over the scene from there
  // until it changes. So a menu over a still or slowly turning showroom costs a fraction of a
  // frame, while a level, whose camera and HUD change every frame, draws as before. Off draws
  // everything every frame (the reference for comparisons).
  void setLayerCache(bool on);

  // Dynamic resolution of the 3D scene: it holds `frameTimeGoalMs` by drawing the scene at a
  // lower resolution, never below `floor` of the window's (0.25..1) in each direction.
  void setDynamicResolution(DynamicResolution mode);
  void setSceneScaleFloor(float floor);
  void setFrameTimeGoalMs(float ms);
  float sceneScaleFloor() const;
  float frameTimeGoalMs() const;
  // The time until the next frame is not a frame's cost (the program did other work between):
  // the dynamic scale leaves it out.
  void pauseFrameClock();
  // Draws the 3D scene at this fraction of the window's resolution in each direction
  // (0.25..1) whatever the quality level says, with the dynamic scale off; 0 gives the choice
  // back to the quality level. Benchmarks use it so that their figures are costs.
  void setFixedSceneScale(float scale);

  // At most this many frames are queued for the GPU: before a frame is drawn the renderer
  // waits (a fence) until the one before the last has finished. A driver whose swap does not
  // wait for the picture (an offscreen one, a phone's asynchronous GPU) would otherwise run
  // ahead, queueing frames and the memory they hold.
  static constexpr int kMaxFramesInFlight = 2;

  // The way the quality levels with anti-aliasing smooth edges (the levels without it stay
  // without).
  void setAntiAliasing(AntiAliasing method);
  // Portraits (see portraits.h, which game code calls): queued here, drawn at the start of
  // the next frame into the sprite atlas.
  bool requestPortrait(const PortraitRequest& request);
  bool portraitDrawn(const std::string& sprite) const;

  // True after init() when the driver is a software renderer (found by its name).
  bool softwareRenderer() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
