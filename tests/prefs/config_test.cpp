// The configuration: file, environment overrides, operator mistakes and secrets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/config/config.h"
#include "platform/core/log.h"
#include "prefs/temp_dir.h"

namespace {

using engine::Config;
using prefs_test::TempDir;

// Sets (or unsets) an environment variable for the scope, and puts the old value back.
class EnvVar {
 public:
  // The old value is copied into old_ before setenv runs, because a later setenv may change or
  // invalidate the text that getenv pointed to. A value of nullopt removes the variable, while ""
  // sets it to an empty text; the tests below need both states.
  EnvVar(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    if (value) setenv(name_.c_str(), value->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ~EnvVar() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  // Empty when the variable did not exist. The destructor then unsets it again instead of leaving
  // it set to "".
  std::optional<std::string> old_;
};

class ConfigTest : public ::testing::Test {
 protected:
  // The captured log belongs to Log, not to the fixture, so lines from an earlier test would still
  // be there. Clearing it here lets each test compare exact counts of warnings and errors.
  ConfigTest() {
    engine::Log::setStderrEnabled(false);
    engine::Log::clearCaptured();
  }
  ~ConfigTest() override { engine::Log::setStderrEnabled(true); }

  std::filesystem::path write(const std::string& text) {
    auto p = dir / "config.toml";
    prefs_test::writeFile(p, text);
    return p;
  }
  // Returns copies in the order they were logged, so a result stays valid after clearCaptured()
  // and can be indexed by the order of the calls that caused the lines. The list keeps growing
  // within a test unless it is cleared.
  static std::vector<engine::LogLine> lines(engine::LogLevel level) {
    std::vector<engine::LogLine> out;
    for (const auto& l : engine::Log::captured())
      if (l.level == level) out.push_back(l);
    return out;
  }

  TempDir dir;
};

TEST_F(ConfigTest, ReadsTypedValuesFromTheFile) {
  Config c = Config::load(write(
      "[services]\ntime_host = \"time.example\"\n[host]\nmode = \"scripted\"\n[debug]\nenabled = true\nlevel = 3\n"));
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.getString("services.time_host"), "time.example");
  EXPECT_EQ(c.getString("host.mode", "desktop"), "scripted");
  EXPECT_TRUE(c.getBool("debug.enabled"));
  EXPECT_EQ(c.getInt("debug.level"), 3);
  EXPECT_FALSE(c.has("services.region_host"));
  EXPECT_EQ(c.getString("services.region_host", "fallback"), "fallback");
  // A missing key gives the caller's default whatever type is asked for, so the same absent key
  // reads as "fallback" above and as 8 here.
  EXPECT_EQ(c.getInt("services.region_host", 8), 8);
}

TEST_F(ConfigTest, EnvironmentOverridesEveryKey) {
  auto path = write("[services]\ntime_host = \"file.example\"\n[debug]\nenabled = false\n");
  struct Case {
    const char* key;
    std::optional<std::string> env;
    std::string expectString;
  };
  const std::vector<Case> cases{
      {"services.time_host", std::nullopt, "file.example"},
      {"services.time_host", "env.example", "env.example"},
      {"services.time_host", "", "file.example"},  // empty means not set
      {"services.region_host", "region.example", "region.example"},
      {"debug.enabled", "on", "on"},
      {"some.new-key", "x", "x"},
  };
  // env lives for one turn of the loop. Both the load and the read happen while the variable is
  // set, and the old value is back before the next case, so the cases for time_host do not affect
  // each other.
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.key) + " = " + tc.env.value_or("<unset>"));
    EnvVar env(Config::envName(tc.key), tc.env);
    Config c = Config::load(path);
    // No case expects "default", so getting it would mean that neither the variable nor the file
    // supplied the key.
    EXPECT_EQ(c.getString(tc.key, "default"), tc.expectString);
  }
  // The variable's name is SPOTON_ followed by the key in capitals, with both dots and dashes
  // turned into underscores.
  EXPECT_EQ(Config::envName("services.time_key"), "SPOTON_SERVICES_TIME_KEY");
  EXPECT_EQ(Config::envName("some.new-key"), "SPOTON_SOME_NEW_KEY");

  // The file written above says enabled = false, so a true result can only come from the variable.
  EnvVar on("SPOTON_DEBUG_ENABLED", "yes");
  EXPECT_TRUE(Config::load(path).getBool("debug.enabled"));
  EnvVar number("SPOTON_DEBUG_LEVEL", "42");
  // A Config built without any file still sees the environment.
  EXPECT_EQ(Config().getInt("debug.level"), 42);
}

