/*
 * Turns a stored rating into the one picture to show.
 */
#include "menu/ShowLevelStar.h"

#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

void ShowLevelStar::reflect(engine::Reflector<ShowLevelStar>& r) {
  r.field("Stars", &ShowLevelStar::Stars).field("index", &ShowLevelStar::index);
}

void ShowLevelStar::onStart() {
  if (index < 0 || index > 19) return;
  const int stars = PlayerPrefs::GetInt(PrefKeys::LevelStars(index));
  if (stars < 0 || stars > 3) return;
  // The pictures run from best to worst, so the rating is reversed: 3 stars gives picture 0, and 0
  // stars gives picture 3.
  const size_t shownPicture = static_cast<size_t>(3 - stars);
  for (size_t i = 0; i < Stars.size() && i < 4; ++i)
    if (engine::GameObject* o = Stars[i].get()) o->setActive(i == shownPicture);
}
