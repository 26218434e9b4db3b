/*
 * Sets up a driving scene and runs it until another scene is loaded. onCreate picks the level's
 * objects, the vehicle and the steering from the saved preferences; onStart then puts the vehicle
 * on its start point and fills the HUD. Driving begins with startEngineButton, which hands over
 * the controls and lifts the listener's pause. The pause menu and the exits work on the same
 * global time scale, so each exit sets it back to 1 before it loads a scene. Runs are added to the
 * player's totals through accountRun on the way out.
 */
#include "level/LevelManager.h"

#include <cmath>
#include <optional>

#include "ads/ADManager.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "level/ChaseFraming.h"
#include "level/CustomLevelRun.h"
#include "level/EnergyBarSR.h"
#include "level/LeaderBdManger.h"
#include "level/ReverseGearSR.h"
#include "level/SoundController.h"
#include "localization/ChineseLocalization.h"
#include "platform/app/random.h"
#include "platform/audio/audio_listener.h"
#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_tween.h"
#include "platform/vehicle/chase_camera.h"
#include "platform/vehicle/steering_method.h"
#include "platform/vehicle/vehicle_controller.h"
#include "state/GameState.h"
#include "state/PrefKeys.h"

// Statics outlive a scene load. The exits set the isFromLevelCompt flags, which hold until the
// next onStart clears them; counter is not cleared on a start, so it counts retries across scenes.
engine::Handle<LevelManager> LevelManager::StaticInstance;
int LevelManager::counter = 0;
bool LevelManager::isFromLevelComptHome = false;
bool LevelManager::isFromLevelComptNext = false;
bool LevelManager::isFromLevelComptRetry = false;

using engine::AudioListener;
using engine::Time;

void LevelManager::reflect(engine::Reflector<LevelManager>& r) {
  r.field("PlayerPos", &LevelManager::PlayerPos)
      .field("EndPos", &LevelManager::EndPos)
      .field("AllLevels", &LevelManager::AllLevels)
      .field("AllCars", &LevelManager::AllCars)
      .field("playerCar", &LevelManager::playerCar)
      .field("levcomptObj", &LevelManager::levcomptObj)
      .field("pauseMenuObj", &LevelManager::pauseMenuObj)
      .field("levFailedObj", &LevelManager::levFailedObj)
      .field("isPauseMenu", &LevelManager::isPauseMenu)
      .field("isLevelComplete", &LevelManager::isLevelComplete)
      .field("isLevelFailed", &LevelManager::isLevelFailed)
      .field("PlayerSrObj", &LevelManager::PlayerSrObj)
      .field("soundMenuObj", &LevelManager::soundMenuObj)
      .field("pauseAnim", &LevelManager::pauseAnim)
      .field("soundAnim", &LevelManager::soundAnim)
      .field("LevelNoText", &LevelManager::LevelNoText)
      .field("track1", &LevelManager::track1)
      .field("track2", &LevelManager::track2)
      .field("obstacles", &LevelManager::obstacles)
      .field("Controller", &LevelManager::Controller)
      .field("DistanceTxt", &LevelManager::DistanceTxt)
      .field("GearTxt", &LevelManager::GearTxt)
      .field("isReadytoGo", &LevelManager::isReadytoGo)
      .field("isSeatBeltON", &LevelManager::isSeatBeltON)
      .field("SeatBeltAnim", &LevelManager::SeatBeltAnim)
      .field("startEngineAnim", &LevelManager::startEngineAnim)
      .field("startEnBtnImg", &LevelManager::startEnBtnImg)
      .field("startEnBtnSprite", &LevelManager::startEnBtnSprite)
      .field("FreemodeStand", &LevelManager::FreemodeStand)
      .field("loadingObj", &LevelManager::loadingObj)
      .field("healthObj", &LevelManager::healthObj)
      .field("help1", &LevelManager::help1)
      .field("help2", &LevelManager::help2)
      .field("startTime", &LevelManager::startTime)
      .field("finishedObj", &LevelManager::finishedObj)
      .field("energytext", &LevelManager::energytext)
      .staticField("StaticInstance", &LevelManager::StaticInstance)
      .staticField("counter", &LevelManager::counter)
      .staticField("isFromLevelComptHome", &LevelManager::isFromLevelComptHome)
      .staticField("isFromLevelComptNext", &LevelManager::isFromLevelComptNext)
      .staticField("isFromLevelComptRetry", &LevelManager::isFromLevelComptRetry)
      .handler("NextLev", &LevelManager::NextLev)
      .handler("RetryLev", &LevelManager::RetryLev)
      .handler("PauseRetryLev", &LevelManager::PauseRetryLev)
      .handler("BacktoHome", &LevelManager::BacktoHome)
      .handler("CompletettoHome", &LevelManager::CompletettoHome)
      .handler("PauseTotoHome", &LevelManager::PauseTotoHome)
      .handler("ResumeMenu", &LevelManager::ResumeMenu)
      .handler("PauseMenu1", &LevelManager::PauseMenu1)
      .handler("OptionMenu", &LevelManager::OptionMenu)
      .handler("ControllMenu", &LevelManager::ControllMenu)
      .handler("gameSoundToOFF", &LevelManager::gameSoundToOFF)
      .handler("gameSoundToON", &LevelManager::gameSoundToON)
      .handler("vehicleSoundToOFF", &LevelManager::vehicleSoundToOFF)
      .handler("vehicleSoundToON", &LevelManager::vehicleSoundToON)
      .handler("startEngineButton", &LevelManager::startEngineButton)
      .handler("SeatBeltButton", &LevelManager::SeatBeltButton)
      .handler("ControllAnimMenu", &LevelManager::ControllAnimMenu)
      .handler("ShowDisGear", &LevelManager::ShowDisGear);
}

