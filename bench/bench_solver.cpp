// The level solver's planning, per level and vehicle: reading the task from the built scene is
// left out; timed is what a plan from the start costs, the obstacle map and guide grid
// included, over every attempt the solver would make. The goal: the slowest plan under a
// second on one core.
#include <benchmark/benchmark.h>

#include <string>

#include "autodrive/level_solver.h"
#include "autodrive/parking_problem.h"
#include "level/LevelManager.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/host/host_bridge.h"
#include "platform/prefs/player_prefs.h"
#include "platform/web/web_client.h"
#include "scenes/level_scenes.h"
#include "state/PrefKeys.h"

using namespace engine;

namespace {

autodrive::ParkingProblem problemOf(int level, int vehicle) {
  Engine e;
  registerLevelScenes(e);
  e.system<HostBridge>().setMode("scripted");
  e.system<WebClient>().setMode(WebMode::Offline);
  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, level);
  PlayerPrefs::SetInt(PrefKeys::CarID, vehicle);
  e.scenes().loadSceneNow(LevelManager::SceneForLevel(level));
  e.step(0.02);
  e.step(0.02);
  return autodrive::extractParkingProblem();
}

void BM_PlanLevel(benchmark::State& state) {
  Log::setStderrEnabled(false);
  const int level = static_cast<int>(state.range(0)), vehicle = static_cast<int>(state.range(1));
  const autodrive::ParkingProblem problem = problemOf(level, vehicle);
  if (!problem.ok()) {
    state.SkipWithError(problem.error.c_str());
    return;
  }
  autodrive::PlannedPath path;
  for (auto _ : state) {
    autodrive::HybridAStar planner(problem);
    path = autodrive::planWithAttempts(planner, problem.start);
    benchmark::DoNotOptimize(path.points.data());
  }
  if (!path.found) state.SkipWithError(("no plan: " + path.failure).c_str());
  state.counters["length_m"] = path.lengthM;
  state.counters["reversals"] = path.reversals;
  state.counters["expansions"] = path.expansions;
  state.counters["margin_m"] = path.marginM;
  state.SetLabel(std::string(vehicle == 0 ? "car" : vehicle == 1 ? "bus" : "truck"));
}
BENCHMARK(BM_PlanLevel)->ArgsProduct({benchmark::CreateDenseRange(0, 29, 1), {0, 1, 2}})->ArgNames({"level", "vehicle"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
