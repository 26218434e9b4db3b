// The rules' data: region and Beijing time from the web (canned answers here; the loopback
// test talks real TLS), and the built-in holiday calendars.
#include "ads/AddressResponseBody.h"
#include "ads/AdsSetup.h"
#include "ads/TimeBeijingResponseBody.h"
#include "ads_fixture.h"
#include "platform/config/config.h"
#include "platform/core/reflect_json.h"

namespace {

// The web tests queue canned replies by path, start a request through ADCensor, step frames until
// the answer is in, then read ADCensor's static fields, the captured log and the requested paths.
// A reply has to be queued before the check that starts the request. Reading webPaths() also
// empties it, so each reading counts only the requests since the one before. The configuration
// tests at the end send no request: they parse short texts and look at the settings, URLs and log
// lines that come out.
class RemoteDataTest : public adstest::AdsTest {
 protected:
  // The City, Province and Beijing time lines that tests search for belong to debug logging, so it
  // is on before each test body; gtest builds a new fixture object for each test.
  RemoteDataTest() { MyDebugger::debugMode = true; }
  // Lets a started request come back (canned answers complete in the frame's routine pass).
  void settle() { steps(2); }
};

}  // namespace

// Either match is enough: 承德市 is restricted through its province 北京市 alone.
TEST_F(RemoteDataTest, TheRegionAnswerDecidesByCityOrProvince) {
  struct Case {
    const char* city;
    const char* province;
    bool restricted;
  };
  const Case cases[] = {
      {"东莞市", "广东省", true},    // city match
      {"承德市", "北京市", true},    // province match (the one list serves both)
      {"昆明市", "云南省", false},   // neither
      {"上海", "上海", false},       // exact equality only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.city);
    // The region answer sits in static state that outlives a row. Without the reset, the flag set
    // by the row before could satisfy the gotAreaInfo check even if this row's answer never
    // arrived.
    ADCensor::resetSharedState();
    cannedReply("/getIp", region(c.city, c.province));
    // Asks directly rather than through CanShowCustom, so the rules in force have no part in
    // whether the request goes out.
    ADCensor::RequestAdress();
    settle();
    EXPECT_TRUE(ADCensor::gotAreaInfo);
    EXPECT_EQ(ADCensor::InRestrictArea(), c.restricted);
    EXPECT_TRUE(loggedExactly(std::string("City:") + c.city));
    EXPECT_TRUE(loggedExactly(std::string("Province:") + c.province));
  }
}

TEST_F(RemoteDataTest, AFailedRegionRequestLeavesThePlayerRestrictedAndIsAskedAgain) {
  ADManager::CurrentAD();  // region rule only
  // The name in each row also picks how the reply is served below. The HTTP error row carries a
  // complete answer for an unrestricted city, so only its 503 status can make it fail.
  const std::pair<const char*, std::string> failures[] = {
      {"transport error", ""},
      {"not JSON", "<html>busy</html>"},
      {"no data", R"({"code":0})"},
      {"data not an object", R"({"code":0,"data":"昆明市"})"},
      {"city of the wrong type", R"({"code":0,"data":{"city":5,"province":"云南省"}})"},
      {"province of the wrong type", R"({"code":0,"data":{"city":"昆明市","province":null}})"},
      {"nested far too deep", std::string(5000, '[') + std::string(5000, ']')},
      {"HTTP error", R"({"code":0,"data":{"city":"昆明市","province":"云南省"}})"},
  };
  for (auto& [what, body] : failures) {
    SCOPED_TRACE(what);
    // Drops the paths left by the row before, so that the count of two below belongs to this row
    // alone.
    webPaths();
    if (std::string(what) == "transport error") cannedError("/getIp", "Couldn't connect to server");
    else if (std::string(what) == "HTTP error") cannedReply("/getIp", body, 503);
    else cannedReply("/getIp", body);
    // With no region known the check refuses the advert and starts the first request of this row.
    EXPECT_FALSE(ADCensor::CanShowCustom(true));
    settle();
    EXPECT_FALSE(ADCensor::gotAreaInfo);
    EXPECT_TRUE(ADCensor::InRestrictArea());
    EXPECT_FALSE(ADCensor::CanShowCustom(true));  // and the next check asks again
    EXPECT_EQ(webPaths(), (std::vector<std::string>{"/getIp", "/getIp"}));
    // Lets the second request finish inside this row; left in flight, it could take the next row's
    // canned reply or change the state that row checks.
    settle();
  }
  // The log is not cleared between rows, so the line from the transport error row is still there
  // after the loop.
  EXPECT_TRUE(logged("Failed to get city address: Couldn't connect to server"));
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  for (const auto& line : engine::Log::captured())
    if (line.text.rfind("Failed to get city address", 0) == 0) {
      EXPECT_EQ(line.level, engine::LogLevel::Error);
    }
}