// ---- small helpers ------------------------------------------------------------------------

void LevelManager::setActive(const ObjectRef& o, bool on) {
  if (engine::GameObject* g = o.get()) g->setActive(on);
}

void LevelManager::dock(engine::GameObject& button, engine::Vec2 topLeft) {
  auto* rt = button.getComponent<engine::RectTransform>();
  if (!rt || rt->sizeDelta().x <= 0) return;
  // Scaled as a whole, so its picture keeps its proportions; the caption is too small to read
  // there and goes (the icon says the rest).
  rt->place({0, 0}, topLeft, rt->sizeDelta(), {0, 0});
  // One factor from the width for both axes: a button 200 wide docked at 100 gets 0.5, and its
  // height halves with it.
  const float scale = dockedSizePx / rt->sizeDelta().x;
  button.transform().setLocalScale({scale, scale, 1});
  if (engine::GameObject* caption = button.findChild("Text")) caption->setActive(false);
}

bool LevelManager::isActive(const ObjectRef& o) {
  engine::GameObject* g = o.get();
  return g && g->activeInHierarchy();
}

void LevelManager::hideBanner() {
  if (adMobManager* ads = adMobManager::myAdmobInstance.get()) ads->hideBannerView2();
}

void LevelManager::showInterstitial() {
  if (chart_Ads* ads = chart_Ads::chart_AdsInstance.get()) ads->ShowAds();
}

void LevelManager::applySteering() {
  if (engine::VehicleController* v = PlayerSrObj.get()) engine::applySteeringMethod(*v, PlayerPrefs::GetInt(PrefKeys::Controll));
}

// Adds this run to the player's totals, with the time counted from the end of onCreate. A vehicle
// that a crash zone has removed leaves the distance at 0, but the time still counts.
void LevelManager::accountRun() {
  engine::VehicleController* v = PlayerSrObj.get();
  GameState::AccountRun(v ? v->distanceTravelled() : 0.0f, static_cast<float>(Time::time() - startTime));
}

