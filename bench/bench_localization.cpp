// The Chinese layer's periodic pass over a settled interface: 2,000 UI texts that are already
// translated, as four times a second in a running game. Target: <= 0.2 ms per pass.
//
//   BM_PassSettled        the applier's pass as it runs in the game (settled texts remembered)
//   BM_PassFirstSight     the same pass when every text is new to the applier (full Translate)
//   BM_TranslateOnly      ChineseLocalization::Translate over the 2,000 texts, no engine walk
//   BM_PassNaiveStdRegex  a naive pass that builds its std::regex patterns on every call (the
//                         baseline for the ratio; std::regex appears nowhere else in the game)
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "localization/ChineseLocalization.h"
#include "localization/ChineseLocalizer.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/text/font_lookup.h"
#include "platform/ui/text.h"

struct ChineseLocalizerProbe {
  static void pass(ChineseLocalizer& c) { c.ApplyLocalization(); }
  static void forget(ChineseLocalizer& c) { c.stableBySlot_.clear(); }
};

namespace {

constexpr int kTexts = 2000;

// Already-Chinese texts of the kinds a settled interface shows: table values and formatter
// outputs, under a few panels, a quarter of them inactive.
class SettledUi {
 public:
  SettledUi() {
    engine::Log::setStderrEnabled(false);
    engine::FontLookup::setCurrent(std::make_shared<engine::FakeFontLookup>());
    engine_ = std::make_unique<engine::Engine>();
    engine::Engine& e = *engine_;
    std::vector<std::string> texts;
    for (const auto& [en, cn] : ChineseLocalization::ExactTranslations()) texts.push_back(cn);
    for (int i = 0; i < 30; ++i) {
      texts.push_back(ChineseLocalization::FormatStage(i + 1));
      texts.push_back(ChineseLocalization::FormatDistance(i * 37));
      texts.push_back(ChineseLocalization::FormatCollision(3 - i % 4));
      texts.push_back(ChineseLocalization::FormatGear(i % 6));
    }
    texts.push_back(ChineseLocalization::FormatVersion("1.0.2"));
    e.scenes().registerScene(0, "Menu", [texts](engine::Engine& eng) {
      for (int p = 0; p < 40; ++p) {
        auto& panel = eng.createObject("Panel" + std::to_string(p));
        for (int i = 0; i < kTexts / 40; ++i) {
          auto& label = eng.createObject("Label", &panel).addComponent<engine::Text>();
          label.setText(texts[static_cast<size_t>(p * 50 + i) % texts.size()]);
        }
        if (p % 4 == 3) panel.setActive(false);
      }
    });
    installChineseLocalization(e);
    e.start(0);
    e.step(0.02f);
    applier_ = ChineseLocalizer::Instance();
  }
  ~SettledUi() { engine::FontLookup::setCurrent(nullptr); }
  engine::Engine& engine() { return *engine_; }
  ChineseLocalizer& applier() { return *applier_; }

 private:
  std::unique_ptr<engine::Engine> engine_;
  ChineseLocalizer* applier_ = nullptr;
};

SettledUi& ui() {
  static SettledUi u;
  return u;
}

void BM_PassSettled(benchmark::State& state) {
  ChineseLocalizer& a = ui().applier();
  const uint64_t assigned = a.assignCount();
  for (auto _ : state) ChineseLocalizerProbe::pass(a);
  if (a.assignCount() != assigned) state.SkipWithError("a settled pass assigned texts");
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_PassSettled)->Unit(benchmark::kMicrosecond);

void BM_PassFirstSight(benchmark::State& state) {
  ChineseLocalizer& a = ui().applier();
  for (auto _ : state) {
    ChineseLocalizerProbe::forget(a);
    ChineseLocalizerProbe::pass(a);
  }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_PassFirstSight)->Unit(benchmark::kMicrosecond);

void BM_TranslateOnly(benchmark::State& state) {
  std::vector<std::string> texts;
  for (engine::Text* t : ui().engine().findObjectsOfType<engine::Text>(true)) texts.push_back(t->text());
  for (auto _ : state)
    for (const std::string& s : texts) benchmark::DoNotOptimize(ChineseLocalization::Translate(s));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_TranslateOnly)->Unit(benchmark::kMicrosecond);

// ---- the naive baseline ------------------------------------------------------------------

std::string naiveTranslate(const std::string& source) {
  if (source.empty()) return source;
  const auto& exact = ChineseLocalization::ExactTranslations();
  if (const std::string* hit = exact.find(source)) return *hit;
  static const std::pair<const char*, std::pair<const char*, const char*>> patterns[] = {
      {R"(^STAGE\s*[:\-]\s*(\d+)$)", {"关卡 - ", ""}},
      {R"(^Collision\s*:\s*(-?\d+)$)", {"碰撞：", ""}},
      {R"(^(\d+)\s*M$)", {"", " 米"}},
      {R"(^(\d+)\s*Gear$)", {"", " 挡"}},
      {R"(^(.+?)\s+Version$)", {"版本 ", ""}},
      {R"(^([0-9,]+)\s*INR$)", {"", " 印度卢比"}},
      {R"(^Best\s+Time\s*:\s*(.+)$)", {"最佳时间：", ""}},
      {R"(^CurrentTime\s*:\s*(.+)$)", {"当前时间：", ""}},
  };
  for (const auto& [pattern, affixes] : patterns) {
    const std::regex re(pattern, std::regex::ECMAScript | std::regex::icase);  // built on every call
    std::smatch m;
    if (std::regex_search(source, m, re)) return affixes.first + m[1].str() + affixes.second;
  }
  return source;
}

void BM_PassNaiveStdRegex(benchmark::State& state) {
  engine::Engine& e = ui().engine();
  for (auto _ : state)
    for (engine::Text* t : e.findObjectsOfType<engine::Text>(true)) {
      std::string translated = naiveTranslate(t->text());
      if (translated != t->text()) t->setText(std::move(translated));
    }
  state.SetItemsProcessed(state.iterations() * kTexts);
}
BENCHMARK(BM_PassNaiveStdRegex)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
