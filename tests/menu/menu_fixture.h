#pragma once
// A fresh engine per test with the game's shared state as at program start, the scripted host
// answering, canned web answers and the device clock at a known moment in China time.
//
// MenuTest builds nothing; MenuSceneTest registers the whole game and starts the menu scene, as
// the program does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ADCensor.h"
#include "ads/ADManager.h"
#include "ads/InterstitialCache.h"
#include "ads/MyDebugger.h"
#include "ads/NativeTimer.h"
#include "ads/adMobManager.h"
#include "ads/chart_Ads.h"
#include "economy/FuelSysMediator.h"
#include "level/LevelManager.h"
#include "level/SoundController.h"
#include "menu/StartPromp.h"
#include "platform/core/world_create.h"
#include "platform/host/host_bridge.h"
#include "platform/host/scripted_host.h"
#include "platform/prefs/player_prefs.h"
#include "platform/time/device_clock.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/web/web_client.h"
#include "scenes/game_registry.h"
#include "scenes/game_statics.h"
#include "support/engine_fixture.h"

namespace menutest {

inline void resetSharedState() { resetGameStatics(); }

class MenuTest : public testing_support::EngineTest {
 protected:
  MenuTest() {
    resetSharedState();
    host().setMode("scripted");
    engine::world::system<engine::WebClient>().setMode(engine::WebMode::Canned);
    setClock("2025-03-10 12:00:00");
  }
  ~MenuTest() override {
    eng.reset();
    resetSharedState();
  }

  engine::HostBridge& host() { return engine::world::system<engine::HostBridge>(); }
  void setClock(const char* local) {
    engine::world::system<engine::DeviceClock>().set(*engine::DateTime::parse(local), 8 * 60);
  }
  engine::DateTime now() { return engine::world::system<engine::DeviceClock>().now(); }

  // Host method names called since the last look.
  std::vector<std::string> hostCalls() {
    std::vector<std::string> out;
    for (auto& c : host().scripted()->takeCalls()) out.push_back(c.method);
    return out;
  }
  bool called(const std::string& method) {
    for (auto& m : hostCalls())
      if (m == method) return true;
    return false;
  }
  // The host reports the video watched, as it would after a rewarded placement.
  void videoWatched() {
    host().sendToGame("ADManager", "Video_CallBack");
    steps(1);
  }
  // The dispatcher must have had its first frame, or it drops the callbacks stored before it.
  void readyAds() {
    if (!ADManager::instance) engine::keepAcrossLoads(ADManager::CreateInstance().gameObject());
    steps(1);
  }

  static int prefInt(std::string_view key, int def = 0) { return PlayerPrefs::GetInt(key, def); }
  static void setPrefInt(std::string_view key, int v) { PlayerPrefs::SetInt(key, v); }

  std::vector<std::string> logTexts() const {
    std::vector<std::string> out;
    for (auto& l : engine::Log::captured()) out.push_back(l.text);
    return out;
  }
};

class MenuSceneTest : public MenuTest {
 protected:
  // Registers the game and loads the menu as the program does; runs one frame (the first).
  void startMenu() {
    registerGame(*eng);
    eng.start(0);
    steps(1);
  }
  engine::GameObject& obj(const std::string& path) {
    engine::GameObject* o = nullptr;
    for (engine::GameObject* r : engine::world::roots()) {
      const size_t slash = path.find('/');
      if (r->name() != path.substr(0, slash)) continue;
      o = slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
      if (o) break;
    }
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  bool shown(const std::string& path) { return obj(path).activeInHierarchy(); }
  // A click through the event system, as the automation interface does it; then one frame.
  void click(const std::string& path) {
    engine::ClickResult r = engine::world::system<engine::UiSystem>().click(obj(path));
    ASSERT_TRUE(r.ok) << path << ": " << r.error;
    steps(1);
  }
  std::string text(const std::string& path) { return obj(path).getComponent<engine::Text>()->text(); }
  template <class C>
  C& component() {
    C* c = engine::world::findObjectOfType<C>(true);
    if (!c) throw std::runtime_error("no component of the asked class");
    return *c;
  }
  void dismissSplash() { click("Canvas/StartPrompt/Splash/Card/Nothanks"); }
};

}  // namespace menutest
