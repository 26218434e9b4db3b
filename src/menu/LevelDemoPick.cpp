/*
 * Holds a one-shot flag that diverts the next level press to the solver's demonstration. setArmed
 * keeps the flag and both texts in step, while pick, which LevelSelect::LoadLevel calls first,
 * reports whether the press was consumed.
 */
#include "menu/LevelDemoPick.h"

#include "assists/SolverDemo.h"
#include "platform/core/log.h"
#include "platform/ui/text.h"

void LevelDemoPick::reflect(engine::Reflector<LevelDemoPick>& r) {
  r.field("message", &LevelDemoPick::message)
      .field("buttonLabel", &LevelDemoPick::buttonLabel)
      .field("armed", &LevelDemoPick::armed)
      .handler("ToggleShowMe", &LevelDemoPick::ToggleShowMe);
}

void LevelDemoPick::setArmed(bool on) {
  armed = on;
  if (engine::Text* t = buttonLabel.get()) t->setText(on ? "取消" : "示范");
  if (engine::Text* t = message.get()) t->setText(on ? "选一个关卡看示范" : "");
}

void LevelDemoPick::ToggleShowMe() { setArmed(!armed); }

void LevelDemoPick::onDisable() {
  if (armed) setArmed(false);
}

bool LevelDemoPick::pick(int level) {
  if (!armed) return false;
  // Cleared directly, not through setArmed, so that a later onDisable finds nothing armed and
  // leaves the loading message standing.
  armed = false;
  if (!SolverDemo::startLevel(level)) {
    engine::Log::warning("no demonstration for level index " + std::to_string(level));
    // Restores both texts; the press still counts as consumed, so the level is not played instead.
    setArmed(false);
    return true;
  }
  if (engine::Text* t = message.get()) t->setText("正在载入示范：第 " + std::to_string(level + 1) + " 关");
  return true;
}
