// The day's level and a level pasted as a code, played to the end in the real program through
// the automation interface, with the car, the bus and the truck: the page's buttons start them,
// and a driver outside the game (the solver's planner and path follower, fed by `vehicle` and
// steering through `drive`, one physics step a frame) parks each. The HUD names the run, and
// nothing of the career changes, not even the fuel.
//
// With SPOTON_TEST_PICTURES=DIR the game renders offscreen and a picture of each parked run is
// written to DIR.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "autodrive/daily_level.h"
#include "autodrive/hybrid_astar.h"
#include "autodrive/level_solver.h"
#include "autodrive/path_follower.h"
#include "scenes/level_code.h"
#include "support/automation_process.h"

namespace {

using nlohmann::json;
using testing_support::AutomationProcess;

constexpr const char* kDate = "2027-01-08";

json ok(AutomationProcess& game, const json& command) {
  json answer = game.call(command);
  EXPECT_TRUE(answer.value("ok", false)) << command << " -> " << answer;
  return answer;
}

json at(const std::string& path) { return {{"path", path}}; }

bool shown(AutomationProcess& game, const std::string& path) {
  json o = game.call({{"cmd", "object"}, {"target", at(path)}, {"include_inactive", true}});
  return o.value("ok", false) && o.value("active", false);
}

// Every key of the save but the player's settings and what the run may keep (the day's best).
json progress(AutomationProcess& game) {
  json prefs = ok(game, {{"cmd", "prefs"}})["prefs"];
  for (auto it = prefs.begin(); it != prefs.end();) {
    const std::string& k = it.key();
    if (k.starts_with("Assist") || k == "Daily_" + std::string(kDate)) it = prefs.erase(it);
    else ++it;
  }
  return prefs;
}

struct Drive {
  bool parked = false;
  int frames = 0, plans = 0;
  std::string note;
};

// The solver's loop, outside the game: plan from where the vehicle stands, follow the path,
// plan again when it strays or ends outside the bay.
Drive driveToTheEnd(AutomationProcess& game, const autodrive::ParkingProblem& problem) {
  Drive d;
  autodrive::HybridAStar planner(problem);
  autodrive::PathFollower follower(problem.vehicle);
  auto reading = [&] {
    const json v = ok(game, {{"cmd", "vehicle"}});
    autodrive::VehicleReading r;
    r.origin = {v["position"][0].get<double>(), v["position"][2].get<double>(),
                std::atan2(v["forward"][2].get<double>(), v["forward"][0].get<double>())};
    r.forwardSpeedMps = v["forward_speed_kmh"].get<double>() / 3.6;
    r.steerDeg = v["steer_deg"].get<double>();
    return r;
  };
  auto replan = [&](const autodrive::Pose2& from) {
    ++d.plans;
    const autodrive::PlannedPath path = autodrive::planWithAttempts(planner, from);
    if (path.found) follower.setPath(path);
    else d.note = "no plan: " + path.failure;
    return path.found;
  };
  if (!replan(reading().origin)) return d;
  int standing = 0;
  for (; d.frames < 6000; ++d.frames) {
    if (d.frames % 10 == 0 && shown(game, "Canvas/CompletePanel")) {
      d.parked = true;
      return d;
    }
    if (d.frames % 10 == 0 && shown(game, "Canvas/FailedPanel")) {
      d.note = "the level failed";
      return d;
    }
    const autodrive::VehicleReading r = reading();
    const bool still = std::abs(r.forwardSpeedMps) < 0.05;
    // At the path's end the vehicle stands on the brakes while the bay counts its hold; a
    // vehicle that stood that long without the level completing is outside the lines.
    if (follower.finished() && still && ++standing < 150) {
      ok(game, {{"cmd", "drive"}, {"brake", 1}});
    } else {
      if ((follower.wantsReplan() || follower.finished()) && still) {
        standing = 0;
        if (d.plans >= 20 || !replan(r.origin)) return d;
      }
      const autodrive::DriveCommand c = follower.update(r);
      ok(game, {{"cmd", "drive"},
                {"throttle", c.throttle},
                {"brake", c.brake},
                {"steer", c.steer},
                {"handbrake", c.handbrake},
                {"reverse", c.reverse}});
    }
    ok(game, {{"cmd", "step"}, {"frames", 1}});
  }
  d.note = "out of time";
  return d;
}

enum class Kind { Daily, Pasted };

// Career level 11 (parallel parking) as a friend might share it: its own title, a cone more.
LevelLayout sharedLayout() {
  LevelLayout l = LevelLibrary::content().levels[10];
  l.title = "朋友的侧方停车";
  FeatureSpec cone;
  cone.kind = ObstacleKind::Cone;
  cone.from = l.startL.position * 0.5f + engine::Vec2(1.6f, 0);
  l.features.push_back(cone);
  return l;
}

void playThroughThePage(Kind kind, int vehicle) {
  const char* pictures = std::getenv("SPOTON_TEST_PICTURES");
  AutomationProcess game(SPOTON_BINARY, {"--seed", "3"}, {}, pictures == nullptr);
  ok(game, {{"cmd", "clock_set"}, {"local", std::string(kDate) + "T09:30:00"}, {"utc_offset_minutes", 480}});
  ok(game, {{"cmd", "step"}, {"frames", 3}});  // the menu's first run writes the defaults
  ok(game, {{"cmd", "prefs_set"}, {"key", "CarID"}, {"type", "int"}, {"value", vehicle}});
  if (shown(game, "Canvas/StartPrompt/Splash")) ok(game, {{"cmd", "click"}, {"target", at("Canvas/StartPrompt/Splash/Card/Nothanks")}});
  ok(game, {{"cmd", "click"}, {"target", at("Canvas/Home/Buttons/Start")}});
  ok(game, {{"cmd", "click"}, {"target", at("Canvas/VehicleSelection/Modes/Career")}});
  ok(game, {{"cmd", "step"}, {"frames", 3}});
  ok(game, {{"cmd", "prefs_set"}, {"key", "CarID"}, {"type", "int"}, {"value", vehicle}});
  const json before = progress(game);
  auto fuel = [&] {
    return ok(game, {{"cmd", "inspect"}, {"target", {{"component", "FuelSysMediator"}}}})["fields"]["currentFuel"].get<double>();
  };
  const double fuelBefore = fuel();

  LevelLayout layout;
  if (kind == Kind::Daily) {
    const auto daily = autodrive::generateDailyLevel(*autodrive::DailyDate::parse(kDate));
    ASSERT_TRUE(daily);
    layout = daily->layout;
    ok(game, {{"cmd", "click"}, {"target", at("Canvas/LevelPage/Daily/Play")}});
  } else {
    layout = sharedLayout();
    ok(game, {{"cmd", "clipboard"}, {"text", "  " + LevelCode::encode(layout) + "\n"}});
    ok(game, {{"cmd", "click"}, {"target", at("Canvas/LevelPage/LevelCode/Paste")}});
  }
  ok(game, {{"cmd", "step"}, {"frames", 5}});
  ASSERT_EQ(ok(game, {{"cmd", "scene"}})["active"], 1);
  EXPECT_EQ(ok(game, {{"cmd", "object"}, {"target", at("Canvas/HUD/StageText")}})["text"],
            kind == Kind::Daily ? "每日挑战" : "自定义关卡");
  EXPECT_EQ(ok(game, {{"cmd", "vehicle"}})["vehicle_index"], vehicle);
  bool titled = false;
  const json texts = ok(game, {{"cmd", "texts"}, {"include_inactive", true}})["texts"];
  for (const json& t : texts) titled |= t["text"] == layout.title;
  EXPECT_TRUE(titled) << "the level's card shows " << layout.title;

  ok(game, {{"cmd", "click"}, {"target", at("Canvas/Controller/StartEngineButton")}});
  ok(game, {{"cmd", "click"}, {"target", at("Canvas/Controller/SeatBeltButton")}});
  ok(game, {{"cmd", "step"}, {"frames", 5}});
  const Drive d = driveToTheEnd(game, autodrive::problemForLayout(layout, vehicle));
  ASSERT_TRUE(d.parked) << d.note << " after " << d.frames << " frames and " << d.plans << " plans; "
                        << ok(game, {{"cmd", "vehicle"}});
  ok(game, {{"cmd", "drive"}, {"brake", 1}});
  ok(game, {{"cmd", "step"}, {"frames", 60}});  // the panel rates the run
  EXPECT_TRUE(shown(game, "Canvas/CompletePanel/Card/NoRewards")) << "the panel says the run pays nothing";
  for (const char* money : {"Caption1", "Value1", "Value2", "Value3", "BonusLines"})
    EXPECT_FALSE(shown(game, std::string("Canvas/CompletePanel/Card/") + money)) << "and shows no money: " << money;
  if (pictures) {
    const std::string name = std::string(kind == Kind::Daily ? "daily" : "pasted") + "_parked_" +
                             (vehicle == 0 ? "car" : vehicle == 1 ? "bus" : "truck") + ".png";
    ok(game, {{"cmd", "screenshot"}, {"path", std::string(pictures) + "/" + name}});
  }
  ok(game, {{"cmd", "click"}, {"target", at("Canvas/CompletePanel/Card/Home")}});
  ok(game, {{"cmd", "step"}, {"frames", 10}});
  EXPECT_EQ(ok(game, {{"cmd", "scene"}})["active"], 0);
  EXPECT_EQ(progress(game), before) << "the run paid, unlocked and recorded nothing of the career";
  EXPECT_EQ(fuel(), fuelBefore) << "and its engine start cost no fuel";
  const json prefs = ok(game, {{"cmd", "prefs"}})["prefs"];
  EXPECT_EQ(prefs.contains("Daily_" + std::string(kDate)), kind == Kind::Daily) << "the day's best, and only for the day's level";
}

class CustomLevelsThroughAutomation : public testing::TestWithParam<std::tuple<Kind, int>> {};

TEST_P(CustomLevelsThroughAutomation, IsParkedFromThePageToTheCompletePanel) {
  playThroughThePage(std::get<0>(GetParam()), std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(DailyAndPasted, CustomLevelsThroughAutomation,
                         testing::Combine(testing::Values(Kind::Daily, Kind::Pasted), testing::Values(0, 1, 2)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) == Kind::Daily ? "daily_" : "pasted_") +
                                  (std::get<1>(info.param) == 0 ? "car" : std::get<1>(info.param) == 1 ? "bus" : "truck");
                         });

}  // namespace