TEST_F(RemoteDataTest, ARegionAnswerIsJudgedOnlyByTheFieldsTheRuleReads) {
  // code, country, ip and server_time are never examined: odd types there do not matter.
  const char* bodies[] = {
      R"({"code":"0","data":{"city":"昆明市","province":"云南省"}})",
      R"({"code":null,"data":{"country":5,"city":"昆明市","province":"云南省","ip":[],"server_time":"now"}})",
      R"({"code":{"ok":true},"data":{"city":"昆明市","province":"云南省","server_time":1.5}})",
  };
  for (const char* body : bodies) {
    SCOPED_TRACE(body);
    std::string why;
    auto answer = AddressResponseBody::FromJson(body, why);
    ASSERT_TRUE(answer) << why;
    EXPECT_EQ(answer->data.city, "昆明市");
    EXPECT_EQ(answer->data.province, "云南省");
  }
  ADManager::CurrentAD();  // region rule only
  // One of the bodies also goes the whole way through request and rule: its code is text instead
  // of a number, yet the region ends up known and unrestricted.
  cannedReply("/getIp", bodies[0]);
  EXPECT_FALSE(ADCensor::CanShowCustom(true));
  settle();
  EXPECT_TRUE(ADCensor::gotAreaInfo);
  EXPECT_FALSE(ADCensor::InRestrictArea());
}

TEST_F(RemoteDataTest, SeveralRegionRequestsMayBeInFlightAndTheLastAnswerDecides) {
  // Called for its effect, the result being unused: the configuration it puts in force has the
  // region rule alone, so no time request gets into the count of paths.
  ADManager::CurrentAD();
  // Replies queued for one path are used in turn, so the first request gets 深圳市 and the second
  // 昆明市. The result expected below is that of the second.
  cannedReply("/getIp", region("深圳市", "广东省"));
  cannedReply("/getIp", region("昆明市", "云南省"));
  EXPECT_FALSE(ADCensor::CanShowCustom(true));
  EXPECT_FALSE(ADCensor::CanShowCustom(true));  // no guard: a second request goes out
  EXPECT_EQ(webPaths().size(), 2u);
  settle();
  EXPECT_FALSE(ADCensor::InRestrictArea());
  EXPECT_TRUE(ADCensor::CanShowCustom(true));
  EXPECT_TRUE(webPaths().empty());  // known now: no more requests
}

