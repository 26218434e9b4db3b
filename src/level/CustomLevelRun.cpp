#include "level/CustomLevelRun.h"

#include "level/LevelManager.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

namespace {
bool& running() {
  static bool on = false;
  return on;
}
std::string& refusal() {
  static std::string text;
  return text;
}
}  // namespace

bool CustomLevelRun::start(const LevelLayout& layout, std::string* error) {
  end();
  if (!LevelLibrary::setCustom(kSlot, layout, error)) return false;
  PlayerPrefs::BeginScratch();
  running() = true;
  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, kSlot);
  engine::Log::info("playing a level from a code: \"" + layout.title + "\" (nothing is saved)");
  engine::world::scenes().loadScene(LevelManager::SceneForLevel(kSlot));
  return true;
}

void CustomLevelRun::end() {
  if (!running()) return;
  running() = false;
  PlayerPrefs::EndScratch();
  LevelLibrary::clearCustom();
}

bool CustomLevelRun::active() { return running(); }

std::string CustomLevelRun::takeRefusal() {
  std::string t = refusal();
  refusal().clear();
  return t;
}

void CustomLevelRun::refuse(const std::string& message) { refusal() = message; }
