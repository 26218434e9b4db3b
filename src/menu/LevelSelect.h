#pragma once
// LevelSelect: a level page of the menu (career or time challenge). It sits on the object whose
// first 30 children are the level buttons, in level order; each button has an Image and, as its
// first child, the Text with the level number.
//
// On its first frame (the first time the page is shown) it reads the unlock count of the current
// mode ("LevelNum" for career, "LevelNumTM" for time challenge; nothing at all in other modes),
// hides the lock covers of the open levels and highlights the highest open one (SelLevImg with
// black text; the others unSeleImg with white text). The count is not read again while the menu
// lives.
//
// Each button also says the level's par time for the chosen vehicle, refreshed whenever the page
// is shown (the vehicle may have changed in between).
//
// While the page's 示范 button is armed (demoPick), a level button plays the solver's
// demonstration of that level instead.
//
// A level button writes the chosen level ("LevelID" / "LevelIDTIME") and starts loading the
// first scene of the level's band in the background: 1 for levels 0-9, 3 for 10-19, 5 for
// 20-29. Career buttons are not checked here (their lock covers catch the pointer); a
// time-challenge level at or above the open count is refused silently.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "state/GameState.h"

namespace engine {
class Text;
}
class LevelDemoPick;

class LevelSelect : public engine::Behaviour {
  SPOTON_COMPONENT(LevelSelect, engine::Behaviour)

 public:
  static constexpr int kButtons = GameState::kLevelCount;  // one button per level

  std::vector<engine::Handle<engine::GameObject>> Locks;  // lock cover of button i
  std::string SelLevImg;   // sprite of the highest open level's button
  std::string unSeleImg;   // sprite of every other button
  engine::Handle<engine::GameObject> loadingObj;
  // Present on the page, used by nothing.
  engine::Handle<engine::GameObject> freeCOin;
  std::vector<engine::Handle<engine::Text>> bestTime;
  // The par time of each level (what a careful driver takes), by vehicle index, and the small
  // text on each button that shows it for the vehicle chosen when the page is shown.
  std::vector<std::vector<int>> parSeconds;
  std::vector<engine::Handle<engine::Text>> parTexts;
  engine::Handle<LevelDemoPick> demoPick;  // the career page's 示范 button; none elsewhere

  // The level buttons (id from 0).
  void LoadLevel(int id);
  // Starts the chosen level; Yes and FreeGift do exactly the same.
  void NoMOde();
  void Yes() { NoMOde(); }
  void FreeGift() { NoMOde(); }

  void onStart() override;
  void onEnable() override;
  // Writes the chosen vehicle's par times into the buttons' texts.
  void ShowParTimes();

  int OpenLevelCount() const { return temp; }

 private:
  int temp = 0;  // open levels of the mode, read on the first frame
};