TEST_F(ConfigTest, AValueOfTheWrongKindFallsBackToTheDefaultWithAWarning) {
  // The text begins with a digit on purpose: a conversion that stopped at the first bad character
  // would return 4. The whole text has to be a number, so the default 5 is expected.
  EnvVar bad("SPOTON_DEBUG_LEVEL", "4x2");
  Config c = Config::load(write("[debug]\nenabled = \"maybe\"\n"));
  EXPECT_EQ(c.getInt("debug.level", 5), 5);
  // The default is true so that it differs from false, which is what a failed conversion could be
  // mistaken for.
  EXPECT_TRUE(c.getBool("debug.enabled", true));
  auto warnings = lines(engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].text.find("SPOTON_DEBUG_LEVEL"), std::string::npos) << warnings[0].text;
  EXPECT_NE(warnings[1].text.find("line 2"), std::string::npos) << warnings[1].text;
}

TEST_F(ConfigTest, AMalformedFileGivesOneErrorNamingTheLineAndDefaultsForAll) {
  auto path = write("[services]\ntime_host = \"time.example\"\nregion_host = region.example\n");
  Config c = Config::load(path);
  EXPECT_FALSE(c.ok());
  auto errors = lines(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find(path.string()), std::string::npos) << errors[0].text;
  EXPECT_NE(errors[0].text.find("line 3"), std::string::npos) << errors[0].text;
  // Half a file is not trusted: even the good line before the mistake is not used.
  EXPECT_EQ(c.getString("services.time_host", "default"), "default");
}

TEST_F(ConfigTest, AMissingFileIsAnErrorOnlyWhenItWasAskedFor) {
  // Points the default path into the test's own folder, so the configuration of whoever runs the
  // tests is not read. Nothing is created there, which makes the load without an argument meet a
  // missing file.
  EnvVar xdg("XDG_CONFIG_HOME", dir.path().string());
  EXPECT_EQ(Config::defaultPath(), dir / "spoton/config.toml");
  Config byDefault = Config::load();
  EXPECT_TRUE(byDefault.ok());
  EXPECT_TRUE(lines(engine::LogLevel::Error).empty());

  Config asked = Config::load(dir / "nope.toml");
  EXPECT_FALSE(asked.ok());
  auto errors = lines(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("nope.toml"), std::string::npos);

  Config folder = Config::load(dir.path());  // --config given a folder by mistake
  EXPECT_FALSE(folder.ok());
  // The log is not cleared in between, so this counts the error for nope.toml plus one for the
  // folder.
  EXPECT_EQ(lines(engine::LogLevel::Error).size(), 2u);
}

TEST_F(ConfigTest, AnUnknownKeyIsKeptWithAWarningNamingItsLine) {
  Config c = Config::load(write("[services]\ntime_host = \"a\"\ntme_host = \"b\"\n"));
  // The misspelt key can still be read under the name it was given; the warning does not drop its
  // value or make the load fail.
  EXPECT_EQ(c.getString("services.tme_host"), "b");
  auto warnings = lines(engine::LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].text.find("services.tme_host"), std::string::npos) << warnings[0].text;
  EXPECT_NE(warnings[0].text.find("line 3"), std::string::npos) << warnings[0].text;
}

