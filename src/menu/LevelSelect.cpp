/*
 * Prepares a page of level buttons and turns a press into a stored level id and a background scene
 * load. onStart caches the mode's unlock count in `temp`, and the time-challenge checks in
 * LoadLevel and NoMOde compare against that copy, so it has to run before a press. LoadLevel hands
 * its choice to NoMOde through the preferences, not as an argument, which is how Yes and FreeGift
 * can start the stored level too. Par times are separate and are rewritten at each enable.
 */
#include "menu/LevelSelect.h"

#include "level/LevelManager.h"
#include "localization/ChineseLocalization.h"
#include "menu/LevelDemoPick.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "state/PrefKeys.h"

void LevelSelect::reflect(engine::Reflector<LevelSelect>& r) {
  r.field("Locks", &LevelSelect::Locks)
      .field("SelLevImg", &LevelSelect::SelLevImg)
      .field("unSeleImg", &LevelSelect::unSeleImg)
      .field("loadingObj", &LevelSelect::loadingObj)
      .field("freeCOin", &LevelSelect::freeCOin)
      .field("bestTime", &LevelSelect::bestTime)
      .field("parTexts", &LevelSelect::parTexts)
      .field("demoPick", &LevelSelect::demoPick)
      .field("temp", &LevelSelect::temp)
      .handler("LoadLevel", &LevelSelect::LoadLevel)
      .handler("NoMOde", &LevelSelect::NoMOde)
      .handler("Yes", &LevelSelect::Yes)
      .handler("FreeGift", &LevelSelect::FreeGift);
}

namespace {

// Image and label are each optional, but only the first child is looked at for the label.
void styleButton(engine::GameObject& button, const std::string& sprite, const engine::Color& textColor) {
  if (auto* img = button.getComponent<engine::Image>()) img->setSprite(sprite);
  if (button.children().empty()) return;
  if (auto* text = button.children().front()->getComponent<engine::Text>()) text->setColor(textColor);
}

}  // namespace

void LevelSelect::onEnable() { ShowParTimes(); }

void LevelSelect::ShowParTimes() {
  const int vehicle = PlayerPrefs::GetInt(PrefKeys::CarID);
  for (size_t i = 0; i < parTexts.size(); ++i) {
    engine::Text* t = parTexts[i].get();
    if (!t) continue;
    int seconds = 0;
    // The sign is tested before the cast because a negative id would wrap to a huge index. A
    // missing row or column leaves 0, which blanks the text below, so no time from the previous
    // vehicle stays behind.
    if (i < parSeconds.size() && vehicle >= 0 && static_cast<size_t>(vehicle) < parSeconds[i].size())
      seconds = parSeconds[i][static_cast<size_t>(vehicle)];
    t->setText(seconds > 0 ? ChineseLocalization::FormatParTime(seconds) : std::string());
  }
}

void LevelSelect::onStart() {
  ShowParTimes();
  const int mode = PlayerPrefs::GetInt(PrefKeys::Mode);
  // In other modes `temp` keeps its value, and the covers and button pictures stay as the scene
  // has them.
  if (mode != 1 && mode != 2) return;
  temp = PlayerPrefs::GetInt(mode == 1 ? PrefKeys::LevelNum : PrefKeys::LevelNumTM);
  // With `temp` at 3, covers 0, 1 and 2 go and the button at index 2 is highlighted below. The
  // bound on Locks keeps an oversized count inside the list.
  for (int i = 0; i < temp && i < static_cast<int>(Locks.size()); ++i)
    if (engine::GameObject* lock = Locks[static_cast<size_t>(i)].get()) lock->setActive(false);
  const auto& buttons = gameObject().children();
  const int count = std::min<int>(kButtons, static_cast<int>(buttons.size()));
  for (int i = 0; i < count; ++i) styleButton(*buttons[static_cast<size_t>(i)], unSeleImg, {1, 1, 1, 1});
  // An unlock count outside 1..30 (a damaged save) highlights nothing rather than a stranger.
  if (temp >= 1 && temp <= count) styleButton(*buttons[static_cast<size_t>(temp - 1)], SelLevImg, {0, 0, 0, 1});
}

void LevelSelect::LoadLevel(int id) {
  // Asked before anything is stored, so a press taken by the demonstration returns without this
  // method changing the chosen level.
  if (LevelDemoPick* pick = demoPick.get(); pick && pick->pick(id)) return;
  const int mode = PlayerPrefs::GetInt(PrefKeys::Mode);
  if (mode == 1) {
    PlayerPrefs::SetInt(PrefKeys::LevelID, id);
    NoMOde();
  } else if (mode == 2 && id < temp) {
    PlayerPrefs::SetInt(PrefKeys::LevelIDTIME, id);
    NoMOde();
  }
}

void LevelSelect::NoMOde() {
  if (engine::GameObject* loading = loadingObj.get()) loading->setActive(true);
  const int mode = PlayerPrefs::GetInt(PrefKeys::Mode);
  int n = 0;
  if (mode == 1) {
    n = PlayerPrefs::GetInt(PrefKeys::LevelID);
  } else if (mode == 2) {
    n = PlayerPrefs::GetInt(PrefKeys::LevelIDTIME);
    if (n >= temp) return;
    if (engine::GameObject* loading = loadingObj.get()) loading->setActive(true);
  } else {
    return;
  }
  engine::world::scenes().loadSceneAsync(LevelManager::SceneForLevel(n));
}
