// A whole player's session through the real program and its automation interface: a fresh
// store, buying the bus, choosing a mode and a level, finishing it, and the way back home.
#include <gtest/gtest.h>

#include <string>

#include "support/automation_process.h"

using nlohmann::json;
using testing_support::AutomationProcess;

namespace {

class Session {
 public:
  Session() : game_(SPOTON_BINARY, {"--seed", "7"}) {}

  json call(const json& command) {
    json answer = game_.call(command);
    EXPECT_TRUE(answer["ok"]) << command << " -> " << answer;
    return answer;
  }
  void step(int frames) { call({{"cmd", "step"}, {"frames", frames}, {"dt", 0.02}}); }
  void click(const std::string& path) {
    call({{"cmd", "click"}, {"target", {{"path", path}}}});
    step(2);
  }
  json prefs() { return call({{"cmd", "prefs"}})["prefs"]; }
  int prefInt(const std::string& key) {
    json p = prefs();
    return p.contains(key) ? p[key]["value"].get<int>() : 0;
  }
  json object(const std::string& path) {
    return call({{"cmd", "object"}, {"target", {{"path", path}}}, {"include_inactive", true}});
  }
  bool active(const std::string& path) { return object(path)["active"].get<bool>(); }
  std::vector<std::string> hostCalls() {
    std::vector<std::string> out;
    const json answer = call({{"cmd", "host_calls"}});
    for (const auto& c : answer["calls"]) out.push_back(c["method"]);
    return out;
  }
  bool hostCalled(const std::string& method) {
    for (auto& m : hostCalls())
      if (m == method) return true;
    return false;
  }
  int scene() { return call({{"cmd", "scene"}})["active"].get<int>(); }
  // Steps until the scene `index` is active (a background load takes a few frames).
  bool waitForScene(int index, int maxFrames = 30) {
    for (int i = 0; i < maxFrames; ++i) {
      if (scene() == index) return true;
      step(1);
    }
    return scene() == index;
  }
  void videoWatched() {
    call({{"cmd", "host_send"}, {"object", "ADManager"}, {"method", "Video_CallBack"}, {"arg", ""}});
    step(2);
  }
  // From home to the level page of a mode button.
  void toLevelPage(const std::string& modeButton) {
    click("Canvas/Home/Buttons/Start");
    click("Canvas/VehicleSelection/Modes/" + modeButton);
    step(3);
  }

  AutomationProcess& process() { return game_; }