TEST_F(RemoteDataTest, TheServiceTimeIsStoredAndTicksOnGameTime) {
  constexpr float kQuarter = 0.25f;  // exact in binary, so four frames are exactly one second
  // The object is not used by name again: constructing it sets the rules that the static
  // CanShowCustom applies. Its stamp equals the time served, and the advert is expected one second
  // later.
  ADCensor censor(1734606000, true, BlackADType::TimeStemp);
  cannedReply("/api/time/getapi.php", R"({"code":1,"msg":1734606000})");
  EXPECT_FALSE(ADCensor::CanShowCustom(true));  // asks; nothing known yet
  EXPECT_TRUE(ADCensor::timeRequesting);
  steps(1, kQuarter);
  EXPECT_TRUE(ADCensor::gotRealTime);
  EXPECT_FALSE(ADCensor::timeRequesting);
  EXPECT_EQ(ADCensor::bjNow(), 1734606000);
  EXPECT_TRUE(loggedExactly("北京时间: 1734606000"));

  steps(1, kQuarter);  // the first tick comes on the next frame
  EXPECT_EQ(ADCensor::bjNow(), 1734606001);
  EXPECT_TRUE(ADCensor::CanShowCustom(true));
  steps(4, kQuarter);  // then one a second of game time
  EXPECT_EQ(ADCensor::bjNow(), 1734606002);

  // Sixty seconds with game time stopped: the clock is sixty seconds behind from then on.
  engine::Time::setTimeScale(0);
  // 240 frames of 0.25 s make sixty seconds, none of them game time at scale 0. A clock on real
  // time would read 1734606063 at the check below instead of 1734606003.
  steps(240, kQuarter);
  engine::Time::setTimeScale(1);
  steps(4, kQuarter);
  EXPECT_EQ(ADCensor::bjNow(), 1734606003);
  // Throws away the request made at the start, so the next reading shows only what the following
  // check sends.
  webPaths();
  ADCensor::CanShowCustom(true);
  EXPECT_TRUE(webPaths().empty());  // and it is never asked for again
}

TEST_F(RemoteDataTest, AFailedTimeRequestKeepsTheTimeMissingAndCanBeRetriedAtOnce) {
  ADCensor censor(1734606000, true, BlackADType::TimeStemp);
  // Every row must leave the time unset. The value past 64 bits is about 1e20, while even an
  // unsigned 64-bit integer ends near 1.8e19, so it has to be refused rather than cut or wrapped.
  const std::pair<const char*, std::string> failures[] = {
      {"rate limit", R"({"code":0,"msg":0})"},
      {"transport error", ""},
      {"not JSON", "Too many requests"},
      {"msg as text", R"({"code":0,"msg":"1734606000"})"},
      {"msg with a fraction", R"({"code":0,"msg":1734606000.5})"},
      {"msg past 64 bits", R"({"code":0,"msg":99999999999999999999})"},
      {"a list", R"([1734606000])"},
  };
  for (auto& [what, body] : failures) {
    SCOPED_TRACE(what);
    if (std::string(what) == "transport error") cannedError("/api/time/getapi.php", "Operation timed out");
    else cannedReply("/api/time/getapi.php", body);
    ADCensor::CanShowCustom(true);
    EXPECT_TRUE(ADCensor::timeRequesting);
    ADCensor::CanShowCustom(true);  // one request at a time
    // Two checks, one path: the second found timeRequesting set. From the second row on, the same
    // count also shows that a retry goes out straight after a failure.
    EXPECT_EQ(webPaths().size(), 1u);
    steps(1);
    // A failure has to clear the flag too; if it stayed set, no later check would ask again and
    // the time would be missing for good.
    EXPECT_FALSE(ADCensor::timeRequesting);
    EXPECT_FALSE(ADCensor::gotRealTime);
    EXPECT_EQ(ADCensor::bjNow(), 0);
  }
  EXPECT_TRUE(loggedExactly("时间api调用频次过快，请间隔一分钟再试: 0"));
  EXPECT_TRUE(loggedExactly("Error: Operation timed out"));
}

