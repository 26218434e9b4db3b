// The UI's per-frame costs on a menu-sized tree: 8 panels x 8 rows x 8 widgets (about 600
// widgets, 4 levels under the canvas), each widget an image button with a label.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/input/input_system.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace {

using namespace engine;

struct Menu {
  Engine eng;
  GameObject* target = nullptr;
  Menu() {
    Log::setStderrEnabled(false);
    GameObject& canvas = eng.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    for (int p = 0; p < 8; ++p) {
      GameObject& panel = eng.createObject("Panel" + std::to_string(p), &canvas);
      panel.addComponent<RectTransform>().stretch(20);
      panel.addComponent<Image>();
      for (int r = 0; r < 8; ++r) {
        GameObject& row = eng.createObject("Row" + std::to_string(r), &panel);
        row.addComponent<RectTransform>().setAnchors({0, r / 8.0f}, {1, (r + 1) / 8.0f});
        row.getComponent<RectTransform>()->setSizeDelta({0, 0});
        for (int w = 0; w < 8; ++w) {
          GameObject& b = eng.createObject("Button" + std::to_string(w), &row);
          b.addComponent<RectTransform>().place({(w + 0.5f) / 8, 0.5f}, {0, 0}, {100, 60});
          b.addComponent<Image>();
          b.addComponent<Button>();
          GameObject& label = eng.createObject("Label", &b);
          label.addComponent<RectTransform>().stretch();
          label.addComponent<Text>().setText("GO");
          target = &b;
        }
      }
    }
    eng.step(0.02f);
  }
};

void BM_DrawOrder(benchmark::State& state) {
  Menu m;
  for (auto _ : state) benchmark::DoNotOptimize(m.eng.system<UiSystem>().drawOrder());
}
BENCHMARK(BM_DrawOrder)->Unit(benchmark::kMicrosecond);

// One pointer press and release: two hit-tests plus the click.
void BM_PointerClick(benchmark::State& state) {
  Menu m;
  UiSystem& ui = m.eng.system<UiSystem>();
  const Vec2 c = m.target->getComponent<RectTransform>()->canvasRect().center();
  for (auto _ : state) {
    ui.pointerDown(0, c);
    ui.pointerUp(0, c);
  }
}
BENCHMARK(BM_PointerClick)->Unit(benchmark::kMicrosecond);

// A frame with no input: what the UI adds to every frame (layout and tween steps).
void BM_IdleFrame(benchmark::State& state) {
  Menu m;
  for (auto _ : state) m.eng.step(0.02f);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
