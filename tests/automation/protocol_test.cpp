// Drives the real game binary through the automation protocol.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/automation_process.h"

using nlohmann::json;
using testing_support::AutomationProcess;

// Starts the game as a separate process, sends it JSON commands through the automation protocol
// and checks the answers. Each test has its own process, so scene, frame counter, statistics and
// preferences start afresh unless a folder is passed on from one run to the next. Within a test
// the order of calls matters: later checks rely on the state that earlier commands left, and
// frames are run with explicit step commands. Refusals come back as an answer with ok false and
// leave the process running, which the calls after them confirm. A run ends with finish, with or
// without a quit command before it, and the exit code must be 0.
TEST(AutomationProtocol, AnswersEveryLineInOrderAndSurvivesBadInput) {
  AutomationProcess game(SPOTON_BINARY, {"--test-scene"});
  json scene = game.call({{"cmd", "scene"}});
  ASSERT_TRUE(scene["ok"]) << scene;
  EXPECT_EQ(scene["active"], 100);

  // callRaw sends the text as it is, which call cannot do because it starts from a valid JSON
  // value.
  json bad = game.callRaw("this is not json");
  EXPECT_FALSE(bad["ok"]);
  EXPECT_NE(bad["error"].get<std::string>().find("not valid JSON"), std::string::npos);
  json unknown = game.call({{"cmd", "fly"}});
  EXPECT_FALSE(unknown["ok"]);
  EXPECT_EQ(unknown["error"], "unknown command \"fly\"");
  // Zero frames is refused rather than taken as a step that does nothing. The frame number of
  // exactly 50 below also shows that this refusal ran no frame.
  json badArg = game.call({{"cmd", "step"}, {"frames", 0}});
  EXPECT_FALSE(badArg["ok"]);

  // 50 frames of 0.02 s make 1.0 s of game time. The small tolerance leaves room for rounding as
  // the steps add up.
  json step = game.call({{"cmd", "step"}, {"frames", 50}, {"dt", 0.02}});
  ASSERT_TRUE(step["ok"]) << step;
  EXPECT_EQ(step["frame"], 50);
  EXPECT_NEAR(step["time"].get<double>(), 1.0, 1e-4);

  json gone = game.call({{"cmd", "object"}, {"target", {{"path", "No/Such"}}}});
  EXPECT_FALSE(gone["ok"]);

  EXPECT_TRUE(game.call({{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(game.finish(), 0);
}

TEST(AutomationProtocol, StatsReportTheFramesSteppedSinceTheLastClear) {
  AutomationProcess game(SPOTON_BINARY, {"--test-scene"});
  json none = game.call({{"cmd", "stats"}});
  ASSERT_TRUE(none["ok"]) << none;
  EXPECT_EQ(none["frames"], 0);
  // With no frames there is nothing to take a median of, so the figures are null; a 0 would read
  // as a measured time.
  EXPECT_TRUE(none["median_ms"].is_null() && none["p99_ms"].is_null() && none["max_ms"].is_null()) << none;
  EXPECT_TRUE(none["scale"].is_null()) << "headless: no scene is drawn, so there is no scale";

  ASSERT_TRUE(game.call({{"cmd", "step"}, {"frames", 30}})["ok"]);
  ASSERT_TRUE(game.call({{"cmd", "step"}, {"frames", 20}})["ok"]);
  // The answer to a clearing call still carries the figures from before the clear: 30 + 20 = 50
  // frames. The next stats call is the first to see 0.
  json s = game.call({{"cmd", "stats"}, {"clear", true}});
  ASSERT_TRUE(s["ok"]) << s;
  EXPECT_EQ(s["frames"], 50) << "every frame of every step counts";
  const double median = s["median_ms"].get<double>(), p99 = s["p99_ms"].get<double>(), max = s["max_ms"].get<double>();
  // Real frame times differ from machine to machine, so only what holds for any sample is checked:
  // times are positive and median <= p99 <= max.
  EXPECT_GT(median, 0.0);
  EXPECT_LE(median, p99);
  EXPECT_LE(p99, max);

  EXPECT_EQ(game.call({{"cmd", "stats"}})["frames"], 0) << "clear starts the count again";
  // A step without a frame count runs one frame, hence the count of 1 below.
  ASSERT_TRUE(game.call({{"cmd", "step"}})["ok"]);
  EXPECT_EQ(game.call({{"cmd", "stats"}})["frames"], 1);
  json bad = game.call({{"cmd", "stats"}, {"clear", "yes"}});
  EXPECT_FALSE(bad["ok"]);
  EXPECT_EQ(game.call({{"cmd", "stats"}})["frames"], 1) << "a refused clear clears nothing";

  EXPECT_TRUE(game.call({{"cmd", "quit"}})["ok"]);
  EXPECT_EQ(game.finish(), 0);
}

TEST(AutomationProtocol, PreferencesWrittenThroughTheProtocolPersistAcrossRuns) {
  char tmpl[] = "/tmp/spoton-persist-XXXXXX";
  // mkdtemp replaces the X's in place, so the template must be a writable array and dir may be
  // copied from it only afterwards.
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  {
    // Both runs get the same folder, which is how the second finds what the first stored. The
    // first must have finished before the second starts, or the test would not show that the value
    // came from disk.
    AutomationProcess game(SPOTON_BINARY, {}, dir);
    json set = game.call({{"cmd", "prefs_set"}, {"key", "Tcoins"}, {"type", "int"}, {"value", 4321}});
    ASSERT_TRUE(set["ok"]) << set;
    // 0.5 is exact in binary floating point, so it can be compared for equality below even after
    // passing through a float.
    EXPECT_TRUE(game.call({{"cmd", "prefs_set"}, {"key", "SoundVol"}, {"type", "float"}, {"value", 0.5}})["ok"]);
    EXPECT_FALSE(game.call({{"cmd", "prefs_set"}, {"key", "X"}, {"type", "bool"}, {"value", true}})["ok"]);
    game.call({{"cmd", "step"}});  // the frame end flushes
    json prefs = game.call({{"cmd", "prefs"}});
    // The whole record is compared, so the stored type counts as well as the value. The
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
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

TEST(AutomationProtocol, LinesNestedTooDeeplyAreRefusedForEveryCommand) {
  AutomationProcess game(SPOTON_BINARY, {"--test-scene"});
  // Gives depth opening brackets and as many closing ones. Inside a command the object around it
  // adds a level: nested(60) reaches 61 and passes the limit of 64, nested(65) reaches 66 and is
  // refused.
  auto nested = [](int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); };
  // The cases pin down when depth is checked as well as the limit. The unknown command must fail
  // for its depth, not its name, so the check precedes the choice of command. The objects inside
  // arrays are left unclosed, so the depth must be reported before the missing brackets. Brackets
  // inside a text are plain characters and add no depth.
  struct Case {
    const char* what;
    std::string line;
    bool refused;
  } cases[] = {
      {"a web reply body 100,000 deep", R"({"cmd":"web_reply","path":"/getIp","status":200,"body":)" + nested(100000) + "}", true},
      {"an unknown command's argument", R"({"cmd":"fly","wings":)" + nested(100000) + "}", true},
      {"a step with a deep extra field", R"({"cmd":"step","x":)" + nested(65) + "}", true},
      {"objects inside arrays", R"({"cmd":"scene","x":)" + std::string(40000, '[') + R"({"a":)" + std::string(40000, '[') + "}", true},
      {"brackets inside a text", R"({"cmd":"web_reply","path":"/getIp","status":200,"body":")" + nested(100000) + "\"}", false},
      {"a web reply body 60 deep", R"({"cmd":"web_reply","path":"/getIp","status":200,"body":)" + nested(60) + "}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json answer = game.callRaw(c.line);
    EXPECT_EQ(answer["ok"].get<bool>(), !c.refused) << answer.dump().substr(0, 300);
    if (c.refused) {
      EXPECT_NE(answer["error"].get<std::string>().find("more than 64 levels deep"), std::string::npos) << answer;
    }
  }
  EXPECT_TRUE(game.call({{"cmd", "scene"}})["ok"]) << "the game is still answering";
  // The raw string keeps the escape intact, so it is the game's JSON parser that turns it into a
  // zero character inside the path. A C string would end there, at "x". The error text is checked
  // too, because a screenshot can be refused for other reasons.
  json shot = game.callRaw(R"({"cmd":"screenshot","path":"x\u0000y.png"})");
  EXPECT_FALSE(shot["ok"]);
  EXPECT_NE(shot["error"].get<std::string>().find("NUL"), std::string::npos) << shot;
  EXPECT_EQ(game.finish(), 0);
}

TEST(AutomationProtocol, AConfigurationErrorIsLoggedOnceAndNeverQuotesASecret) {
  char tmpl[] = "/tmp/spoton-config-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string config = dir + "/config.toml";
  {
    // The stream closes at the end of this block, so the file is complete before the game reads
    // it. The number has 23 digits, more than a 64-bit integer can hold, which makes the value
    // unreadable as a TOML integer.
    std::ofstream out(config);
    out << "[services]\ntime_id = 98765432109876543210987\n";
  }
  {
    AutomationProcess game(SPOTON_BINARY, {"--test-scene", "--config", config}, dir);
    json log = game.call({{"cmd", "log"}});
    ASSERT_TRUE(log["ok"]) << log;
    int errors = 0;
    for (const json& line : log["lines"]) {
      const std::string text = line["text"];
      // Every line is searched for the value, not just the error, since another message could
      // quote it as well.
      EXPECT_EQ(text.find("98765432109876543210987"), std::string::npos) << text;
      if (text.find("config.toml is malformed") != std::string::npos) ++errors;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(game.finish(), 0);
  }
  // The log file is a second way out for the same messages, so both checks are repeated on it. It
  // is read after finish, when the game has stopped writing.
  std::ifstream file(dir + "/spoton.log");
  std::string line;
  int inFile = 0;
  while (std::getline(file, line)) {
    EXPECT_EQ(line.find("98765432109876543210987"), std::string::npos) << line;
    if (line.find("config.toml is malformed") != std::string::npos) ++inFile;
  }
  EXPECT_EQ(inFile, 1);
  std::filesystem::remove_all(dir);
}

TEST(AutomationProtocol, TheTestSceneAnswersClicksRoutinesAndTriggers) {
  AutomationProcess game(SPOTON_BINARY, {"--test-scene"});
  json click = game.call({{"cmd", "click"}, {"target", {{"path", "Canvas/Panel/Button"}}}});
  ASSERT_TRUE(click["ok"]) << click;
  // No step lies between the click and this query, so the click must have taken effect by the time
  // it was answered.
  json label = game.call({{"cmd", "object"}, {"target", {{"path", "Canvas/Panel/Label"}}}});
  EXPECT_EQ(label["text"], "Clicks: 1");

  json step = game.call({{"cmd", "step"}, {"frames", 160}});  // 3.2 s; the routine began at 0.02 s
  ASSERT_TRUE(step["ok"]) << step;
  json probe = game.call({{"cmd", "inspect"}, {"target", {{"component", "TestSceneProbe"}}}});
  ASSERT_TRUE(probe["ok"]) << probe;
  EXPECT_EQ(probe["fields"]["clicks"], 1);
  EXPECT_EQ(probe["fields"]["ticks"], 3);
  EXPECT_EQ(probe["fields"]["triggerEnters"], 1) << "the crate fell through the gate once";
  EXPECT_EQ(probe["fields"]["lastTriggerTag"], "Player");
  json crate = game.call({{"cmd", "object"}, {"target", {{"name", "Crate"}}}});
  EXPECT_NEAR(crate["position"][1].get<double>(), 0.5, 0.05) << "resting on the ground";

  json moved = game.call({{"cmd", "set_transform"}, {"target", {{"name", "Crate"}}}, {"position", {3, 8, 0}}});
  ASSERT_TRUE(moved["ok"]) << moved;
  // One frame is enough for physics to write its position back. A body left behind would pull the
  // crate down to about 0.5 again, while a single frame's fall from 8 stays well above 7.
  game.call({{"cmd", "step"}, {"frames", 1}});
  crate = game.call({{"cmd", "object"}, {"target", {{"name", "Crate"}}}});
  EXPECT_GT(crate["position"][1].get<double>(), 7.0) << "the body moved with its transform";

  json hidden = game.call({{"cmd", "send"}, {"target", {{"path", "Gate"}}}, {"method", "NoSuchThing"}});
  EXPECT_FALSE(hidden["ok"]);
  json texts = game.call({{"cmd", "texts"}});
  // This must be an ASSERT, because the next line indexes the first entry.
  ASSERT_EQ(texts["texts"].size(), 1u);
  EXPECT_EQ(texts["texts"][0]["path"], "Canvas/Panel/Label");

  json host = game.call({{"cmd", "host_send"}, {"object", "Gate"}, {"method", "OnButton"}});
  ASSERT_TRUE(host["ok"]);
  // Unlike the click above, a host message needs a step before its effect is looked for. The count
  // of 2 is that earlier click plus this message.
  game.call({{"cmd", "step"}});
  probe = game.call({{"cmd", "inspect"}, {"target", {{"name", "Gate"}}}, {"component", "TestSceneProbe"}});
  EXPECT_EQ(probe["fields"]["clicks"], 2) << "host messages arrive between frames";
  EXPECT_EQ(game.call({{"cmd", "screenshot"}, {"path", "/tmp/x.png"}})["ok"], false);
}

TEST(AutomationProtocol, NumbersOutsideTheirRangeAreRefusedNotWrapped) {
  AutomationProcess game(SPOTON_BINARY, {"--test-scene"});
  const json gate = {{"path", "Gate"}};
  // These are all valid JSON numbers that do not fit where they are going. Cut to 32 bits, some
  // would look quite ordinary: 4294967296 is 2^32 and becomes 0, and the status 4294967496 is 2^32
  // + 200 and becomes 200. 1e39 is beyond the largest float, about 3.4e38.
  const std::vector<json> refused = {
      {{"cmd", "load_scene"}, {"index", 4294967296LL}},  // would wrap to scene 0
      {{"cmd", "send"}, {"target", gate}, {"method", "OnButton"}, {"arg", 1e300}},
      {{"cmd", "send"}, {"target", gate}, {"method", "OnButton"}, {"arg", 18446744073709551615ULL}},
      {{"cmd", "set_transform"}, {"target", {{"name", "Crate"}}}, {"position", {1e39, 0, 0}}},
      {{"cmd", "prefs_set"}, {"key", "SoundVol"}, {"type", "float"}, {"value", 1e300}},
      {{"cmd", "prefs_set"}, {"key", "Tcoins"}, {"type", "int"}, {"value", 4294967296LL}},
      {{"cmd", "clock_set"}, {"local", "2024-01-01T00:00:00"}, {"utc_offset_minutes", 4294967296LL}},
      {{"cmd", "pointer"}, {"x", 1e300}, {"y", 0}, {"action", "down"}},
      {{"cmd", "web_reply"}, {"path", "/getIp"}, {"status", 4294967496LL}},
  };
  for (const json& cmd : refused) {
    json a = game.call(cmd);
    EXPECT_EQ(a["ok"], false) << cmd << " -> " << a;
    EXPECT_TRUE(a.contains("error")) << a;
  }
  json scene = game.call({{"cmd", "scene"}});
  EXPECT_EQ(scene["active"], 100) << "no refused command changed the scene";
  EXPECT_EQ(game.finish(), 0);
}
