/*
 * Shows each button only if a best run is stored for its index and the vehicle saved under CarID,
 * and starts that replay on a press.
 */
#include "menu/BestRunButtons.h"

#include "assists/BestRun.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

void BestRunButtons::reflect(engine::Reflector<BestRunButtons>& r) {
  r.field("buttons", &BestRunButtons::buttons).handler("PlayBest", &BestRunButtons::PlayBest);
}

void BestRunButtons::refresh() {
  const int vehicle = PlayerPrefs::GetInt(PrefKeys::CarID);
  for (size_t i = 0; i < buttons.size(); ++i)
    if (engine::GameObject* b = buttons[i].get()) b->setActive(PlayerPrefs::HasKey(BestRun::key(1, static_cast<int>(i), vehicle)));
}

void BestRunButtons::onEnable() { refresh(); }

void BestRunButtons::PlayBest(int level) {
  // A replay that does not start triggers a recheck, which hides buttons whose run is gone.
  if (!BestRun::startReplay(1, level, PlayerPrefs::GetInt(PrefKeys::CarID))) refresh();
}