// Scenes go in sets that start at 1, 3 and 5; this gives the first of the set the scene is in, so
// 2 gives 1 and 4 gives 3. Anything above 4 gives 5.
int LevelManager::NextSceneFor(int sceneIndex) {
  if (sceneIndex <= 2) return 1;
  if (sceneIndex <= 4) return 3;
  return 5;
}

// The same set starts, found from the zero-based level index: 9 gives 1, 10 gives 3, 20 and above
// give 5.
int LevelManager::SceneForLevel(int levelIndex) {
  if (levelIndex <= 9) return 1;
  if (levelIndex <= 19) return 3;
  return 5;
}

// ---- life-cycle ---------------------------------------------------------------------------

void LevelManager::onCreate() {
  if (!StaticInstance) StaticInstance = this;

  // The vehicle camera asks for its target and start point when it first runs without one.
  ChaseCamera::setStartProvider([]() -> std::optional<ChaseCamera::StartPoint> {
    // Looked up on each call and not captured, so the camera does not hold on to the manager of a
    // level that is gone. An empty result means there is no vehicle or start point to offer.
    LevelManager* lm = StaticInstance.get();
    if (!lm || lm->AllCars.empty() || lm->PlayerPos.empty()) return std::nullopt;
    int car = GameState::ReadIndex(PrefKeys::CarID, static_cast<int>(lm->AllCars.size()));
    int level = GameState::ReadIndex(PrefKeys::LevelID, static_cast<int>(lm->PlayerPos.size()));
    engine::GameObject* start = lm->PlayerPos[level].get();
    if (!lm->AllCars[car] || !start) return std::nullopt;
    return ChaseCamera::StartPoint{lm->AllCars[car], start->transform().position()};
  });

  if (adMobManager* ads = adMobManager::myAdmobInstance.get()) {
    ads->LoadBanner2();
    ads->showBannerView2();
  }

  const PlayMode mode = GameState::Mode();
  const bool playsLevel = mode == PlayMode::Career || mode == PlayMode::TimeChallenge;
  const int L = GameState::LevelIndex(mode);

  if (playsLevel) {
    // The second half of each ten levels uses the other layout: L = 4 gets track1, L = 5 track2
    // with the obstacles, L = 10 track1 again. From 25 on it stays with track2.
    const bool secondLayout = (L >= 5 && L <= 9) || (L >= 15 && L <= 19) || L >= 25;
    setActive(track1, !secondLayout);
    setActive(track2, secondLayout);
    setActive(obstacles, secondLayout);
  }
  if (mode == PlayMode::FreeDriving) setActive(healthObj, false);

  // Levels and end points go off first, whatever the scene had switched on, so that just the
  // chosen one is left. In free driving they stay off.
  for (size_t i = 0; i < AllLevels.size(); ++i) {
    setActive(AllLevels[i], false);
    if (i < EndPos.size()) setActive(EndPos[i], false);
  }
  if (playsLevel) {
    if (static_cast<size_t>(L) < AllLevels.size()) setActive(AllLevels[L], true);
    if (static_cast<size_t>(L) < EndPos.size()) setActive(EndPos[L], true);
  }

  setActive(help1, PlayerPrefs::GetInt(PrefKeys::LevelID) <= 2 && PlayerPrefs::GetInt(PrefKeys::LevelIDTIME) <= 2);
  setActive(help2, false);

  if (!AllCars.empty()) {
    engine::GameObject* car = AllCars[GameState::VehicleIndex(static_cast<int>(AllCars.size()))].get();
    // Switched on before the look-ups below and in onStart, which take the vehicle controller they
    // find in the scene.
    if (car) car->setActive(true);
    // The chase camera frames the chosen vehicle by its size.
    if (auto* v = car ? car->getComponent<engine::VehicleController>() : nullptr)
      if (auto* chase = engine::world::findObjectOfType<engine::ChaseCamera>(true))
        ChaseFraming::ForBody(v->vehicleSpec().bodySizeM).applyTo(*chase);
  }

  ReverseGearSR::isReverseGear = false;

  // The level starts silent: the listener stays paused until the engine is started.
  AudioListener::setVolume(PlayerPrefs::GetFloat(PrefKeys::SoundVol));
  AudioListener::setPause(false);
  AudioListener::setPause(true);

  // A stored 0 becomes 1, because ControllMenu swaps just 1 and 2 and would leave a 0 as it is.
  if (PlayerPrefs::GetInt(PrefKeys::Controll) == 0) PlayerPrefs::SetInt(PrefKeys::Controll, 1);
  if (auto* v = engine::world::findObjectOfType<engine::VehicleController>())
    engine::applySteeringMethod(*v, PlayerPrefs::GetInt(PrefKeys::Controll));

  startTime = static_cast<float>(Time::time());
}