TEST_F(ConfigTest, SecretKeysAreRecognisedByTheirName) {
  // Upper case counts too (a.TOKEN), and so does a word inside a longer name (client_secret,
  // apikey).
  for (const char* key : {"services.time_key", "services.time_id", "a.client_secret", "a.TOKEN", "db.password", "apikey"})
    EXPECT_TRUE(Config::isSecret(key)) << key;
  // In key.host the telling word is in the table's name and not in the last part, so the key is
  // not secret.
  for (const char* key : {"services.time_host", "services.ca_file", "host.mode", "debug.enabled", "key.host"})
    EXPECT_FALSE(Config::isSecret(key)) << key;
}

TEST_F(ConfigTest, SecretsNeverReachTheLogOrTheDescription) {
  EnvVar id("SPOTON_SERVICES_TIME_ID", "ENV-SECRET-ID");
  // The three secrets arrive by different routes: time_id from the environment, time_key from a
  // known key in the file, and api_token from a table outside the known keys. Each must be hidden.
  Config c = Config::load(write("[services]\ntime_host = \"time.example\"\ntime_key = \"FILE-SECRET-KEY\"\n"
                                "[extra]\napi_token = \"TOKEN-SECRET\"\n"));
  // Redaction applies to what is printed only; the program still gets the real value.
  EXPECT_EQ(c.getString("services.time_key"), "FILE-SECRET-KEY");
  EXPECT_EQ(c.getString("services.time_id"), "ENV-SECRET-ID");
  c.getInt("services.time_key");  // not a number: warns, without the value
  std::string d = c.describe();
  for (const char* secret : {"FILE-SECRET-KEY", "ENV-SECRET-ID", "TOKEN-SECRET"}) {
    EXPECT_EQ(d.find(secret), std::string::npos) << d;
    for (const auto& l : engine::Log::captured()) EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
  }
  EXPECT_NE(d.find("services.time_key = <redacted>"), std::string::npos) << d;
  EXPECT_NE(d.find("services.time_id = <redacted>  (environment variable SPOTON_SERVICES_TIME_ID)"), std::string::npos)
      << d;
  EXPECT_NE(d.find("extra.api_token = <redacted>"), std::string::npos) << d;
  EXPECT_NE(d.find("services.time_host = \"time.example\""), std::string::npos) << d;
  // A known key without a value is listed as well, so the description also shows what could be
  // set.
  EXPECT_NE(d.find("services.region_host = (not set)"), std::string::npos) << d;

  // The parser's message quotes the character it stumbled on, which can be part of a secret.
  engine::Log::clearCaptured();
  // The string ends after 'k', so Q is the first character the parser cannot accept. parse() takes
  // the text itself, with the second argument as a file name.
  Config::parse("[services]\ntime_key = 'k' QSECRET\n", "quoted.toml");
  ASSERT_EQ(lines(engine::LogLevel::Error).size(), 1u);
  // Searches for the letter together with its quotes, the form in which the parser would repeat
  // it.
  EXPECT_EQ(lines(engine::LogLevel::Error)[0].text.find("'Q'"), std::string::npos);
}

