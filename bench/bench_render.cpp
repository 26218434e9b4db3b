// The desktop renderer on whatever OpenGL the machine offers (llvmpipe in CI, through SDL's
// offscreen driver): a level-like scene with the HUD next to a frame that only clears the
// screen, the glyph atlas filling with a menu's Chinese text, and start-up to the first
// rendered menu frame. Figures, not pass/fail: a machine without offscreen GL skips them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "platform/app/display_system.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/render/font_library.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/render_system.h"
#include "platform/render/text_layout.h"
#include "platform/text/utf8.h"
#include "platform/ui/text.h"
#include "platform/window/desktop_runtime.h"
#include "scenes/game_registry.h"
#include "support/demo_scene.h"

using namespace engine;

namespace {

void useOffscreenDriver() {
  // An explicit choice in the environment wins (e.g. x11 to watch it on a desktop).
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Log::setStderrEnabled(false);
}

DesktopOptions hiddenWindow() {
  DesktopOptions o;
  o.hidden = true;
  o.vsync = false;
  o.audio = false;
  return o;
}

struct Window {
  std::unique_ptr<Engine> eng = std::make_unique<Engine>();
  RenderSystem* renderer = nullptr;
  std::string error;
  bool open() {
    if (!DesktopRuntime::open(*eng, hiddenWindow(), &error)) return false;
    renderer = eng->findSystem<RenderSystem>();
    // These measure the drawing: every frame is drawn, even when it repeats the last one.
    renderer->setSkipIdenticalFrames(false);
    return true;
  }
  // One whole frame, GPU work included.
  void frame() {
    eng->step(1.0f / 60);
    renderer->finish();
  }
};

void reportFrame(benchmark::State& state, const RenderSystem& r) {
  state.counters["draw_calls"] = r.stats().drawCalls;
  state.counters["instances"] = r.stats().instances;
  state.counters["triangles"] = static_cast<double>(r.stats().triangles);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// A frame with no camera and no UI: the clear and the copy to the window, the floor every
// frame pays.
void BM_FrameClearOnly(benchmark::State& state) {
  useOffscreenDriver();
  Window w;
  if (!w.open()) return state.SkipWithError(("no offscreen OpenGL: " + w.error).c_str());
  w.frame();
  for (auto _ : state) w.frame();
  reportFrame(state, *w.renderer);
}
BENCHMARK(BM_FrameClearOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

// The demo level (about 700 mesh instances) with the HUD at 1280 x 720, per quality level.
void BM_FrameLevelWithHud(benchmark::State& state) {
  useOffscreenDriver();
  Window w;
  if (!w.open()) return state.SkipWithError(("no offscreen OpenGL: " + w.error).c_str());
  w.eng->system<DisplaySystem>().setQualityLevel(static_cast<int>(state.range(0)));
  buildDemoLevel(*w.eng);
  buildDemoHud(*w.eng);
  w.frame();
  w.frame();
  for (auto _ : state) w.frame();
  reportFrame(state, *w.renderer);
  state.counters["mesh_renderers"] = w.renderer->stats().meshRenderers;
}
BENCHMARK(BM_FrameLevelWithHud)->Arg(0)->Arg(2)->Arg(3)->Arg(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The game's own scenes, first level (with its HUD and controls) and menu, at the default
// quality level: the figures a player sees. Skipped while the game does not register them.
void frameGameScene(benchmark::State& state, int index) {
  useOffscreenDriver();
  Window w;
  if (!w.open()) return state.SkipWithError(("no offscreen OpenGL: " + w.error).c_str());
  registerGame(*w.eng);
  if (!w.eng->scenes().hasScene(index)) return state.SkipWithError("the game does not register that scene yet");
  w.eng->start(index);
  for (int i = 0; i < 5; ++i) w.frame();
  for (auto _ : state) w.frame();
  reportFrame(state, *w.renderer);
  state.counters["mesh_renderers"] = w.renderer->stats().meshRenderers;
}
void BM_FrameGameLevel(benchmark::State& state) { frameGameScene(state, 1); }
void BM_FrameGameMenu(benchmark::State& state) { frameGameScene(state, 0); }
BENCHMARK(BM_FrameGameLevel)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameGameMenu)->UseRealTime()->Unit(benchmark::kMillisecond);

// Every text of the demo menu laid out into an empty glyph atlas: rasterising each distinct
// character once at its size (about 260 Chinese characters at three sizes). CPU only.
void BM_GlyphAtlasFillMenu(benchmark::State& state) {
  useOffscreenDriver();
  Engine eng;
  GameObject& menu = buildDemoMenu(eng);
  struct Piece {
    std::string text;
    float size;
  };
  std::vector<Piece> pieces;
  std::set<char32_t> distinct;
  for (Text* t : menu.getComponentsInChildren<Text>(true)) {
    pieces.push_back({t->text(), static_cast<float>(t->fontSize())});
    for (auto [cp, bytes] : utf8::CodePoints(t->text()))
      if (cp >= 0x2E80) distinct.insert(cp);
  }
  FontLibrary& fonts = FontLibrary::instance();
  (void)fonts.chain("");  // fonts are opened at start-up, not per fill
  size_t glyphs = 0;
  for (auto _ : state) {
    GlyphAtlas atlas(fonts, 2048);
    for (const Piece& p : pieces) {
      TextLayoutParams params;
      params.fontSize = p.size;
      params.box = {1100, 240};
      benchmark::DoNotOptimize(layoutText(p.text, params, fonts, atlas));
    }
    glyphs = atlas.glyphCount();
  }
  state.counters["cjk_chars"] = static_cast<double>(distinct.size());
  state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_GlyphAtlasFillMenu)->Unit(benchmark::kMillisecond);

// From nothing to the first rendered menu frame: engine, window and GL context, shaders,
// icon atlas, fonts, the menu scene (the game's scene 0 when the game registers one, else the
// demo menu) and one frame. The first run is the cold start a player sees (fonts opened for
// the first time); later runs reuse the process's open fonts.
void startupToFirstFrame(benchmark::State& state) {
  useOffscreenDriver();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    Window w;
    if (!w.open()) return state.SkipWithError(("no offscreen OpenGL: " + w.error).c_str());
    registerGame(*w.eng);
    if (w.eng->scenes().hasScene(0)) {
      w.eng->start(0);
    } else {
      buildDemoMenu(*w.eng);
    }
    w.frame();
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    state.PauseTiming();
    w.eng.reset();
    state.ResumeTiming();
  }
}
void BM_StartupToFirstMenuFrameCold(benchmark::State& state) { startupToFirstFrame(state); }
void BM_StartupToFirstMenuFrameWarm(benchmark::State& state) { startupToFirstFrame(state); }
BENCHMARK(BM_StartupToFirstMenuFrameCold)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstMenuFrameWarm)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace


BENCHMARK_MAIN();
