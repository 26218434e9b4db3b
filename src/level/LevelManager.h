#pragma once
// LevelManager: runs one level scene. From the saved mode, level index and vehicle index it
// enables the level's objects and the chosen vehicle, places the vehicle on the level's start
// point and applies the saved volume and steering method. During play it gates driving behind
// the start-engine button, tracks the seat belt, runs the pause menu and its sound/steering
// sub-panel, shows the distance and gear readouts and answers the back key. It owns every way
// out of a level (next, retry, retry from pause, three home buttons); on the way out it adds the
// run to the lifetime statistics, asks for adverts and loads the next scene.
//
// Every level scene holds exactly one; the others reach it through StaticInstance.
//
// Level states (the flags and panels are the only record of them):
//   waiting for engine  scene load; listener paused            -> startEngineButton
//   driving             time scale 1, listener running          -> pause, completion, failure, exit
//   paused              PauseMenu1 (or the game losing focus): time scale 0, listener paused
//                                                                -> ResumeMenu, PauseRetryLev, PauseTotoHome
//   completed / failed  the parking goal and the damage parts   -> NextLev, RetryLev, home, continue
//
// Saved indices index the scene's tables; a value outside a table is read as 0 with a warning
// (GameState::ReadIndex), so a damaged save still plays level 1 with the first vehicle.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Image;
class Text;
class UiTween;
class VehicleController;
}  // namespace engine

class LevelManager : public engine::Behaviour {
  SPOTON_COMPONENT(LevelManager, engine::Behaviour)
 public:
  template <class T>
  using Ref = engine::Handle<T>;
  using ObjectRef = engine::Handle<engine::GameObject>;

  // ---- set on the scene, in declared order -------------------------------------------------
  std::vector<ObjectRef> PlayerPos;  // start point (position and Euler angles) per level index
  std::vector<ObjectRef> EndPos;     // parking end marker per level index
  std::vector<ObjectRef> AllLevels;  // the object group of each level index
  std::vector<ObjectRef> AllCars;    // the vehicle per vehicle index
  ObjectRef playerCar;               // the active vehicle, found on the first frame
  ObjectRef levcomptObj;             // level-complete panel
  ObjectRef pauseMenuObj;            // pause panel
  ObjectRef levFailedObj;            // level-failed panel
  // Block the camera-view and reverse toggles while set; nothing in the game sets them.
  bool isPauseMenu = false, isLevelComplete = false, isLevelFailed = false;
  Ref<engine::VehicleController> PlayerSrObj;  // the active vehicle's controller (first frame)
  ObjectRef soundMenuObj;                      // sound and steering sub-panel of the pause menu
  Ref<engine::UiTween> pauseAnim, soundAnim;
  Ref<engine::Text> LevelNoText;  // stage label
  ObjectRef track1, track2;       // the two road layouts
  ObjectRef obstacles;            // obstacle group used with track2
  ObjectRef Controller;           // the on-screen driving controls
  Ref<engine::Text> DistanceTxt, GearTxt, SpeedTxt;
  bool isReadytoGo = false;   // the engine has been started
  bool isSeatBeltON = false;  // the seat belt is fastened
  Ref<engine::UiTween> SeatBeltAnim, startEngineAnim;
  Ref<engine::Image> startEnBtnImg;
  std::string startEnBtnSprite;  // shown on the start-engine button once the engine runs
  // Where the start-engine and seat-belt buttons go once used, out of the way of the road, the
  // guide lines and the bay: side by side under the sensor panel, above the wheel, their top-left
  // corner on the canvas (1280x720 reference), and their size.
  engine::Vec2 startEngineDock{30, 396}, seatBeltDock{90, 396};
  float dockedSizePx = 48;
  ObjectRef FreemodeStand;       // stays only in free driving
  ObjectRef loadingObj;          // loading indicator
  ObjectRef healthObj;           // the energy display
  ObjectRef help1;               // hint: start the engine
  ObjectRef help2;               // hint: fasten the seat belt
  float startTime = 0;           // scaled game time (seconds) when the controller was created
  ObjectRef finishedObj;         // one finish marker child per level index
  Ref<engine::Text> energytext;  // label over the energy bar

  // ---- shared ------------------------------------------------------------------------------
  static engine::Handle<LevelManager> StaticInstance;
  static int counter;  // retries not made from the level-complete panel, 0..1
  static bool isFromLevelComptHome;
  static bool isFromLevelComptNext;
  static bool isFromLevelComptRetry;

  // ---- button handlers ---------------------------------------------------------------------
  void NextLev();
  void RetryLev();
  void PauseRetryLev();
  void BacktoHome();
  void CompletettoHome();
  void PauseTotoHome();
  void ResumeMenu();
  void PauseMenu1();
  void OptionMenu();
  void ControllMenu();
  void gameSoundToOFF();
  void gameSoundToON();
  void vehicleSoundToOFF();
  void vehicleSoundToON();
  void startEngineButton();
  void SeatBeltButton();
  // Called by the intro camera when its flight ends.
  void ControllAnimMenu();
  // The distance and gear readouts; every frame.
  void ShowDisGear();

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  // Build index a next-level exit loads from `sceneIndex`: 0..2 -> 1, 3..4 -> 3, 5.. -> 5.
  static int NextSceneFor(int sceneIndex);
  // The first scene of a level index's band, as LoadLev and the menu start a level: 1, 3 or 5.
  static int SceneForLevel(int levelIndex);

 private:
  // Opens the pause panel, stops time and sound; with a click sound when a button asked.
  void pause(bool click);
  void setSoundSwitch(std::string_view key, int value);
  void accountRun();
  void applySteering();
  void hideBanner();
  static void showInterstitial();
  void dock(engine::GameObject& button, engine::Vec2 topLeft);
  static void setActive(const ObjectRef& o, bool on);
  static bool isActive(const ObjectRef& o);
};

