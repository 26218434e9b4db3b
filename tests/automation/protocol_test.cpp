// Drives the real game binary through the automation protocol.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/automation_process.h"

using nlohmann::json;
using testing_support::AutomationProcess;

TEST(AutomationProtocol, AnswersEveryLineInOrderAndSurvivesBadInput) {
  AutomationProcess game(SPOTON_BINARY, {"--test-scene"});
  json scene = game.call({{"cmd", "scene"}});
  ASSERT_TRUE(scene["ok"]) << scene;
  EXPECT_EQ(scene["active"], 100);

  json bad = game.callRaw("this is not json");
  EXPECT_FALSE(bad["ok"]);
  EXPECT_NE(bad["error"].get<std::string>().find("not valid JSON"), std::string::npos);
  json unknown = game.call({{"cmd", "fly"}});
  EXPECT_FALSE(unknown["ok"]);
  EXPECT_EQ(unknown["error"], "unknown command \"fly\"");
  json badArg = game.call({{"cmd", "step"}, {"frames", 0}});
  EXPECT_FALSE(badArg["ok"]);

  json step = game.call({{"cmd", "step"}, {"frames", 50}, {"dt", 0.02}});
  ASSERT_TRUE(step["ok"]) << step;
  EXPECT_EQ(step["frame"], 50);
  EXPECT_NEAR(step["time"].get<double>(), 1.0, 1e-4);

  json gone = game.call({{"cmd", "object"}, {"target", {{"path", "No/Such"}}}});
  EXPECT_FALSE(gone["ok"]);

  EXPECT_TRUE(game.call({{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(game.finish(), 0);
}

TEST(AutomationProtocol, PreferencesWrittenThroughTheProtocolPersistAcrossRuns) {
  char tmpl[] = "/tmp/spoton-persist-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  {
    AutomationProcess game(SPOTON_BINARY, {}, dir);
    json set = game.call({{"cmd", "prefs_set"}, {"key", "Tcoins"}, {"type", "int"}, {"value", 4321}});
    ASSERT_TRUE(set["ok"]) << set;
    EXPECT_TRUE(game.call({{"cmd", "prefs_set"}, {"key", "SoundVol"}, {"type", "float"}, {"value", 0.5}})["ok"]);
    EXPECT_FALSE(game.call({{"cmd", "prefs_set"}, {"key", "X"}, {"type", "bool"}, {"value", true}})["ok"]);
    game.call({{"cmd", "step"}});  // the frame end flushes
    json prefs = game.call({{"cmd", "prefs"}});
    EXPECT_EQ(prefs["prefs"]["Tcoins"], (json{{"type", "int"}, {"value", 4321}}));
    EXPECT_EQ(prefs["prefs"]["SoundVol"]["value"], 0.5);
    EXPECT_EQ(game.finish(), 0);
  }
  {
    AutomationProcess again(SPOTON_BINARY, {}, dir);
    json prefs = again.call({{"cmd", "prefs"}});
    EXPECT_EQ(prefs["prefs"]["Tcoins"]["value"], 4321) << "an unsaved change still reached the disk at frame end";
    EXPECT_EQ(again.finish(), 0);
  }
  std::filesystem::remove_all(dir);
}