TEST_F(RemoteDataTest, TheTimeRequestCarriesTheSettingsButNoLogLineShowsThem) {
  AdServiceSettings s;
  s.timeHost = "https://time.example.test/";
  s.regionHost = "region.example.test:8443";
  s.timeId = "10042";
  s.timeKey = "s3cr&t key";
  ADCensor::SetServiceSettings(s);
  // The id and key are percent-encoded: an ampersand left as it is would end the key and begin
  // another query parameter.
  EXPECT_EQ(ADCensor::TimeServiceUrl(),
            "https://time.example.test/api/time/getapi.php?id=10042&key=s3cr%26t%20key&type=1");
  EXPECT_EQ(ADCensor::RegionServiceUrl(), "https://region.example.test:8443/getIp");

  ADCensor censor(0, true, BlackADType::TimeStemp | BlackADType::Area);
  // A failed request is used because its error text is written to the log, one more place where
  // the URL could slip out.
  cannedError("/api/time/getapi.php", "SSL peer certificate was not OK");
  ADCensor::CanShowCustom(true);
  steps(2);
  auto requests = web().requestsSince();
  // With no recorded request the loop below would pass without having checked anything.
  ASSERT_FALSE(requests.empty());
  for (auto& r : requests) {
    EXPECT_EQ(r.url.find("10042"), std::string::npos) << r.url;
    // Searches for the opening letters of the key, which percent-encoding leaves unchanged, so a
    // plain copy and an encoded one would both be found.
    EXPECT_EQ(r.url.find("s3cr"), std::string::npos) << r.url;
  }
  for (auto& line : logTexts()) {
    EXPECT_EQ(line.find("10042"), std::string::npos) << line;
    EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;
  }
  // The static fields as reflection shows them to an inspector; the settings must not be readable
  // there either.
  const std::string inspected = ADCensor::staticType().staticsJson().dump();
  EXPECT_EQ(inspected.find("10042"), std::string::npos);
  EXPECT_EQ(inspected.find("s3cr"), std::string::npos);
}

