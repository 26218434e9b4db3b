// The two outside services over real TLS, against a loopback server whose certificate comes
// from a CA the test makes and hands to the web client.
#include <chrono>
#include <functional>
#include <thread>

#include "ads_fixture.h"
#include "tls_loopback.h"

namespace {

// Runs ADCensor's region and time requests through the live web client against a local TLS server,
// and checks the resulting flags, the server's record of requests and the log. A test sets the
// server's reply first, then triggers a check, which starts the requests and returns at once with
// the fallback answer. Frames must then be stepped until the replies have been handled. After a
// failure the region stays restricted, the real time stays unknown, and timeRequesting is false
// again.
const char* const kTimePath = "/api/time/getapi.php";

class LoopbackServicesTest : public adstest::AdsTest {
 protected:
  LoopbackServicesTest()
      : ca(adstest::makeCertificateAuthority(dir, "ca", "spoton ads test CA")),
        server(adstest::makeServerCertificate(dir, "server", ca, "IP:127.0.0.1")) {
    // The base fixture has already chosen canned replies and example hosts. These lines replace
    // both, and the CA must be in place before the first request or the handshake fails.
    web().setMode(engine::WebMode::Live);
    web().setCaFile(ca.certFile);
    useServices(server.hostAndPort(), server.hostAndPort());
    MyDebugger::debugMode = true;
  }
  void useServices(const std::string& timeHost, const std::string& regionHost) {
    AdServiceSettings s;
    s.timeHost = timeHost;
    s.regionHost = regionHost;
    // Fixed, easily recognised values, so that tests can look for them in the request and in the
    // log.
    s.timeId = "7788";
    s.timeKey = "loopback-key-secret";
    ADCensor::SetServiceSettings(s);
  }
  // Runs frames until `done` or ten seconds of wall time have passed (a stall, not a figure).
  bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first step, so a state already reached costs no frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      eng.step(0.02f);
      // The server answers in real time, not frame time, so the loop gives it a moment between
      // steps.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // An empty request list is not enough, because the routine that handles the reply may still be
  // running. Both counts must reach zero.
  bool regionRequestsDone() { return runUntil([&] { return web().inFlight() == 0 && engine::world::scheduler().routineCount() == 0; }); }

  // The order of these members matters: the CA files are written into dir, and the server's
  // certificate is signed by ca. Members are built in this order and destroyed in reverse.
  adstest::TempDir dir;
  adstest::PemPair ca;
  adstest::TlsLoopbackServer server;
};

}  // namespace

TEST_F(LoopbackServicesTest, RegionInsideAndOutsideTheCityList) {
  ASSERT_TRUE(server.running());
  ADManager::CurrentAD();  // region rule only
  server.setReply("/getIp", {200, region("北京市", "北京市")});
  // No region is known yet, so the answer is no; this same call starts the request.
  EXPECT_FALSE(ADCensor::CanShowCustom(true));
  ASSERT_TRUE(regionRequestsDone());
  EXPECT_TRUE(ADCensor::gotAreaInfo);
  EXPECT_TRUE(ADCensor::InRestrictArea());
  EXPECT_FALSE(ADCensor::CanShowCustom(true));

  ADCensor::gotAreaInfo = false;  // ask once more, now from somewhere else
  server.setReply("/getIp", {200, region("昆明市", "云南省")});
  ADCensor::RequestAdress();
  ASSERT_TRUE(regionRequestsDone());
  EXPECT_FALSE(ADCensor::InRestrictArea());
  EXPECT_TRUE(ADCensor::CanShowCustom(true));
  // Two requests in all: the checks made after each answer used the stored region and asked
  // nothing.
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/getIp", "/getIp"}));
}

TEST_F(LoopbackServicesTest, TheTimeServiceGetsTheAccountButNothingShowsIt) {
  ADCensor censor(1734606000, true, BlackADType::TimeStemp);
  server.setReply(kTimePath, {200, R"({"code":1,"msg":1734606100})"});
  // The result is ignored; the call is there to start the time request.
  ADCensor::CanShowCustom(true);
  ASSERT_TRUE(runUntil([] { return !ADCensor::timeRequesting; }));
  EXPECT_TRUE(ADCensor::gotRealTime);
  EXPECT_EQ(ADCensor::_bjNow, 1734606100);
  // Proves that the id and key really were sent, so the log search below has something to find.
  EXPECT_EQ(server.targets(), (std::vector<std::string>{"/api/time/getapi.php?id=7788&key=loopback-key-secret&type=1"}));
  for (auto& line : logTexts()) {
    EXPECT_EQ(line.find("loopback-key-secret"), std::string::npos) << line;
    EXPECT_EQ(line.find("7788"), std::string::npos) << line;
  }
}