void LevelManager::onStart() {
  // The later methods reach the vehicle through PlayerSrObj and do without it when it is empty, so
  // it has to be set before the first update.
  if (auto* v = engine::world::findObjectOfType<engine::VehicleController>()) {
    PlayerSrObj = v;
    playerCar = &v->gameObject();
  }

  isFromLevelComptHome = false;
  isFromLevelComptNext = false;
  isFromLevelComptRetry = false;

  const PlayMode mode = GameState::Mode();
  const bool playsLevel = mode == PlayMode::Career || mode == PlayMode::TimeChallenge;
  const int L = GameState::LevelIndex(mode);
  if (playsLevel) {
    engine::GameObject* car = playerCar.get();
    engine::GameObject* start = static_cast<size_t>(L) < PlayerPos.size() ? PlayerPos[L].get() : nullptr;
    if (car && start) {
      car->transform().setPosition(start->transform().position());
      car->transform().setRotation(engine::math::fromEuler(start->transform().eulerAngles()));
    }
    setActive(FreemodeStand, false);
    if (mode == PlayMode::TimeChallenge) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_daring);
    // The energy bar starts full, so the career label is worked out for a fill of 1; in a time
    // challenge the same text names the fuel.
    if (engine::Text* t = energytext.get())
      t->setText(mode == PlayMode::Career ? EnergyBarSR::EnergyLabel(1.0f, PlayerPrefs::GetInt(PrefKeys::CarID))
                                          : ChineseLocalization::Translate("FUEL"));

    if (engine::GameObject* finished = finishedObj.get(); finished && static_cast<size_t>(L) < finished->children().size())
      finished->children()[L]->setActive(true);
    // A level from outside the career plays in level 0's place but is not level 1.
    const std::string custom = CustomLevelRun::stageTitle();
    if (engine::Text* t = LevelNoText.get()) t->setText(custom.empty() ? ChineseLocalization::FormatStage(L + 1) : custom);
  }

  const int travelled = PlayerPrefs::GetInt(PrefKeys::TravelledDistance);
  const float spent = PlayerPrefs::GetFloat(PrefKeys::TimeSpend);
  // Separate checks and no else: a total of 12000 reports the first two distance achievements, not
  // just the highest.
  if (travelled >= 1000) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_smooth_rider);
  if (travelled >= 10000) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_keen_rider);
  if (travelled >= 100000) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_champion);
  if (spent >= 7200) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_bus_love);
  if (spent >= 18000) LeaderBdManger::ReportUnlocked(LeaderBdManger::achievement_bus_manic);
}

