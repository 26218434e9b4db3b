// What the parking sensors and the guide lines add to a frame: one frame of a career level
// while the car reverses slowly between the obstacles, with both assists switched on and with
// both off, headless (simulation only) and rendered (offscreen OpenGL, as a player sees it,
// but with the scene held at full resolution: the dynamic scale would otherwise absorb what an
// assist adds, and every figure would read as the frame-time goal); and the two assists' own
// per-frame work alone. Figures, not targets: the goal is that the two together stay under 5 %
// of a frame, and so does the best run's ghost (BM_GhostShareOfRenderedFrame's ghostPercent).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assists/AssistSettings.h"
#include "assists/BestRun.h"
#include "assists/GhostCar.h"
#include "assists/GuideLines.h"
#include "assists/ParkingSensors.h"
#include "level/LevelManager.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/render/render_system.h"
#include "platform/window/desktop_runtime.h"
#include "scenes/game_registry.h"
#include "scenes/level_scenes.h"
#include "state/PrefKeys.h"

using namespace engine;

namespace {

// The rendered benchmarks draw the 3D scene at this fixed fraction of the window's resolution.
constexpr float kSceneScale = 1.0f;

struct ReversingLevel {
  Engine e;
  LevelManager* lm = nullptr;
  Vec3 start{0, 0, 0};
  RenderSystem* renderer = nullptr;
  std::string error;

  // Which assists are on: bit 0 the sensors, bit 1 the guide lines. `rendered` opens a hidden
  // offscreen window first (false with `error` set when the machine has no offscreen GL).
  explicit ReversingLevel(int assists, bool rendered = false) {
    Log::setStderrEnabled(false);
    if (rendered) {
      setenv("SDL_VIDEODRIVER", "offscreen", 0);
      setenv("SDL_AUDIODRIVER", "dummy", 0);
      DesktopOptions o;
      o.hidden = true;
      o.vsync = false;
      o.audio = false;
      if (!DesktopRuntime::open(e, o, &error)) return;
      renderer = e.findSystem<RenderSystem>();
      // A fixed scene scale and every frame drawn: the dynamic scale would otherwise give back
      // in resolution what an assist costs, and the figure would not be its cost.
      renderer->setFixedSceneScale(kSceneScale);
      renderer->setSkipIdenticalFrames(false);
      registerGame(e);
    } else {
      registerLevelScenes(e);
    }
    PlayerPrefs::SetInt(PrefKeys::Mode, 1);
    PlayerPrefs::SetInt(PrefKeys::LevelID, 6);  // the obstacle layout
    PlayerPrefs::SetInt(PrefKeys::CarID, 0);
    AssistSettings::set(AssistSettings::Switch::Sensors, (assists & 1) != 0);
    AssistSettings::set(AssistSettings::Switch::GuideLines, (assists & 2) != 0);
    AssistSettings::set(AssistSettings::Switch::Ghost, (assists & 4) != 0);
    if (assists & 4) {
      // A saved best run of a minute whose ghost circles near the start.
      ReplayRecording run;
      run.mode = 1, run.levelId = 6, run.carId = 0, run.buildIndex = 1, run.stepCount = 3000, run.precision = 90;
      run.add(0, {{}, false, true});
      for (uint32_t i = 0; i <= run.stepCount / ReplayRecording::kTrackSteps; ++i) {
        const float a = static_cast<float>(i) * 0.01f;
        run.track.push_back({6 * std::sin(a), 0, 60 + 6 * std::cos(a), a * 57.3f});
      }
      PlayerPrefs::SetString(BestRun::key(1, 6, 0), BestRun::toText(run));
    }
    e.scenes().loadSceneNow(1);
    e.step(0.02);
    lm = LevelManager::StaticInstance.get();
    lm->startEngineButton();
    lm->SeatBeltButton();
    start = lm->PlayerPos[6]->transform().position() + Vec3(0, 0, 8);
    VehicleController::reverseGear = true;
    DriveInput in;
    in.throttle = 0.3f;
    in.steer = 0.5f;
    e.system<HeldDriveInput>().hold(in);
    reset();
  }
  ~ReversingLevel() { VehicleController::reverseGear = false; }

