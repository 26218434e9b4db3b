// What a frame costs next to a frame that only clears the window, measured side by side: all
// subjects live at once in one process (one hidden window each) and take turns frame by frame,
// so a machine shared with other work slows them alike. Each subject's figure is the median of
// its frames; the counters give each as a multiple of the clear-only frame.
//
//   SPOTON_BENCH_ROUNDS   rounds of turns (default 12)
//   SPOTON_BENCH_FRAMES   frames per subject per round (default 5)
//   SPOTON_BENCH_ONLY     subjects by name, comma-separated (e.g. level_q2), besides clear and
//                         sky_only and flat_pass, to study them
//   SPOTON_BENCH_SCALE_FLOOR  the dynamic scene scale's floor in percent (default: the renderer's)
//
// Subjects: clear-only; a flat full-screen pass (one plain-colour widget over the window: what
// touching every pixel once costs); sky-only (a camera and the sky, nothing else: the least
// any 3D frame costs, as every pixel is shaded once); the game's menu (as the game runs it:
// identical frames are skipped) and the menu redrawn every frame (with the renderer's kept
// layers, as the game runs it; with its showroom vehicle turning a little every frame; and drawn
// whole every frame, without the layers); the game's first level with
// its HUD at quality 0, 2, 3 and 5 (redrawn every frame: a level in play changes every frame),
// and at 3 and 5 once more with multisampling (on a software renderer the renderer filters
// edges instead); the night level (scene 3) at quality 2; the first level at quality 2 from the
// car's cockpit (the view with the most cameras: the road ahead and three mirrors), and once
// more with the mirrors off, for what they cost; the first level as played, driven round in a
// circle after its opening flight, with the kept layers and without.
// Subjects named _s100 and _s50 draw the scene at a fixed scale (full and half resolution in
// each direction): their figures are costs. The others run the dynamic scale as the game does,
// which at quality 0 to 2 settles near the frame-time goal, so theirs say what the game shows.
// Each subject's GPU figure (_gpu_ms, the driver's timer query) is given beside its own, and its
// processor time per frame (_cpu_ms: all of the process's threads, a software renderer's too).
// 1280 x 720 drawable.
// Run pinned to two cores with `taskset -c 0,1` for the small-phone figure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/camera.h"
#include "platform/app/display_system.h"
#include "platform/core/engine.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/render/light.h"
#include "platform/render/render_system.h"
#include "platform/render/scene_lighting.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/window/desktop_runtime.h"
#include "assists/ViewCycler.h"
#include "level/CameraLerpSR.h"
#include "level/LevelManager.h"
#include "scenes/game_registry.h"

using namespace engine;

namespace {

int envInt(const char* name, int def) {
  const char* v = std::getenv(name);
  if (!v || !*v) return def;
  const int n = std::atoi(v);
  return n > 0 ? n : def;
}

// The processor time of the whole process (the game's thread and a software renderer's), which a
// machine busy with other work disturbs far less than the time on the clock.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

constexpr int kClearOnly = -1, kSkyOnly = -2, kFlatPass = -3;

struct Subject {
  std::string name;
  int scene = kClearOnly;  // a scene of the game, or kClearOnly / kSkyOnly
  int quality = 2;
  bool redrawAlways = false;
  AntiAliasing antiAliasing = AntiAliasing::Auto;
  float fixedScale = 0;  // > 0: the scene at this scale, the dynamic one off
  bool layers = true;    // the renderer's kept layers (off: every frame drawn whole)
  bool turning = false;  // the menu's showroom vehicle turns a little every frame
  bool cockpit = false;  // the level seen from the driver's seat
  bool mirrors = true;   // ... with its mirrors (off: what they cost, by difference)
  bool driving = false;  // the level is played: past its opening flight, the car driven round in a circle
  GameObject* turning_ = nullptr;
  std::unique_ptr<Engine> eng;
  RenderSystem* renderer = nullptr;
  std::vector<double> ms, gpuMs, cpuMs;
  int sceneKept = 0, scenePart = 0, uiKept = 0, uiPart = 0;  // frames that took the scene or the UI from a kept layer