TEST_F(RemoteDataTest, AnUnconfiguredServiceIsNeverAskedAndTheFallbacksHold) {
  ADCensor::SetServiceSettings({});
  // Live instead of canned, so the silence below is due to the empty hosts and not to the canned
  // mode.
  web().setMode(engine::WebMode::Live);
  ADCensor censor(0, true, BlackADType::Area | BlackADType::WorkDay);
  // Several checks, because a missing answer normally makes the next check ask again.
  for (int check = 0; check < 3; ++check) {
    EXPECT_FALSE(ADCensor::CanShowCustom(true));
    settle();
  }
  EXPECT_TRUE(web().requestsSince().empty()) << "no request goes to a service that has no host";
  for (const auto& line : engine::Log::captured()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  EXPECT_TRUE(ADCensor::InRestrictArea());
  EXPECT_FALSE(ADCensor::gotRealTime);
  // The flag must not be raised when nothing is sent, since no answer would come to lower it.
  EXPECT_FALSE(ADCensor::timeRequesting);
  EXPECT_TRUE(ADCensor::IsWorkDay());  // no time: counted as a workday
}

TEST_F(RemoteDataTest, StartUpSaysOnceWhichServicesAreNotConfigured) {
  struct Case {
    const char* config;
    const char* line;  // nullptr: nothing said
  } cases[] = {
      {"", "The region and time services are not configured (services.region_host, services.time_host): no request "
           "is made to them; adverts restricted by region stay off; rules that need the Beijing time go without it"},
      {"[services]\ntime_host = \"t.example.test\"\n",
       "The region service is not configured (services.region_host): no request is made to it; adverts restricted "
       "by region stay off"},
      {"[services]\nregion_host = \"r.example.test\"\n",
       "The time service is not configured (services.time_host): no request is made to it; rules that need the "
       "Beijing time go without it"},
      {"[services]\ntime_host = \"t.example.test\"\nregion_host = \"r.example.test\"\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    // Each row counts only the lines of its own ConfigureAds call.
    engine::Log::clearCaptured();
    ConfigureAds(engine::Config::parse(c.config, "services.toml"));
    int mentions = 0;
    // The comparison adds 1 for a line with these words and 0 otherwise. With both hosts missing
    // the total must still be 1: one joint message, not one for each service.
    for (const auto& line : engine::Log::captured()) mentions += line.text.find("not configured") != std::string::npos;
    EXPECT_EQ(mentions, c.line ? 1 : 0);
    if (c.line) {
      EXPECT_TRUE(loggedExactly(c.line));
    }
  }
}

TEST_F(RemoteDataTest, AHostWrittenWithASchemeIsRefusedAtLoad) {
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {{"region_host", "http://region.example.test"},
               {"time_host", "https://time.example.test"},
               {"region_host", "ftp://region.example.test/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    engine::Log::clearCaptured();
    AdServiceSettings s = AdServiceSettings::FromConfig(
        engine::Config::parse(std::string("[services]\n") + c.key + " = \"" + c.value + "\"\n", "scheme.toml"));
    // A refused host leaves the field empty, the same as an unconfigured service, so no request is
    // made to it. The key is wrapped in std::string because comparing two char pointers would
    // compare addresses.
    EXPECT_EQ(std::string(c.key) == "region_host" ? s.regionHost : s.timeHost, "");
    int errors = 0;
    for (const auto& line : engine::Log::captured())
      if (line.level == engine::LogLevel::Error) {
        ++errors;
        EXPECT_NE(line.text.find("hosts are written without a scheme"), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(std::string("services.") + c.key), std::string::npos) << line.text;
      }
    EXPECT_EQ(errors, 1);
  }
  // The counterpart: the colon before a port must not be taken for part of a scheme.
  AdServiceSettings plain = AdServiceSettings::FromConfig(
      engine::Config::parse("[services]\nregion_host = \"region.example.test:8443\"\n", "plain.toml"));
  EXPECT_EQ(plain.regionHost, "region.example.test:8443");
}

// Only a host name or IP literal with an optional port goes into the request's URL.
TEST_F(RemoteDataTest, AHostIsANameOrAddressWithAnOptionalPortAndNothingElse) {
  // Ports run from 1 to 65535, hence the rows with 0 and 65536. An IPv6 address needs both
  // brackets, which keep its own colons apart from the one before the port.
  struct Case {
    const char* value;
    bool accepted;
  } cases[] = {{"region.example.test", true},  {"region.example.test:8443", true}, {"localhost", true},
               {"192.0.2.7", true},            {"192.0.2.7:443", true},            {"[2001:db8::7]:8443", true},
               {"[::1]", true},                {"host name", false},               {"host/path", false},
               {"user@host", false},           {"host:", false},                   {"host:0", false},
               {"host:65536", false},          {"host:80x", false},                {"-host.example", false},
               {"host..example", false},       {"host?x=1", false},                {"[::1", false},
               {"[::1]8443", false},           {"ho\u00e9st", false},              {"host#frag", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    engine::Log::clearCaptured();
    AdServiceSettings s = AdServiceSettings::FromConfig(
        engine::Config::parse(std::string("[services]\nregion_host = \"") + c.value + "\"\n", "host.toml"));
    // An accepted host is kept character for character; a refused one is dropped whole, never
    // trimmed to its valid part.
    EXPECT_EQ(s.regionHost, c.accepted ? c.value : "");
    int errors = 0;
    for (const auto& line : engine::Log::captured())
      if (line.level == engine::LogLevel::Error) {
        ++errors;
        EXPECT_NE(line.text.find("a host is a host name or an IP address with an optional port"), std::string::npos)
            << line.text;
      }
    EXPECT_EQ(errors, c.accepted ? 0 : 1);
  }
}

TEST_F(RemoteDataTest, TheSettingsComeFromTheConfiguration) {
  // The fixture has turned debug mode on; it is turned off here so that the check below can only
  // pass through the [debug] section.
  MyDebugger::debugMode = false;
  const engine::Config config = engine::Config::parse(R"(
[services]
time_host = "time.example.test"
region_host = "region.example.test"
time_id = "abc"
time_key = "k-1"
[debug]
enabled = true
)",
                                                      "test config");
  // Stops here on a parse error, with its text, before the URLs are compared.
  ASSERT_TRUE(config.ok()) << config.error();
  ConfigureAds(config);
  EXPECT_EQ(ADCensor::TimeServiceUrl(), "https://time.example.test/api/time/getapi.php?id=abc&key=k-1&type=1");
  EXPECT_EQ(ADCensor::RegionServiceUrl(), "https://region.example.test/getIp");
  EXPECT_TRUE(MyDebugger::debugMode);
  EXPECT_FALSE(ADCensor::unrestrictAD);  // the log lines only, never the adverts

  RegisterAdsTypes();
  EXPECT_NE(engine::TypeRegistry::instance().find("MyDebugger"), nullptr);
  EXPECT_NE(engine::TypeRegistry::instance().find("chart_Ads"), nullptr);
}