void LevelManager::onUpdate() {
  // One press closes one layer: the sound panel is tested first, as the pause menu may be active
  // with it. With a result panel open the key opens no pause menu.
  if (engine::Input::getKeyUp(engine::Input::kBackKey)) {
    if (isActive(soundMenuObj)) OptionMenu();
    else if (isActive(pauseMenuObj)) ResumeMenu();
    else if (!isActive(levcomptObj) && !isActive(levFailedObj)) PauseMenu1();
  }
  // The player turned away (another window, another tab, the phone's home screen): the level
  // waits on its pause panel for them to come back. Quietly: the click is for a pressed button.
  if (engine::Input::focusLost() && !isActive(pauseMenuObj) && !isActive(levcomptObj) && !isActive(levFailedObj))
    pause(false);
  ShowDisGear();
  if (PlayerPrefs::GetInt(PrefKeys::Ads) > 1) PlayerPrefs::SetInt(PrefKeys::Ads, 0);
  if (isActive(levcomptObj) || isActive(levFailedObj)) setActive(help2, false);
}

void LevelManager::ShowDisGear() {
  // The vehicle is gone after a crash zone removed it; the readouts then keep their last text.
  engine::VehicleController* v = PlayerSrObj.get();
  if (!v) return;
  // The distance is cut to whole units, 99.9 to 99, while the speed is rounded and loses its sign:
  // -7.6 in reverse shows as 8.
  if (engine::Text* t = DistanceTxt.get()) t->setText(ChineseLocalization::FormatDistance(static_cast<int>(v->distanceTravelled())));
  if (engine::Text* t = GearTxt.get()) t->setText(ChineseLocalization::FormatGear(v->currentGear()));
  if (engine::Text* t = SpeedTxt.get()) t->setText(ChineseLocalization::FormatSpeed(static_cast<int>(std::lround(std::abs(v->speedKmh())))));
}

// ---- engine and seat belt -----------------------------------------------------------------

void LevelManager::startEngineButton() {
  isReadytoGo = true;
  if (engine::VehicleController* v = PlayerSrObj.get()) {
    v->canControl = true;
    v->pedalsReady = true;  // the on-screen pedals answer once the engine runs
  }
  if (engine::Image* img = startEnBtnImg.get()) img->setSprite(startEnBtnSprite);
  if (engine::UiTween* anim = startEngineAnim.get()) {
    // The animation ends before dock() places and scales the button, so it cannot go on moving it
    // afterwards.
    anim->kill();
    dock(anim->gameObject(), startEngineDock);
  }
  SoundController::Play(&SoundController::playBackSound);
  Time::setTimeScale(1);
  AudioListener::setPause(false);
  SoundController::Play(&SoundController::PlayStartEngineSound);
  setActive(help1, false);
  const PlayMode mode = GameState::Mode();
  if ((mode == PlayMode::Career && PlayerPrefs::GetInt(PrefKeys::LevelID) < 3) ||
      (mode == PlayMode::TimeChallenge && PlayerPrefs::GetInt(PrefKeys::LevelIDTIME) <= 2))
    setActive(help2, true);
}

// The belt is no condition for driving, since startEngineButton gives the controls without asking
// for it. In this class isSeatBeltON decides whether help2 comes back after a pause.
void LevelManager::SeatBeltButton() {
  isSeatBeltON = true;
  if (engine::UiTween* anim = SeatBeltAnim.get()) {
    anim->kill();
    dock(anim->gameObject(), seatBeltDock);
  }
  SoundController::Play(&SoundController::playBackSound);
  setActive(help2, false);
}

// ---- pause menu and its sub-panel ---------------------------------------------------------

void LevelManager::PauseMenu1() { pause(true); }

// The panel, controls, steering, time scale and listener set here are set back in ResumeMenu. A
// new step needs undoing there, and also in the exits that leave from the pause menu if it is
// global like the time scale.
void LevelManager::pause(bool click) {
  setActive(pauseMenuObj, true);
  setActive(Controller, false);
  if (engine::UiTween* anim = pauseAnim.get()) anim->restart();
  if (engine::VehicleController* v = PlayerSrObj.get()) v->steeringWheelControl = false;
  if (click) SoundController::Play(&SoundController::PlayButtonClickSound);
  Time::setTimeScale(0);
  AudioListener::setPause(true);
  if (!isReadytoGo || !isSeatBeltON) {
    setActive(help1, false);
    setActive(help2, false);
  }
}

