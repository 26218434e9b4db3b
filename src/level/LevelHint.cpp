/*
 * Fills the title and hint of the level about to be played, then hides its object once the engine
 * runs, or at once when there is no title to show.
 */
#include "level/LevelHint.h"

#include "level/LevelManager.h"
#include "platform/engine.h"
#include "platform/ui/text.h"
#include "state/GameState.h"

void LevelHint::reflect(engine::Reflector<LevelHint>& r) {
  r.field("titles", &LevelHint::titles)
      .field("hints", &LevelHint::hints)
      .field("titleText", &LevelHint::titleText)
      .field("hintText", &LevelHint::hintText);
}

void LevelHint::onStart() {
  const PlayMode mode = GameState::Mode();
  const size_t level = static_cast<size_t>(GameState::LevelIndex(mode));
  if ((mode != PlayMode::Career && mode != PlayMode::TimeChallenge) || level >= titles.size()) {
    gameObject().setActive(false);
    return;
  }
  if (engine::Text* t = titleText.get()) t->setText(titles[level]);
  // The list of hints may be shorter than the titles; the text is then emptied.
  if (engine::Text* t = hintText.get()) t->setText(level < hints.size() ? hints[level] : "");
}

void LevelHint::onUpdate() {
  LevelManager* lm = LevelManager::StaticInstance.get();
  if (lm && lm->isReadytoGo) gameObject().setActive(false);
}
