// Frame cost of the engine core: many active behaviours, many waiting routines.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/engine.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
  SPOTON_COMPONENT(Counter, Behaviour)
 public:
  void onUpdate() override { ++frames; }
  int frames = 0;
};
void Counter::reflect(Reflector<Counter>&) {}

class Waiter : public Behaviour {
  SPOTON_COMPONENT(Waiter, Behaviour)
 public:
  Routine wait() {
    for (;;) co_await seconds(1e9);
  }
};
void Waiter::reflect(Reflector<Waiter>&) {}

// One frame with 10,000 active behaviours that each do a trivial update.
void BM_Frame10kBehaviours(benchmark::State& state) {
  Log::setStderrEnabled(false);
  Engine eng;
  for (int i = 0; i < 10000; ++i) eng.createObject("o").addComponent<Counter>();
  eng.step(0.02f);
  for (auto _ : state) eng.step(0.02f);
  state.SetLabel("target <= 100 us");
}
BENCHMARK(BM_Frame10kBehaviours)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 routines waiting on scaled time (none is due).
void BM_Frame10kWaitingRoutines(benchmark::State& state) {
  Log::setStderrEnabled(false);
  Engine eng;
  GameObject& o = eng.createObject("host");
  Waiter& w = o.addComponent<Waiter>();
  for (int i = 0; i < 10000; ++i) w.startRoutine(w.wait());
  eng.step(0.02f);
  for (auto _ : state) eng.step(0.02f);
  state.SetLabel("target <= 100 us");
}
BENCHMARK(BM_Frame10kWaitingRoutines)->Unit(benchmark::kMicrosecond);

// The empty frame, for reference.
void BM_EmptyFrame(benchmark::State& state) {
  Engine eng;
  for (auto _ : state) eng.step(0.02f);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