void LevelManager::ResumeMenu() {
  Time::setTimeScale(1);
  setActive(pauseMenuObj, false);
  setActive(Controller, true);
  // pause() switched steeringWheelControl off whatever the choice, and ControllMenu may have
  // changed the choice since, so it is read again from the preferences; the volume on the next
  // line likewise.
  applySteering();
  AudioListener::setVolume(PlayerPrefs::GetFloat(PrefKeys::SoundVol));
  if (engine::UiTween* anim = pauseAnim.get()) anim->playBackwards();
  AudioListener::setPause(false);
  SoundController::Play(&SoundController::PlayButtonClickSound);
  // Brings back the hint for the step still to do: help1 before the engine runs, help2 while just
  // the belt is missing, none when both are done.
  if (!isReadytoGo) {
    setActive(help1, true);
    setActive(help2, false);
  } else if (!isSeatBeltON) {
    setActive(help1, false);
    setActive(help2, true);
  }
}

void LevelManager::OptionMenu() {
  if (engine::GameObject* panel = soundMenuObj.get()) {
    // Asks for the panel's own switch, not whether it shows: a panel left on under a hidden parent
    // counts as open and is closed by the next press.
    if (panel->activeSelf()) {
      panel->setActive(false);
      if (engine::UiTween* anim = soundAnim.get()) anim->playBackwards();
    } else {
      panel->setActive(true);
      if (engine::UiTween* anim = soundAnim.get()) anim->restart();
    }
  }
  SoundController::Play(&SoundController::PlayButtonClickSound);
}

// Swaps the stored steering choice between 1 and 2. The vehicle does not notice until
// ControllAnimMenu or applySteering reads the value, so the order of the two handlers matters.
void LevelManager::ControllMenu() {
  int controll = PlayerPrefs::GetInt(PrefKeys::Controll);
  if (controll == 1) PlayerPrefs::SetInt(PrefKeys::Controll, 2);
  else if (controll == 2) PlayerPrefs::SetInt(PrefKeys::Controll, 1);
  SoundController::Play(&SoundController::PlayButtonClickSound);
}

void LevelManager::ControllAnimMenu() {
  engine::VehicleController* v = PlayerSrObj.get();
  if (!v) return;
  int controll = PlayerPrefs::GetInt(PrefKeys::Controll);
  if (controll == 1) v->steeringWheelControl = true;
  else if (controll == 2) v->steeringWheelControl = false;
}

// The four sound buttons write their switch, let the vehicle re-read it, and click.
void LevelManager::setSoundSwitch(std::string_view key, int value) {
  // Stored first, because both switches are then read back from the preferences and the vehicle
  // gets them together.
  PlayerPrefs::SetInt(key, value);
  if (engine::VehicleController* v = PlayerSrObj.get())
    v->setSoundSwitches(PlayerPrefs::GetInt(PrefKeys::GMusic) == 1, PlayerPrefs::GetInt(PrefKeys::VSound) == 1);
  SoundController::Play(&SoundController::PlayButtonClickSound);
}

// The OFF handlers store 1 and the ON handlers 0, and setSoundSwitch hands a stored 1 to the
// vehicle as true. Keep that sense when adding a reader of these keys.
void LevelManager::gameSoundToOFF() { setSoundSwitch(PrefKeys::GMusic, 1); }

void LevelManager::gameSoundToON() { setSoundSwitch(PrefKeys::GMusic, 0); }

void LevelManager::vehicleSoundToOFF() { setSoundSwitch(PrefKeys::VSound, 1); }

void LevelManager::vehicleSoundToON() { setSoundSwitch(PrefKeys::VSound, 0); }