 private:
  AutomationProcess game_;
};

TEST(MenuSession, FromAFreshStoreToAFinishedLevelAndBackHome) {
  Session s;
  s.step(2);

  // First run: the defaults, and no mode chosen yet.
  json p = s.prefs();
  EXPECT_EQ(p["FirstRun"]["value"], 3);
  EXPECT_EQ(p["Tcoins"]["value"], 200);
  EXPECT_EQ(p["Coins"]["value"], 200);
  EXPECT_EQ(p["LevelNum"]["value"], 1);
  EXPECT_EQ(p["LevelNumTM"]["value"], 1);
  EXPECT_EQ(p["controll"]["value"], 1);
  EXPECT_EQ(p["Car0"]["value"], 3);
  EXPECT_EQ(p["SoundVol"], (json{{"type", "float"}, {"value", 1.0}}));
  EXPECT_EQ(p["Quality"]["value"], 2);
  EXPECT_FALSE(p.contains("Mode"));
  EXPECT_TRUE(s.hostCalled("LaunchAD"));
  EXPECT_EQ(s.object("Canvas/Home/Header/Coins")["text"], "200");
  EXPECT_EQ(s.object("Canvas/Home/Buttons/Start/Text")["text"], "开始") << "the menu speaks Chinese";

  // The splash covers the menu until it is dismissed.
  EXPECT_FALSE(s.process().call({{"cmd", "click"}, {"target", {{"path", "Canvas/Home/Buttons/Start"}}}})["ok"]);
  s.click("Canvas/StartPrompt/Splash/Card/Nothanks");

  // Exactly 40000: the bus is bought and the balance is spent.
  s.call({{"cmd", "prefs_set"}, {"key", "Tcoins"}, {"type", "int"}, {"value", 40000}});
  s.click("Canvas/Home/Buttons/Start");
  ASSERT_TRUE(s.active("Canvas/VehicleSelection"));
  s.click("Canvas/VehicleSelection/Cards/Bus");
  EXPECT_EQ(s.prefInt("Tcoins"), 0);
  EXPECT_EQ(s.prefInt("BusBuy"), 1);
  EXPECT_EQ(s.prefInt("CarID"), 1);
  EXPECT_FALSE(s.active("Canvas/VehicleSelection/Cards/Bus/Lock"));
  EXPECT_TRUE(s.active("Canvas/VehicleSelection/Cards/Bus/Chosen"));

  // Free driving waits for its video; back to the vehicles from its weather page.
  s.click("Canvas/VehicleSelection/Modes/FreeMode");
  EXPECT_TRUE(s.hostCalled("FreeModeVideo"));
  s.videoWatched();
  ASSERT_TRUE(s.active("Canvas/ModeSelection"));
  s.click("Canvas/ModeSelection/Back");
  s.click("Canvas/VehicleSelection/Back");

  // Career mode, level 1.
  s.toLevelPage("Career");
  EXPECT_EQ(s.prefInt("Mode"), 1);
  ASSERT_TRUE(s.active("Canvas/LevelPage"));
  EXPECT_FALSE(s.active("Canvas/LevelPage/Levels/Lock1"));
  EXPECT_TRUE(s.active("Canvas/LevelPage/Levels/Lock2"));
  s.click("Canvas/LevelPage/Levels/Level1");
  EXPECT_TRUE(s.active("Canvas/Loading"));
  ASSERT_TRUE(s.waitForScene(1));
  EXPECT_EQ(s.prefInt("LevelID"), 0);

  // The level: engine, seat belt, and the bus put into the bay.
  s.step(5);
  s.click("Canvas/Controller/StartEngineButton");
  s.click("Canvas/Controller/SeatBeltButton");
  json bay = s.object("EndPoints/EndPos0");
  ASSERT_TRUE(bay["active"]) << bay;
  json pos = bay["position"];
  s.call({{"cmd", "set_transform"}, {"target", {{"path", "Vehicles/Vehicle1"}}},
          {"position", {pos[0], pos[1].get<double>() + 0.3, pos[2]}}, {"euler", bay["euler"]}});
  for (int i = 0; i < 100 && !s.active("Canvas/CompletePanel"); ++i) s.step(1);
  ASSERT_TRUE(s.active("Canvas/CompletePanel")) << "the bus did not complete the level";
  s.step(60);  // the panel opens and rates the run
  const int coins = s.prefInt("Tcoins");
  const int stars = s.prefInt("Level0");
  EXPECT_GT(coins, 0);
  EXPECT_GE(stars, 1);
  EXPECT_LE(stars, 3);
  EXPECT_EQ(s.prefInt("LevelNum"), 2);

  // Home: the coins, the stars and the unlocked level on the career page.
  s.click("Canvas/CompletePanel/Card/Home");
  ASSERT_TRUE(s.waitForScene(0));
  s.step(2);
  EXPECT_TRUE(s.hostCalled("BackToMainAD"));
  EXPECT_EQ(s.call({{"cmd", "inspect_static"}, {"class", "LevelManager"}})["fields"]["isFromLevelComptHome"], false);
  EXPECT_FALSE(s.active("Canvas/StartPrompt/Splash")) << "the splash shows once per run";
  EXPECT_EQ(s.object("Canvas/Home/Header/Coins")["text"], std::to_string(coins));
  s.toLevelPage("Career");
  EXPECT_FALSE(s.active("Canvas/LevelPage/Levels/Lock1"));
  EXPECT_FALSE(s.active("Canvas/LevelPage/Levels/Lock2"));
  EXPECT_TRUE(s.active("Canvas/LevelPage/Levels/Lock3"));
  EXPECT_TRUE(s.active("Canvas/LevelPage/Levels/Level1/Stars" + std::to_string(stars)));
  EXPECT_FALSE(s.active("Canvas/LevelPage/Levels/Level1/Stars0"));
  EXPECT_EQ(s.object("Canvas/LevelPage/Levels/Level2")["sprite"], "pill") << "the highest open level is marked";

  EXPECT_TRUE(s.call({{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(s.process().finish(), 0);
}

TEST(MenuSession, ARefillBoughtWithAVideoOnTheLevelsFuelGauge) {
  Session s;
  s.step(2);
  // Without a gauge in the scene the model still answers through the protocol.
  json model = s.call({{"cmd", "inspect"}, {"target", {{"component", "FuelSysMediator"}}}});
  EXPECT_EQ(model["fields"]["currentFuel"], 100);
  s.call({{"cmd", "send"}, {"target", {{"component", "FuelSysMediator"}}}, {"method", "ConsumeFuel"}});
  s.call({{"cmd", "send"}, {"target", {{"component", "FuelSysMediator"}}}, {"method", "OpenFillFuelPanel"}});
  s.step(2);
  EXPECT_EQ(s.object("FuelFillPanel/Card/Title")["text"], "补充燃油");
  s.click("FuelFillPanel/Card/BuyFuelWithAD");
  EXPECT_TRUE(s.hostCalled("BuyFuelVideo"));
  s.videoWatched();
  json after = s.call({{"cmd", "inspect"}, {"target", {{"component", "FuelSysMediator"}}}});
  EXPECT_EQ(after["fields"]["currentFuel"], 100);
  EXPECT_EQ(after["fields"]["InfiFuelVideoCount"], 1);
  EXPECT_EQ(s.prefs()["FuelSave"]["value"], 100);
  s.click("FuelFillPanel/Card/Close");
  EXPECT_FALSE(s.call({{"cmd", "find"}, {"name", "FuelFillPanel"}})["objects"].size() > 0);
}

}  // namespace