  void reset() {
    GameObject& car = lm->PlayerSrObj->gameObject();
    car.transform().setPosition(start);
    car.transform().setEulerAngles({0, 0, 0});
    car.getComponent<Rigidbody>()->setVelocity({0, 0, 0});
    car.getComponent<Rigidbody>()->setAngularVelocity({0, 0, 0});
  }
};

void BM_ReversingFrame(benchmark::State& state) {
  ReversingLevel level(static_cast<int>(state.range(0)));
  int frame = 0;
  for (auto _ : state) {
    level.e.step(0.02);
    if (++frame % 100 == 0) {
      state.PauseTiming();
      level.reset();
      state.ResumeTiming();
    }
  }
  if ((state.range(0) & 4) && !level.e.findObjectOfType<GhostCar>()) state.SkipWithError("no ghost");
  auto* lines = level.e.findObjectOfType<GuideLines>();
  if ((state.range(0) & 2) && (!lines || !lines->showing)) state.SkipWithError("the guide lines did not show");
  if (Time::timeScale() != 1) state.SkipWithError("the level stopped running");
}
// assists: 0 none, 1 sensors, 2 guide lines, 3 both, 4 the best run's ghost alone.
BENCHMARK(BM_ReversingFrame)->ArgName("assists")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// The same frame drawn (GPU work included); assists as above.
void BM_ReversingFrameRendered(benchmark::State& state) {
  ReversingLevel level(static_cast<int>(state.range(0)), true);
  if (!level.renderer) return state.SkipWithError(("no offscreen OpenGL: " + level.error).c_str());
  int frame = 0;
  for (auto _ : state) {
    level.e.step(0.02);
    level.renderer->finish();
    if (++frame % 100 == 0) {
      state.PauseTiming();
      level.reset();
      state.ResumeTiming();
    }
  }
  state.counters["scene_scale"] = level.renderer->stats().sceneScale;
}
BENCHMARK(BM_ReversingFrameRendered)->ArgName("assists")->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// The ghost's share of a rendered frame: one level with the best run's ghost, drawn with the
// ghost and without it in turn (its body hidden and its component stopped between the timed
// frames), so that both halves see the same scene and the same machine load; the figure is the
// difference of their median frames against the one without (`ghostPercent`).
void BM_GhostShareOfRenderedFrame(benchmark::State& state) {
  ReversingLevel level(4, true);
  if (!level.renderer) return state.SkipWithError(("no offscreen OpenGL: " + level.error).c_str());
  GhostCar* ghost = level.e.findObjectOfType<GhostCar>();
  GameObject* body = level.e.findByName("GhostBody", true);
  if (!ghost || !body) return state.SkipWithError("no ghost");
  // Its track on a small circle round the car's start, so that it is in view as the car backs.
  for (size_t i = 0; i < ghost->run.track.size(); ++i) {
    const float a = static_cast<float>(i) * 0.05f;
    ghost->run.track[i] = {level.start.x + 4 * std::sin(a), 0, level.start.z + 4 * std::cos(a), a * 57.3f};
  }
  std::vector<double> withMs, withoutMs;
  auto timed = [&level] {
    const auto t0 = std::chrono::steady_clock::now();
    level.e.step(0.02);
    level.renderer->finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  };
  int frame = 0;
  for (auto _ : state) {
    withMs.push_back(timed());
    state.PauseTiming();
    ghost->setEnabled(false);
    body->setActive(false);
    state.ResumeTiming();
    withoutMs.push_back(timed());
    state.PauseTiming();
    ghost->setEnabled(true);
    body->setActive(true);
    if (++frame % 50 == 0) level.reset();
    state.ResumeTiming();
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double a = median(withoutMs), b = median(withMs);
  state.counters["frameMs"] = a;
  state.counters["ghostFrameMs"] = b;
  state.counters["ghostPercent"] = (b - a) / a * 100;
  state.counters["scene_scale"] = level.renderer->stats().sceneScale;
}
BENCHMARK(BM_GhostShareOfRenderedFrame)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// The sensors' rays and HUD and the guide lines' path and pieces, called as a frame calls them.
void BM_SensorsAndGuideLinesWork(benchmark::State& state) {
  ReversingLevel level(3);
  level.e.step(0.02);
  auto* sensors = level.e.findObjectOfType<ParkingSensors>();
  if ((state.range(0) & 4) && !level.e.findObjectOfType<GhostCar>()) state.SkipWithError("no ghost");
  auto* lines = level.e.findObjectOfType<GuideLines>();
  for (auto _ : state) {
    sensors->onUpdate();
    lines->onLateUpdate();
  }
  state.counters["rearM"] = sensors->rearDistanceM;
}
BENCHMARK(BM_SensorsAndGuideLinesWork)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
