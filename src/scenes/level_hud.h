#pragma once
// The UI of a level scene: the HUD readouts, the on-screen driving controls, the start-engine
// and seat-belt buttons with their hints, the pause menu with its sound and steering
// sub-panel, the level-complete and level-failed panels and the loading indicator. The texts
// are the English keys the Chinese layer translates.
//
// buildLevelHud only makes the widgets; the level scene builder binds the buttons to the
// level's components once those exist.
#include <vector>

#include "platform/core/object.h"

namespace engine {
class Button;
class Engine;
class GameObject;
class Image;
class Text;
class UiTween;
}  // namespace engine

struct LevelHud {
  template <class T>
  using Ref = engine::Handle<T>;
  using ObjectRef = Ref<engine::GameObject>;
  using ButtonRef = Ref<engine::Button>;

  ObjectRef canvas;
  // HUD readouts.
  Ref<engine::Text> stage, clock, collisions, distance, gear, speed, energyLabel;
  ObjectRef energyDisplay;           // the energy (or fuel) display: label and bar
  ObjectRef parkRefusal;             // why a park is refused: backing and label, hidden while there is none
  Ref<engine::Text> parkRefusalText;
  Ref<engine::Image> energyBar;      // its fill: energy in career, time left in time challenge
  // On-screen controls.
  ObjectRef controls, steeringWheel, arrows;
  ObjectRef dashboard;  // the cockpit view's dash across the bottom of the screen, under the controls
  ButtonRef pauseButton, hornButton, cameraButton, reverseButton, startEngine, seatBelt;
  Ref<engine::Image> startEngineImage;
  Ref<engine::UiTween> startEngineAnim, seatBeltAnim;
  ObjectRef help1, help2;
  // Pause menu and its sub-panel.
  ObjectRef pausePanel, soundPanel;
  Ref<engine::UiTween> pauseAnim, soundAnim;
  ButtonRef resume, pauseRetry, pauseHome, soundOptions;
  ButtonRef shareCode;  // copies the level's code to the clipboard
  ButtonRef showMe;     // 示范: the solver drives the level
  ButtonRef gameSoundOff, gameSoundOn, vehicleSoundOff, vehicleSoundOn, steeringToggle, soundBack;
  std::vector<ButtonRef> paintButtons;  // named "0".."13"
  // Level complete.
  ObjectRef completePanel;
  Ref<engine::UiTween> completeAnim;
  std::vector<ObjectRef> stars;                 // three, two, one star displays; the empty row
  std::vector<Ref<engine::Text>> bonusLines;    // the four bonus lines
  Ref<engine::Text> hitsNote;
  Ref<engine::Text> gearLetter, gearCaption;    // the gear control's face                   // beside the stars: what the run's hits cost
  Ref<engine::Text> travelDistanceCaption, travelTimeCaption, damageCaption, timeBonusCaption;
  Ref<engine::Text> distanceValue, damageValue, rewardsValue, totalValue;
  ButtonRef next, completeRetry, completeHome;
  // Level failed.
  ObjectRef failedPanel;
  ButtonRef failedRetry, failedHome, rewardedContinue, rewardedSkip;
  // Loading.
  ObjectRef loading;
};

LevelHud buildLevelHud(engine::Engine& e);

// The sprite names of the start-engine button (off, running).
inline constexpr const char* kEngineOffSprite = "power";
inline constexpr const char* kEngineRunningSprite = "check";
