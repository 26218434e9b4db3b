#pragma once
// A fresh engine per test with the advertising classes as if the program had just started:
// shared state reset, the scripted host answering, web requests canned (no network), and the
// device clock set to a known moment in China time.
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
#include "scenes/game_statics.h"
#include "support/engine_fixture.h"
#include "platform/host/host_bridge.h"
#include "platform/host/scripted_host.h"
#include "platform/time/device_clock.h"
#include "platform/web/web_client.h"

namespace adstest {

// Both services configured (the canned answers stand in for them); a test of the
// unconfigured state sets empty hosts itself.
inline AdServiceSettings testServices() {
  AdServiceSettings s;
  s.timeHost = "time.example.test";
  s.regionHost = "region.example.test";
  return s;
}

inline void resetAdsState() {
  resetGameStatics();
  ADCensor::SetServiceSettings(testServices());
}

class AdsTest : public testing_support::EngineTest {
 protected:
  AdsTest() {
    resetAdsState();
    host().setMode("scripted");
    web().setMode(engine::WebMode::Canned);
    setClock("2024-06-03 10:00:00", 8 * 60);  // a Monday, Beijing time
  }
  ~AdsTest() override {
    eng.reset();
    resetAdsState();
  }

  engine::HostBridge& host() { return engine::world::system<engine::HostBridge>(); }
  engine::WebClient& web() { return engine::world::system<engine::WebClient>(); }
  engine::DeviceClock& clock() { return engine::world::system<engine::DeviceClock>(); }

  void setClock(const char* local, int offsetMinutes) {
    clock().set(*engine::DateTime::parse(local), offsetMinutes);
  }

  // Host method names called since the last look.
  std::vector<std::string> hostCalls() {
    std::vector<std::string> out;
    for (auto& c : host().scripted()->takeCalls()) out.push_back(c.method);
    return out;
  }
  // Paths of the web requests made since the last look.
  std::vector<std::string> webPaths() {
    std::vector<std::string> out;
    for (auto& r : web().requestsSince()) {
      std::string url = r.url;
      size_t start = url.find('/', url.find("://") + 3);
      size_t end = url.find('?');
      out.push_back(start == std::string::npos ? "" : url.substr(start, end == std::string::npos ? end : end - start));
    }
    return out;
  }
  void cannedReply(const std::string& path, const std::string& body, int status = 200) {
    engine::CannedReply r;
    r.status = status;
    r.body = body;
    web().queueCannedReply(path, r);
  }
  void cannedError(const std::string& path, const std::string& error) {
    engine::CannedReply r;
    r.error = error;
    web().queueCannedReply(path, r);
  }
  // Texts of the captured log lines, in order.
  std::vector<std::string> logTexts() const {
    std::vector<std::string> out;
    for (auto& l : engine::Log::captured()) out.push_back(l.text);
    return out;
  }
  bool loggedExactly(const std::string& line) const {
    for (auto& l : engine::Log::captured())
      if (l.text == line) return true;
    return false;
  }
  static std::string region(const std::string& city, const std::string& province) {
    return R"({"code":0,"data":{"country":"中国","province":")" + province + R"(","city":")" + city +
           R"(","ip":"1.2.3.4","server_time":1717380000}})";
  }
};

}  // namespace adstest
