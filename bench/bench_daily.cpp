// 每日挑战: making a day's level from its date and proving it with the planner for the car, the
// bus and the truck, for each day of a week (Monday's band is the easiest, Sunday's the
// hardest). Run under `taskset -c 0,1` for a small device; the goal is under 3 s a day.
#include <benchmark/benchmark.h>

#include "autodrive/daily_level.h"
#include "platform/core/log.h"
#include "scenes/level_content.h"

namespace {

void BM_DailyLevel(benchmark::State& state) {
  engine::Log::setStderrEnabled(false);
  LevelLibrary::content();  // the level file is read once per process, not per day
  autodrive::DailyDate date = *autodrive::DailyDate::parse("2027-01-04");
  for (int i = 0; i < state.range(0); ++i) date.day += 1;
  int attempts = 0;
  for (auto _ : state) {
    const auto daily = autodrive::generateDailyLevel(date);
    if (!daily) return state.SkipWithError("no level was accepted");
    attempts = daily->attempts;
    benchmark::DoNotOptimize(daily->difficulty);
  }
  state.counters["candidates"] = attempts;
}
// weekday: 0 Monday .. 6 Sunday (2027-01-04 .. 2027-01-10).
BENCHMARK(BM_DailyLevel)->ArgName("weekday")->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