TEST_F(LoopbackServicesTest, AZeroTimeIsTheRateLimit) {
  ADCensor censor(1734606000, true, BlackADType::TimeStemp);
  server.setReply(kTimePath, {200, R"({"code":0,"msg":0})"});
  ADCensor::CanShowCustom(true);
  ASSERT_TRUE(runUntil([] { return !ADCensor::timeRequesting; }));
  EXPECT_FALSE(ADCensor::gotRealTime);
  EXPECT_TRUE(loggedExactly("时间api调用频次过快，请间隔一分钟再试: 0"));
  ADCensor::CanShowCustom(true);  // the next check asks again at once
  EXPECT_TRUE(ADCensor::timeRequesting);
  // Waits for the second request to finish, so that the server has counted it.
  ASSERT_TRUE(runUntil([] { return !ADCensor::timeRequesting; }));
  EXPECT_EQ(server.targets().size(), 2u);
}

TEST_F(LoopbackServicesTest, MalformedBodiesChangeNothing) {
  ADCensor censor(0, true, BlackADType::TimeStemp | BlackADType::Area);
  ADCensor::BlockTime = -1;  // block time long past, so the region is asked too
  // The region body breaks off in the middle. The time body is HTML with status 200, so it is the
  // parsing that must reject it, not the status.
  server.setReply("/getIp", {200, R"({"code":0,"data":{"city":"昆明市","province":)"});
  server.setReply(kTimePath, {200, "<html><body>502 Bad Gateway</body></html>"});
  ADCensor::CanShowCustom(true);
  ASSERT_TRUE(regionRequestsDone());
  EXPECT_FALSE(ADCensor::gotAreaInfo);
  EXPECT_TRUE(ADCensor::InRestrictArea());
  EXPECT_FALSE(ADCensor::gotRealTime);
  EXPECT_FALSE(ADCensor::timeRequesting);
  EXPECT_TRUE(logged("region answer from https://127.0.0.1:"));
  EXPECT_TRUE(logged("unreadable: not valid JSON"));
}

TEST_F(LoopbackServicesTest, TransportErrorsAreLoggedAndTheFallbacksHold) {
  // Must stay alive until the requests are over, as it holds the port that refuses connections.
  adstest::RefusingPort refused;
  const std::string nowhere = "127.0.0.1:" + std::to_string(refused.port());
  // The region on a closed port; the time on a server whose certificate no trusted CA signed.
  adstest::PemPair strangerCa = adstest::makeCertificateAuthority(dir, "stranger", "someone else");
  // The certificate names the right address, so the unknown signer is the one thing wrong with it.
  adstest::TlsLoopbackServer impostor(adstest::makeServerCertificate(dir, "impostor", strangerCa, "IP:127.0.0.1"));
  impostor.setReply(kTimePath, {200, R"({"code":1,"msg":1734606100})"});  // refused before it is read
  useServices(impostor.hostAndPort(), nowhere);

  ADCensor censor(0, true, BlackADType::TimeStemp | BlackADType::Area);
  ADCensor::BlockTime = -1;
  ADCensor::CanShowCustom(true);
  ASSERT_TRUE(regionRequestsDone());
  EXPECT_TRUE(logged("Failed to get city address: "));
  EXPECT_TRUE(logged("Error: "));
  EXPECT_TRUE(ADCensor::InRestrictArea());
  EXPECT_FALSE(ADCensor::gotAreaInfo);
  EXPECT_FALSE(ADCensor::gotRealTime);
  EXPECT_FALSE(ADCensor::timeRequesting);
  // The key is part of the request's address, so an error text that quoted the full address would
  // reveal it.
  for (auto& line : logTexts()) EXPECT_EQ(line.find("loopback-key-secret"), std::string::npos) << line;
}

TEST_F(LoopbackServicesTest, ASlowAnswerPastTheTimeoutIsATransportError) {
  web().setTotalTimeoutSeconds(0.5);
  ADCensor censor(0, true, BlackADType::TimeStemp | BlackADType::Area);
  ADCensor::BlockTime = -1;
  // Both replies are valid but come after 3 seconds, past the 0.5 second limit. Had this one been
  // used, Kunming would have lifted the restriction, as in the first test.
  server.setReply("/getIp", {200, region("昆明市", "云南省"), 3.0});
  server.setReply(kTimePath, {200, R"({"code":1,"msg":1734606100})", 3.0});
  ADCensor::CanShowCustom(true);
  ASSERT_TRUE(regionRequestsDone());
  EXPECT_TRUE(logged("Failed to get city address: "));
  EXPECT_TRUE(ADCensor::InRestrictArea());
  EXPECT_FALSE(ADCensor::gotRealTime);
  EXPECT_FALSE(ADCensor::timeRequesting);
}