// ---- exits --------------------------------------------------------------------------------

void LevelManager::NextLev() {
  hideBanner();
  // Before the load, so that onCreate in the next scene finds the new level index.
  GameState::AdvanceLevel(GameState::Mode());
  accountRun();
  Time::setTimeScale(1);
  if (engine::GameObject* panel = levcomptObj.get()) {
    if (panel->activeInHierarchy()) isFromLevelComptNext = true;
    panel->setActive(false);
  }
  setActive(loadingObj, true);
  SoundController::Play(&SoundController::playBackSound);
  auto& scenes = engine::world::scenes();
  scenes.loadSceneAsync(NextSceneFor(scenes.activeBuildIndex()));
}

void LevelManager::RetryLev() {
  hideBanner();
  Time::setTimeScale(1);
  showInterstitial();
  // Asked before the panel is hidden below. Retries without the completion panel are counted
  // instead: the first makes counter 1, the second makes it 2, writes 2 to Ads and starts again at
  // 0.
  if (isActive(levcomptObj)) {
    isFromLevelComptRetry = true;
  } else if (++counter >= 2) {
    PlayerPrefs::SetInt(PrefKeys::Ads, 2);
    counter = 0;
  }
  setActive(levcomptObj, false);
  setActive(loadingObj, true);
  SoundController::Play(&SoundController::playBackSound);
  accountRun();
  AudioListener::setPause(false);

  auto& scenes = engine::world::scenes();
  const int current = scenes.activeBuildIndex();
  int first = NextSceneFor(current);
  // A retry may land in another scene than the one being left: the draw starts from the first
  // scene of the current set, so from scene 4 it starts at 3.
  int chosen = engine::Random::range(first, first + 2);
  if (current <= 2) engine::Log::info("Scene : " + std::to_string(chosen));
  scenes.loadSceneAsync(chosen);
}

// Reloads the very scene being played, by name, where RetryLev draws one. It leaves counter and
// the flags alone, so retries from here do not count towards the value RetryLev writes to Ads.
void LevelManager::PauseRetryLev() {
  hideBanner();
  showInterstitial();
  Time::setTimeScale(1);
  setActive(levcomptObj, false);
  setActive(loadingObj, true);
  SoundController::Play(&SoundController::playBackSound);
  accountRun();
  AudioListener::setPause(false);
  auto& scenes = engine::world::scenes();
  scenes.loadSceneAsync(scenes.activeName());
}

void LevelManager::BacktoHome() {
  Time::setTimeScale(1);
  hideBanner();
  isFromLevelComptHome = true;
  showInterstitial();
  ADManager::ShowAD(ADName::BackToMainAD, {}, {}, false);
  SoundController::Play(&SoundController::playBackSound);
  setActive(loadingObj, true);
  // The run counts when a result panel is open; leaving in the middle of a level adds nothing to
  // the totals.
  if (isActive(levcomptObj)) accountRun();
  if (isActive(levFailedObj)) accountRun();
  engine::world::scenes().loadScene(0);
}

void LevelManager::CompletettoHome() {
  Time::setTimeScale(1);
  hideBanner();
  SoundController::Play(&SoundController::playBackSound);
  setActive(loadingObj, true);
  if (isActive(levcomptObj)) accountRun();
  if (isActive(levFailedObj)) accountRun();
  engine::world::scenes().loadScene(0);
}

// The interstitial shows here, but not BackToMainAD, and isFromLevelComptHome stays as it is. With
// just the pause menu open neither panel check below holds, so an abandoned run is not accounted.
void LevelManager::PauseTotoHome() {
  hideBanner();
  Time::setTimeScale(1);
  showInterstitial();
  SoundController::Play(&SoundController::playBackSound);
  setActive(loadingObj, true);
  if (isActive(levcomptObj)) accountRun();
  if (isActive(levFailedObj)) accountRun();
  engine::world::scenes().loadScene(0);
}
