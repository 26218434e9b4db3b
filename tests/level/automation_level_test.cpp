// A career level played end to end through the automation interface of the real program:
// start the engine, fasten the belt, drive into the bay, read what the store kept.
#include <gtest/gtest.h>

#include "support/automation_process.h"

namespace {

using nlohmann::json;
using testing_support::AutomationProcess;

// Plays one career level by sending JSON commands to the running program and reading its answers.
// This helper sends a command and records a failure if the answer lacks a true "ok", but returns
// the answer so the test can go on. The test sets the choices in the saved preferences first, then
// loads the level, drives, and compares the preferences afterwards with those from before. Time
// moves by explicit "step" commands, so each change is followed by enough frames to take hold.
json ok(AutomationProcess& game, const json& command) {
  json answer = game.call(command);
  EXPECT_TRUE(answer.value("ok", false)) << command << " -> " << answer;
  return answer;
}

json pathTarget(const std::string& path) { return {{"path", path}}; }

// Calls the game directly instead of through ok, because an absent object simply means false here
// and must not fail the test.
bool isActive(AutomationProcess& game, const std::string& path) {
  json o = game.call({{"cmd", "object"}, {"target", pathTarget(path)}, {"include_inactive", true}});
  return o.value("ok", false) && o.value("active", false);
}

TEST(LevelThroughAutomation, ACareerLevelIsPlayedFromStartToReward) {
  AutomationProcess game(SPOTON_BINARY, {"--seed", "7"});
  ok(game, {{"cmd", "step"}, {"frames", 3}});  // the menu's first run writes the defaults
  ok(game, {{"cmd", "prefs_set"}, {"key", "Mode"}, {"type", "int"}, {"value", 1}});
  ok(game, {{"cmd", "prefs_set"}, {"key", "LevelID"}, {"type", "int"}, {"value", 0}});
  ok(game, {{"cmd", "prefs_set"}, {"key", "CarID"}, {"type", "int"}, {"value", 0}});
  json before = ok(game, {{"cmd", "prefs"}})["prefs"];
  const int cash = before["Tcoins"]["value"].get<int>();
  ASSERT_EQ(before["LevelNum"]["value"], 1);

  ok(game, {{"cmd", "load_scene"}, {"index", 1}});
  ok(game, {{"cmd", "step"}, {"frames", 3}});
  ASSERT_EQ(ok(game, {{"cmd", "scene"}})["active"], 1);
  json stage = ok(game, {{"cmd", "object"}, {"target", pathTarget("Canvas/HUD/StageText")}});
  EXPECT_EQ(stage["text"], "关卡 - 01");

  ok(game, {{"cmd", "click"}, {"target", pathTarget("Canvas/Controller/StartEngineButton")}});
  ok(game, {{"cmd", "click"}, {"target", pathTarget("Canvas/Controller/SeatBeltButton")}});
  json lm = ok(game, {{"cmd", "inspect"}, {"target", {{"component", "LevelManager"}}}})["fields"];
  EXPECT_EQ(lm["isReadytoGo"], true);
  EXPECT_EQ(lm["isSeatBeltON"], true);

  // Near the bay of level 1 (12 m ahead of it): forward, slowed to a crawl once it reaches the
  // lines, on the brake once well inside them, until the complete panel opens (the vehicle has
  // to stand parked for a moment first).
  ok(game, {{"cmd", "set_transform"}, {"target", {{"component", "VehicleController"}}},
            {"position", {0, 0, 22}}, {"euler", {0, 0, 0}}});
  ok(game, {{"cmd", "step"}, {"frames", 10}});
  bool completed = false;
  for (int i = 0; i < 300 && !completed; ++i) {
    const json bay = ok(game, {{"cmd", "inspect"}, {"target", {{"component", "ParkingBay"}}}})["fields"];
    const double inside = bay["inside"].get<double>(), speed = bay["speedKmh"].get<double>();
    if (inside > 0.95) ok(game, {{"cmd", "drive"}, {"brake", 1}});
    else if (speed > (inside > 0.2 ? 3 : 10)) ok(game, {{"cmd", "drive"}, {"brake", 0.6}});
    else ok(game, {{"cmd", "drive"}, {"throttle", inside > 0.2 ? 0.1 : 0.35}});
    ok(game, {{"cmd", "step"}, {"frames", 5}});
    completed = isActive(game, "Canvas/CompletePanel");
  }
  ASSERT_TRUE(completed) << ok(game, {{"cmd", "vehicle"}});
  json clock = ok(game, {{"cmd", "inspect"}, {"target", {{"component", "ParkingDestination"}}}})["fields"];
  ok(game, {{"cmd", "drive"}, {"brake", 1}});
  json stepped = ok(game, {{"cmd", "step"}, {"frames", 30}});  // the panel opens on real time
  EXPECT_EQ(stepped["time_scale"], 0);

  json prefs = ok(game, {{"cmd", "prefs"}})["prefs"];
  EXPECT_EQ(prefs["LevelNum"]["value"], 2);
  EXPECT_EQ(prefs["Level0"]["value"], 3) << "under a minute is three stars";
  EXPECT_EQ(prefs["Tcoins"]["value"], cash + 1000 + 1070) << "the reward, then the panel's bonuses";
  EXPECT_EQ(prefs["CarMinutes0"]["value"], 0);
  EXPECT_NEAR(prefs["CarSeconds0"]["value"].get<double>(), clock["seconds"].get<double>(), 1e-4);
  EXPECT_GT(prefs["Distance"]["value"].get<int>(), 5);

  json texts = ok(game, {{"cmd", "texts"}})["texts"];
  bool translated = false;
  for (const json& t : texts) translated |= t["text"] == "总奖励";
  EXPECT_TRUE(translated) << "the complete panel's captions are shown in Chinese";

  ok(game, {{"cmd", "click"}, {"target", pathTarget("Canvas/CompletePanel/Card/Next")}});
  ok(game, {{"cmd", "step"}, {"frames", 8}});
  EXPECT_EQ(ok(game, {{"cmd", "scene"}})["active"], 1);
  EXPECT_EQ(ok(game, {{"cmd", "prefs"}})["prefs"]["LevelID"]["value"], 1);
  json next = ok(game, {{"cmd", "object"}, {"target", pathTarget("Canvas/HUD/StageText")}});
  EXPECT_EQ(next["text"], "关卡 - 02");
  EXPECT_EQ(game.finish(), 0);
}

}  // namespace