  bool open(std::string* error) {
    eng = std::make_unique<Engine>();
    DesktopOptions o;
    o.hidden = true;
    o.vsync = false;
    o.audio = false;
    if (!DesktopRuntime::open(*eng, o, error)) return false;
    renderer = eng->findSystem<RenderSystem>();
    if (scene == kSkyOnly) {
      // The least a 3D frame can be: every pixel shaded once (the sky), no mesh, no UI.
      world::createObject(*eng, "Environment").addComponent<SceneLighting>();
      world::createObject(*eng, "Sun").addComponent<Light>();
      GameObject& cam = world::createObject(*eng, "Camera");
      cam.transform().setLocalEulerAngles({-20, 0, 0});
      cam.addComponent<Camera>();
    } else if (scene == kFlatPass) {
      // Every pixel once, as plainly as the renderer can: one full-screen plain-colour widget.
      GameObject& canvas = world::createObject(*eng, "Canvas");
      canvas.addComponent<RectTransform>();
      canvas.addComponent<Canvas>();
      GameObject& fill = world::createObject(*eng, "Fill", &canvas);
      fill.addComponent<RectTransform>().stretch();
      fill.addComponent<Image>().setColor({0.2f, 0.3f, 0.45f, 1});
    } else if (scene >= 0) {
      registerGame(*eng);
      if (!eng->scenes().hasScene(scene)) {
        *error = "the game does not register scene " + std::to_string(scene);
        return false;
      }
      eng->start(scene);
      if (turning && !(turning_ = eng->findByName("Car", false))) {
        *error = "the scene has no showroom vehicle to turn";
        return false;
      }
      if (driving) {
        eng->step(1.0f / 60);
        LevelManager* lm = LevelManager::StaticInstance.get();
        if (!lm) {
          *error = "the scene has no level to drive";
          return false;
        }
        lm->startEngineButton();
        lm->SeatBeltButton();
        DriveInput in;
        in.throttle = 0.35f;
        in.steer = 0.6f;
        eng->system<HeldDriveInput>().hold(in);
      }
    }
    eng->system<DisplaySystem>().setQualityLevel(quality);
    configure();
    // A driven level first waits out the flight over the lot (about three seconds).
    for (int i = 0, warm = driving ? 240 : 8; i < warm; ++i) frame();
    if (cockpit) {
      // The intro flight handed over at once, then the view button's cockpit.
      if (auto* intro = world::findObjectOfType<CameraLerpSR>()) intro->skip();
      auto* views = world::findObjectOfType<ViewCycler>();
      if (!views) {
        *error = "the level has no view cycler";
        return false;
      }
      views->setView(ViewCycler::View::Cockpit);
      if (!mirrors)
        for (const char* name : {"RearMirrorCamera", "LeftMirrorCamera", "RightMirrorCamera"})
          if (auto* m = eng->findByName(name, true)) m->getComponent<Camera>()->setEnabled(false);
      for (int i = 0; i < 8; ++i) frame();
    }
    ms.clear(), gpuMs.clear(), cpuMs.clear();
    sceneKept = scenePart = uiKept = uiPart = 0;
    return true;
  }
  void configure();
  double frame() {
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = processCpuMs();
    if (turning_) turning_->transform().setLocalEulerAngles({0, turning_->transform().localEulerAngles().y + 0.5f, 0});
    eng->step(1.0f / 60);
    renderer->finish();
    gpuMs.push_back(renderer->stats().gpuMs);
    cpuMs.push_back(processCpuMs() - cpu0);
    sceneKept += renderer->stats().sceneLayer == LayerUse::Kept ? 1 : 0;
    scenePart += renderer->stats().sceneLayer == LayerUse::Part ? 1 : 0;
    uiKept += renderer->stats().uiLayer == LayerUse::Kept ? 1 : 0;
    uiPart += renderer->stats().uiLayer == LayerUse::Part ? 1 : 0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
  double median() const { return median(ms); }
};

void Subject::configure() {
  renderer->setSkipIdenticalFrames(!redrawAlways);
  renderer->setAntiAliasing(antiAliasing);
  renderer->setFixedSceneScale(fixedScale);
  renderer->setLayerCache(layers);
  // SPOTON_BENCH_SCALE_FLOOR: the dynamic scene scale's floor in percent, as render.scene_scale_floor sets it.
  if (const int floorPercent = envInt("SPOTON_BENCH_SCALE_FLOOR", 0); floorPercent > 0)
    renderer->setSceneScaleFloor(static_cast<float>(floorPercent) / 100.0f);
}

void BM_FrameCostSideBySide(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Log::setStderrEnabled(false);
  std::vector<Subject> subjects;
  subjects.push_back({"clear", kClearOnly, 2, true});
  subjects.push_back({"sky_only", kSkyOnly, 2, true, AntiAliasing::Auto, 1});
  subjects.push_back({"flat_pass", kFlatPass, 2, true});
  subjects.push_back({"menu", 0, 2, false});
  subjects.push_back({"menu_redrawn", 0, 2, true});
  subjects.push_back({"menu_redrawn_s100", 0, 2, true, AntiAliasing::Auto, 1});
  subjects.push_back({"menu_turning_s100", 0, 2, true, AntiAliasing::Auto, 1, true, true});
  subjects.push_back({"menu_redrawn_whole_s100", 0, 2, true, AntiAliasing::Auto, 1, false});
  // A level in play moves its camera and changes its HUD every frame, while the benchmark's
  // first seconds of a level hold the camera still over the lot: the levels are drawn whole
  // every frame (no kept layers), as in play.
  for (int q : {0, 2, 3, 5}) subjects.push_back({"level_q" + std::to_string(q), 1, q, true, AntiAliasing::Auto, 0, false});
  subjects.push_back({"level_q2_s100", 1, 2, true, AntiAliasing::Auto, 1, false});
  subjects.push_back({"level_q2_s50", 1, 2, true, AntiAliasing::Auto, 0.5f, false});
  // The anti-aliased levels with multisampling, where the renderer would filter the edges
  // instead (a software renderer): the two ways side by side.
  for (int q : {3, 5})
    subjects.push_back({"level_q" + std::to_string(q) + "_msaa", 1, q, true, AntiAliasing::Multisample, 0, false});
  subjects.push_back({"night_q2_s100", 3, 2, true, AntiAliasing::Auto, 1, false});
  subjects.push_back({"cockpit_q2_s100", 1, 2, true, AntiAliasing::Auto, 1, false, false, true});
  subjects.push_back({"cockpit_nomirrors_q2_s100", 1, 2, true, AntiAliasing::Auto, 1, false, false, true, false});
  // The level as played (the car driven round, the camera following, the HUD's readouts
  // changing), with the kept layers as the game runs and without them.
  subjects.push_back({"level_q2_driven_s100", 1, 2, true, AntiAliasing::Auto, 1, true, false, false, true, true});
  subjects.push_back({"level_q2_driven_whole_s100", 1, 2, true, AntiAliasing::Auto, 1, false, false, false, true, true});
  if (const char* only = std::getenv("SPOTON_BENCH_ONLY"); only && *only) {
    const std::string names = std::string(",") + only + ",";
    std::erase_if(subjects, [&](const Subject& s) {
      return s.name != "clear" && s.name != "sky_only" && s.name != "flat_pass" && names.find("," + s.name + ",") == std::string::npos;
    });
    if (subjects.size() < 4) return state.SkipWithError("SPOTON_BENCH_ONLY names no subject");
  }
  for (Subject& s : subjects) {
    std::string error;
    if (!s.open(&error)) return state.SkipWithError((s.name + ": " + error).c_str());
  }
  const int rounds = envInt("SPOTON_BENCH_ROUNDS", 12), frames = envInt("SPOTON_BENCH_FRAMES", 5);
  for (auto _ : state) {
    for (int r = 0; r < rounds; ++r)
      for (Subject& s : subjects) {
        // The other subjects' frames since its last turn are not this one's frame time.
        s.renderer->pauseFrameClock();
        for (int f = 0; f < frames; ++f) s.ms.push_back(s.frame());
      }
  }
  const double clear = subjects[0].median();
  state.counters["clear_ms"] = clear;
  for (size_t i = 1; i < subjects.size(); ++i) {
    Subject& s = subjects[i];
    const double m = s.median();
    state.counters[s.name + "_ms"] = m;
    state.counters[s.name + "_x"] = m / clear;
    if (s.name.rfind("level", 0) == 0 || s.name.rfind("night", 0) == 0 || s.name.rfind("cockpit", 0) == 0) {
      state.counters[s.name + "_draws"] = s.renderer->stats().drawCalls;
      state.counters[s.name + "_triangles"] = static_cast<double>(s.renderer->stats().triangles);
      state.counters[s.name + "_meshes"] = s.renderer->stats().meshRenderers;
      state.counters[s.name + "_shadow_map"] = s.renderer->stats().shadowMapSize;
    }
    state.counters[s.name + "_scale"] = s.renderer->stats().sceneScale;
    if (s.renderer->stats().gpuTimer) state.counters[s.name + "_gpu_ms"] = Subject::median(s.gpuMs);
    state.counters[s.name + "_cpu_ms"] = Subject::median(s.cpuMs);
    // The share of its frames that took the 3D scene, and the UI, from a kept layer whole or in part.
    const double n = std::max<double>(1, static_cast<double>(s.gpuMs.size()));
    state.counters[s.name + "_scene_kept"] = s.sceneKept / n;
    state.counters[s.name + "_scene_part"] = s.scenePart / n;
    state.counters[s.name + "_ui_kept"] = s.uiKept / n;
    state.counters[s.name + "_ui_part"] = s.uiPart / n;
    if (s.name.rfind("level", 0) == 0) state.counters[s.name + "_edge_filter"] = s.renderer->stats().edgeFilter ? 1 : 0;
  }
  for (Subject& s : subjects)
    if (s.name == "level_q2") state.counters["level_q2_fps"] = 1000.0 / s.median();
}
BENCHMARK(BM_FrameCostSideBySide)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
