#pragma once
// A level scene in a fresh engine: the real scene builder with its real physics, UI and
// vehicles, headless. Preferences start empty (in memory); set what a test needs before
// load(), the way the menu leaves them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ads/ADCensor.h"
#include "ads/ADManager.h"
#include "ads/InterstitialCache.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "level/CameraLerpSR.h"
#include "level/LevelManager.h"
#include "level/ParkingDestination.h"
#include "level/SoundController.h"
#include "platform/audio/audio_listener.h"
#include "platform/core/world_create.h"
#include "platform/engine.h"
#include "platform/host/host_bridge.h"
#include "platform/host/scripted_host.h"
#include "platform/input/input_system.h"
#include "platform/prefs/player_prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_tween.h"
#include "platform/vehicle/held_drive_input.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/web/web_client.h"
#include "scenes/level_scenes.h"
#include "state/PrefKeys.h"
#include "scenes/game_statics.h"
#include "support/engine_fixture.h"

namespace level_test {

using namespace engine;

inline constexpr float kDt = 0.02f;

inline void resetGameStatics() { ::resetGameStatics(); }

class LevelTest : public testing_support::EngineTest {
 protected:
  LevelTest() {
    resetGameStatics();
    prepare(*eng);
  }
  // The level scenes, a stand-in menu scene 0 to go home to, the scripted host and no network.
  static void prepare(Engine& e) {
    registerLevelScenes(e);
    world::scenes().registerScene(0, "Menu", [](Engine& en) { world::createObject(en, "MenuStandIn"); });
    world::system<HostBridge>().setMode("scripted");
    world::system<WebClient>().setMode(WebMode::Offline);
  }
  void freshEngine() {
    eng.reset();
    resetGameStatics();
    eng.renew();
    prepare(*eng);
  }
  // Host method names called since the last look.
  std::vector<std::string> hostCalls() {
    std::vector<std::string> out;
    for (auto& c : world::system<HostBridge>().scripted()->takeCalls()) out.push_back(c.method);
    return out;
  }
  ~LevelTest() override { resetGameStatics(); }

  // Career (1), time challenge (2) or free driving (3) on a level, with a vehicle.
  void choose(int mode, int level, int car = 0) {
    PlayerPrefs::SetInt(PrefKeys::Mode, mode);
    PlayerPrefs::SetInt(mode == 2 ? PrefKeys::LevelIDTIME : PrefKeys::LevelID, level);
    PlayerPrefs::SetInt(PrefKeys::CarID, car);
  }
  // Loads the scene now and runs its first frame.
  void load(int buildIndex = 1) {
    world::scenes().loadSceneNow(buildIndex);
    eng.step(kDt);
  }
  void frames(int n, float dt = kDt) {
    for (int i = 0; i < n; ++i) eng.step(dt);
  }
  // Scaled seconds at time scale 1.
  void seconds(float s) { frames(static_cast<int>(s / kDt + 0.5f)); }
  // Steps until `done` or the limit; returns whether it held.
  bool until(const std::function<bool()>& done, float limitSeconds) {
    for (float t = 0; t < limitSeconds; t += kDt) {
      if (done()) return true;
      eng.step(kDt);
    }
    return done();
  }

  LevelManager& lm() { return *LevelManager::StaticInstance; }
  ParkingDestination& goal() { return *world::findObjectOfType<ParkingDestination>(); }
  VehicleController& vehicle() { return *lm().PlayerSrObj; }
  GameObject& object(const std::string& path) {
    GameObject* o = findByPathIncludingInactive(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  GameObject* findByPathIncludingInactive(const std::string& path) {
    for (GameObject* o : world::allSceneObjects(true))
      if (o->path() == path) return o;
    return nullptr;
  }
  bool active(const Handle<GameObject>& o) { return o && o->activeInHierarchy(); }
  std::string text(const Handle<Text>& t) { return t ? t->text() : "<none>"; }
  // The cause written on the level-failed panel.
  std::string failReason() {
    return text(object("Canvas/FailedPanel/Card/FailReason").getComponent<Text>());
  }
  // A click through the event system, as a player's tap; fails the test when refused.
  void click(const std::string& path) {
    ClickResult r = world::system<UiSystem>().click(object(path));
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
  }
  void tapKey(const char* key) {
    world::system<InputSystem>().queueKeyTap(key);
    frames(2);
  }
  void drive(float throttle, float brake = 0, float steer = 0) {
    DriveInput in;
    in.throttle = throttle;
    in.brake = brake;
    in.steer = steer;
    world::system<HeldDriveInput>().hold(in);
  }
  void startDriving() {
    lm().startEngineButton();
    lm().SeatBeltButton();
  }
  // Teleports the vehicle (and stops it) at a ground point facing `yawDeg`.
  void putVehicle(Vec3 position, float yawDeg = 0) {
    GameObject& car = vehicle().gameObject();
    car.transform().setPosition(position);
    car.transform().setEulerAngles({0, yawDeg, 0});
  }
  int prefInt(std::string_view key) { return PlayerPrefs::GetInt(key); }
  float prefFloat(std::string_view key) { return PlayerPrefs::GetFloat(key); }
};

}  // namespace level_test
