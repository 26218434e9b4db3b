// The preference store on disk (a temporary folder under $TMPDIR or /tmp).
// Targets: a set plus save() of one preference <= 1 ms (it waits for the disk, so the figure
// is mostly the file system's fsync); the frame-end flush of 20 changed keys <= 0.3 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs_store.h"

namespace {

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/spoton-bench-prefs-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data())) path = buf.data();
  }
  ~BenchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

// A store filled like a played-through game: about 200 keys.
std::unique_ptr<engine::PrefsStore> openFilled(const BenchDir& dir) {
  auto r = engine::PrefsStore::open(dir.path);
  if (!r) return nullptr;
  for (int i = 0; i < 30; ++i) {
    r.store->setInt("Level" + std::to_string(i), 3);
    r.store->setFloat("CarMinutes" + std::to_string(i), 1.0f);
    r.store->setFloat("CarSeconds" + std::to_string(i), 12.5f);
  }
  for (int i = 0; i < 100; ++i) r.store->setInt("Car" + std::to_string(i) + "_Bought", 1);
  r.store->save();
  return std::move(r.store);
}

void BM_SetAndSaveOnePreference(benchmark::State& state) {
  engine::Log::setStderrEnabled(false);
  BenchDir dir;
  auto store = openFilled(dir);
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  int32_t coins = 0;
  for (auto _ : state) {
    store->setInt("Tcoins", ++coins);
    if (!store->save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SetAndSaveOnePreference)->Unit(benchmark::kMicrosecond);

void BM_FrameEndFlushOf20Keys(benchmark::State& state) {
  engine::Log::setStderrEnabled(false);
  BenchDir dir;
  auto store = openFilled(dir);
  if (!store) {
    state.SkipWithError("cannot open the store");
    return;
  }
  std::vector<std::string> keys;
  for (int i = 0; i < 20; ++i) keys.push_back(i % 2 ? "Level" + std::to_string(i) : "CarSeconds" + std::to_string(i));
  int32_t n = 0;
  // The 20 sets are timed with the flush; next to the transaction they cost next to nothing.
  for (auto _ : state) {
    ++n;
    for (size_t i = 0; i < keys.size(); ++i) {
      if (i % 2) store->setInt(keys[i], n);
      else store->setFloat(keys[i], static_cast<float>(n) * 0.5f);
    }
    if (!store->flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_FrameEndFlushOf20Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
