#pragma once
// Rewrites every UI text of the loaded scenes into Chinese through ChineseLocalization::
// Translate: once when it is created, on its first frame, after every scene load, and every
// 0.25 s of real time (so also while the game is paused or its time scale is 0).
//
// One applier lives for the whole run: the start-up hook (installChineseLocalization) creates
// it before the first scene, on an object kept across scene loads; a second one that a scene
// brings along destroys its own object.
//
// A pass assigns a text only when its translation differs, so a stable interface is never
// rebuilt. Texts that are already known to translate to themselves are remembered per
// component (by the exact string), so a steady pass costs a string comparison per text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/text/font_lookup.h"

namespace engine {
class Text;
}

class ChineseLocalizer : public engine::Behaviour {
  SPOTON_COMPONENT(ChineseLocalizer, engine::Behaviour)

 public:
  static constexpr double kRefreshSeconds = 0.25;  // real time between periodic passes

  // The start-up hook: creates the applier unless one exists (uses the current engine).
  static void Bootstrap();
  // The live applier, or null.
  static ChineseLocalizer* Instance() { return instance.get(); }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onStart() override;
  void onLateUpdate() override;

  const std::optional<engine::FontFile>& chineseFont() const { return chineseFont_; }
  double nextRefreshTime() const { return nextRefreshTime_; }
  uint64_t passCount() const { return passCount_; }
  uint64_t assignCount() const { return assignCount_; }

 private:
  friend struct ChineseLocalizerProbe;  // tests and the benchmark run a pass directly

  void OnSceneLoaded(int buildIndex, const std::string& sceneName);
  void ApplyLocalization();
  void Localize(engine::Text& text);

  static engine::Handle<ChineseLocalizer> instance;

  std::optional<engine::FontFile> chineseFont_;
  double nextRefreshTime_ = 0;  // seconds of unscaled time
  int loadedListener_ = 0;
  uint64_t passCount_ = 0;
  uint64_t assignCount_ = 0;

  // Per engine slot: the component last seen there and the text it held that translates to
  // itself. A different serial means the slot now holds another object.
  struct Stable {
    uint64_t serial = 0;
    std::string text;
  };
  std::vector<Stable> stableBySlot_;
  std::vector<engine::GameObject*> walk_;  // reused between passes
};

// Registers the start-up hook that creates the applier before the first scene. Call once,
// before Engine::start.
void installChineseLocalization(engine::Engine& engine);
