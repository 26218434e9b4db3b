// 示范: from the press to the solver driving, on the pause panel or the level page. The level
// scene is loaded (again) for the demonstration and the solver plans on its first frame: what is
// timed is the press, the scene's load and frames until the plan is found and the path drawn,
// for a forward bay, a reverse bay and the final challenge. Run under `taskset -c 0,1` for a
// small device; the goal is under 0.5 s.
#include <benchmark/benchmark.h>

#include "assists/SolverDemo.h"
#include "level/LevelManager.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "scenes/level_scenes.h"
#include "state/PrefKeys.h"

using namespace engine;

namespace {

// from: 0 the pause panel of the level itself, 1 the level page (the level is chosen there).
void BM_DemonstrationStart(benchmark::State& state) {
  Log::setStderrEnabled(false);
  Engine e;
  registerLevelScenes(e);
  const int level = static_cast<int>(state.range(0));
  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, level);
  PlayerPrefs::SetInt(PrefKeys::CarID, 0);
  e.scenes().loadSceneNow(LevelManager::SceneForLevel(level));
  e.step(0.02);
  for (auto _ : state) {
    if (state.range(1) == 0) SolverDemo::start();
    else SolverDemo::startLevel(level);
    SolverDemo* demo = nullptr;
    for (int i = 0; i < 20 && !(demo && demo->planned); ++i) {
      e.step(0.02);
      demo = e.findObjectOfType<SolverDemo>();
    }
    if (!demo || !demo->found) return state.SkipWithError("the demonstration did not start");
  }
  SolverDemo::end();
}
BENCHMARK(BM_DemonstrationStart)
    ->ArgNames({"level", "from"})
    ->ArgsProduct({{0, 13, 29}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