TEST_F(ConfigTest, AParseErrorOnASecretsLineNeverQuotesTheValue) {
  struct Case {
    const char* what;
    const char* text;
    const char* value;  // as the parser would quote it
    // The rejected number is the same in all four cases, 23 digits where a signed 64-bit integer
    // holds at most 19, so only the key decides whether it may be repeated. The secret key is
    // written plain, dotted and quoted, since each spelling has to be recognised.
    bool shown;         // whether the message may repeat it
  } cases[] = {
      {"an id too big for 64 bits", "[services]\ntime_id = 98765432109876543210987\n", "98765432109876543210987", false},
      {"a dotted secret key", "services.time_key = 98765432109876543210987\n", "98765432109876543210987", false},
      {"a quoted secret key", "[services]\n\"time_key\" = 98765432109876543210987\n", "98765432109876543210987", false},
      {"a harmless key keeps the quote", "[debug]\nlevel = 98765432109876543210987\n", "98765432109876543210987", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Log::clearCaptured();
    Config conf = Config::parse(c.text, "numbers.toml");
    EXPECT_FALSE(conf.ok());
    auto errors = lines(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find("line"), std::string::npos) << errors[0].text;
    // Comparing with c.shown checks both directions: a secret that appears fails, and so does a
    // harmless value that is missing from the message.
    EXPECT_EQ(errors[0].text.find(c.value) != std::string::npos, c.shown) << errors[0].text;
    // error() is checked apart from the log, because callers can print it themselves.
    EXPECT_EQ(conf.error().find(c.value) != std::string::npos, c.shown) << conf.error();
  }
}

TEST_F(ConfigTest, TablesNestedPastTheLimitRefuseTheFileWithoutCrashing) {
  // dotted(3) gives "a.a.a": one part to start with and one more per turn.
  auto dotted = [](int parts) {
    std::string s = "a";
    for (int i = 1; i < parts; ++i) s += ".a";
    return s;
  };
  // inlineTables(2) gives "x = { a = { a = 1 } }", so depth is the number of tables opened.
  auto inlineTables = [](int depth) {
    std::string s = "x = ";
    for (int i = 0; i < depth; ++i) s += "{ a = ";
    s += "1";
    for (int i = 0; i < depth; ++i) s += " }";
    return s + "\n";
  };
  // The last part of a dotted key names the value, not a table. Under [services], dotted(16) makes
  // 1 + 15 = 16 tables and passes, while dotted(17) makes 17 and is refused. A header of ten parts
  // with a key of ten makes 10 + 9 = 19, although neither passes the limit alone.
  struct Case {
    const char* what;
    std::string text;
    bool refused;
  } cases[] = {
      {"a header 20,000 deep", "[" + dotted(20000) + "]\nx = 1\n", true},
      {"a header 200,000 deep", "[" + dotted(200000) + "]\nx = 1\n", true},
      {"a dotted key 20,000 deep", "[services]\n" + dotted(20000) + " = 1\n", true},
      {"inline tables 40 deep", inlineTables(40), true},
      {"a header and key together past the limit", "[" + dotted(10) + "]\n" + dotted(10) + " = 1\n", true},
      {"sixteen levels in all", "[" + dotted(15) + "]\nx = 1.5\n", false},
      // The limit is the message's: sixteen tables deep is allowed, seventeen are "more than 16".
      {"a header sixteen tables deep", "[" + dotted(16) + "]\nx = 1\n", false},
      {"a header sixteen deep and a float", "[" + dotted(16) + "]\nx = 1.5\n", false},
      {"a header seventeen tables deep", "[" + dotted(17) + "]\nx = 1\n", true},
      {"a dotted key sixteen tables deep", "[services]\n" + dotted(16) + " = 1\n", false},
      {"a dotted key seventeen tables deep", "[services]\n" + dotted(17) + " = 1\n", true},
      {"inline tables sixteen deep", inlineTables(16), false},
      {"inline tables seventeen deep", inlineTables(17), true},
      {"dots inside quotes and comments", "[services]\ntime_host = \"" + dotted(40) + "\" # " + dotted(40) + "\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Log::clearCaptured();
    Config conf = Config::parse(c.text, "deep.toml");
    EXPECT_EQ(conf.ok(), !c.refused) << conf.error();
    // An accepted file must log no error at all, and a refused one exactly one, however deep it
    // goes.
    EXPECT_EQ(lines(engine::LogLevel::Error).size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_NE(conf.error().find("nested more than 16 levels"), std::string::npos) << conf.error();
      EXPECT_FALSE(conf.has("a.a"));
    }
  }
}

TEST_F(ConfigTest, TheSampleFileIsValidAndKnowsEveryKey) {
  // The path starts from the source folder given by the build, so the test does not depend on the
  // directory it is run from.
  Config c = Config::load(std::filesystem::path(SPOTON_SOURCE_DIR) / "assets/config.sample.toml");
  EXPECT_TRUE(c.ok()) << c.error();
  // An unknown key would log a warning, so an empty list means the sample has none. The loop below
  // checks the other direction: a key added to knownKeys() must also be added to the sample.
  EXPECT_TRUE(lines(engine::LogLevel::Warning).empty());
  for (const Config::KnownKey& k : Config::knownKeys()) EXPECT_TRUE(c.has(k.key)) << k.key;
}

}  // namespace
