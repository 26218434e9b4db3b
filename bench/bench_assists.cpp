// What the parking sensors and the guide lines add to a frame: one frame of a career level
// while the car reverses slowly between the obstacles, with both assists switched on and with
// both off, headless (simulation only) and rendered (offscreen OpenGL, as a player sees it,
// but with the scene held at full resolution: the dynamic scale would otherwise absorb what an
// assist adds, and every figure would read as the frame-time goal); and the two assists' own
// per-frame work alone. Figures, not targets: the goal is that the
// two together stay under 5 % of a frame, and so does the best run's ghost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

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
      renderer->setFixedSceneScale(1);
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

// The same frame drawn (GPU work included) at a fixed full-resolution scene; assists as above.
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
