// ADCensor's data: the Beijing-time and IP-region requests, the one-second clock and the
// built-in holiday calendars.
#include <algorithm>
#include <cctype>
#include <string>
#include <memory>

#include "ads/ADCensor.h"
#include "ads/AddressResponseBody.h"
#include "ads/TimeBeijingResponseBody.h"
#include "platform/config/config.h"
#include "platform/core/log.h"
#include "platform/engine.h"
#include "platform/web/web_client.h"

namespace {

// "https://" + host, with a scheme or trailing slash the operator may have written dropped.
std::string serviceBase(std::string host) {
  if (host.rfind("https://", 0) == 0) host.erase(0, 8);
  while (!host.empty() && host.back() == '/') host.pop_back();
  return "https://" + host;
}

// Percent-encodes everything but the unreserved characters, so an id or key cannot break the
// query apart.
std::string queryValue(std::string_view value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

bool inList(const std::string& name) {
  const auto& list = ADCensor::RestrictedCities();
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Clears timeRequesting however the time routine ends: answered, failed, or stopped with its
// object.
struct TimeRequestGuard {
  ~TimeRequestGuard() { ADCensor::timeRequesting = false; }
};

bool isDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A DNS name (letters, digits and hyphens in dot-separated labels of 1..63, no hyphen at a
// label's ends) or a dotted IPv4 address.
bool isHostName(std::string_view s) {
  if (s.empty() || s.size() > 253) return false;
  if (s.back() == '.') s.remove_suffix(1);  // a fully qualified name
  size_t from = 0;
  while (true) {
    const size_t dot = s.find('.', from);
    const std::string_view label = s.substr(from, dot == std::string_view::npos ? std::string_view::npos : dot - from);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    from = dot + 1;
  }
}

// "[v6 address]": hexadecimal digits, colons and dots only (a v4 tail), at least two colons.
bool isBracketedV6(std::string_view s) {
  if (s.size() < 4 || s.front() != '[' || s.back() != ']') return false;
  s = s.substr(1, s.size() - 2);
  if (std::count(s.begin(), s.end(), ':') < 2) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.'; });
}

// A host name or IP literal with an optional ":port" (1..65535), and nothing else: no scheme,
// path, query, user or blank, since the value is written straight into the request's URL.
bool isHostAndPort(std::string_view s) {
  std::string_view host = s, port;
  if (!s.empty() && s.front() == '[') {
    const size_t close = s.find(']');
    if (close == std::string_view::npos) return false;
    host = s.substr(0, close + 1);
    if (close + 1 < s.size()) {
      if (s[close + 1] != ':') return false;
      port = s.substr(close + 2);
      if (port.empty()) return false;
    }
    if (!isBracketedV6(host)) return false;
  } else {
    const size_t colon = s.find(':');
    if (colon != std::string_view::npos) {
      host = s.substr(0, colon);
      port = s.substr(colon + 1);
      if (port.empty()) return false;
    }
    if (!isHostName(host)) return false;
  }
  if (!port.empty()) {
    if (!isDigits(port) || port.size() > 5) return false;
    const int n = std::stoi(std::string(port));
    if (n < 1 || n > 65535) return false;
  }
  return true;
}

// A host with a scheme in front would become "https://http://name/…" and fail much later as
// an unresolvable host "http"; a path, a user or a blank would change the request itself. Both
// are refused where the operator can see why.
std::string hostSetting(const engine::Config& config, const char* key) {
  std::string host = config.getString(key);
  if (host.empty()) return host;
  if (host.find("://") != std::string::npos) {
    engine::Log::error(std::string("Config ") + key + " = \"" + host +
                       "\" is refused: hosts are written without a scheme (name or name:port, for example "
                       "region.example.com; the game always uses https). The service counts as not configured.");
    return {};
  }
  if (!isHostAndPort(host)) {
    engine::Log::error(std::string("Config ") + key + " = \"" + host +
                       "\" is refused: a host is a host name or an IP address with an optional port and nothing "
                       "else (for example region.example.com, region.example.com:8443, 192.0.2.7 or [2001:db8::7]:8443). "
                       "The service counts as not configured.");
    return {};
  }
  return host;
}

}  // namespace

AdServiceSettings AdServiceSettings::FromConfig(const engine::Config& config) {
  AdServiceSettings s;
  s.timeHost = hostSetting(config, "services.time_host");
  s.regionHost = hostSetting(config, "services.region_host");
  s.timeId = config.getString("services.time_id");
  s.timeKey = config.getString("services.time_key");
  return s;
}

std::string AdServiceSettings::UnconfiguredNote() const {
  const bool noRegion = regionHost.empty(), noTime = timeHost.empty();
  if (!noRegion && !noTime) return {};
  std::string which = noRegion && noTime ? "The region and time services are"
                      : noRegion         ? "The region service is"
                                         : "The time service is";
  std::string out = which + " not configured (" +
                    (noRegion && noTime ? "services.region_host, services.time_host"
                     : noRegion         ? "services.region_host"
                                        : "services.time_host") +
                    "): no request is made to " + (noRegion && noTime ? "them" : "it");
  if (noRegion) out += "; adverts restricted by region stay off";
  if (noTime) out += "; rules that need the Beijing time go without it";
  return out;
}

void ADCensor::SetServiceSettings(AdServiceSettings settings) { services = std::move(settings); }

const std::vector<std::string>& ADCensor::RestrictedCities() {
  static const std::vector<std::string> kCities = {"广州市", "厦门市", "北京市", "深圳市", "长沙市", "南京市",
                                                   "东莞市", "杭州市", "重庆市", "成都市", "武汉市", "上海市"};
  return kCities;
}

std::string ADCensor::TimeServiceUrl() {
  return serviceBase(services.timeHost) + "/api/time/getapi.php?id=" + queryValue(services.timeId) +
         "&key=" + queryValue(services.timeKey) + "&type=1";
}

std::string ADCensor::RegionServiceUrl() { return serviceBase(services.regionHost) + "/getIp"; }

// ---- Beijing time ----------------------------------------------------------------------------

void ADCensor::RequestRealTime() {
  if (gotRealTime || !useRealTime || timeRequesting) return;
  if (services.timeHost.empty()) return;  // not configured: said once at start-up
  timeRequesting = true;
  ADCensor& owner = Instance();
  // A routine that cannot start would never clear the flag itself.
  if (owner.startRoutine(owner.RealTimeRoutine()) == 0) timeRequesting = false;
}

engine::Routine ADCensor::RealTimeRoutine() {
  TimeRequestGuard guard;
  auto request = engine::world::system<engine::WebClient>().get(TimeServiceUrl());
  co_await request;
  if (!request->error().empty()) {
    // The web layer has already taken the id and key out of its error texts.
    ELog("Error: " + request->error());
    co_return;
  }
  std::string why;
  auto answer = TimeBeijingResponseBody::FromJson(request->text(), why);
  if (!answer) {
    // Counts as a failed request: the time stays missing and the next check asks again.
    engine::Log::warning("Beijing time answer from " + request->url() + " unreadable: " + why);
    co_return;
  }
  if (answer->msg != 0) {
    ELog("北京时间: " + std::to_string(answer->msg));
    _bjNow = answer->msg;
    gotRealTime = true;
    startRoutine(StartClock());
  } else {
    ELog("时间api调用频次过快，请间隔一分钟再试: " + std::to_string(answer->msg));
  }
}

engine::Routine ADCensor::StartClock() {
  // First tick on the next frame, then one a second of game time: the clock stands still
  // while the game is paused, so it falls behind by every pause. It is never resynchronised.
  co_await engine::nextFrame();
  AddTime();
  invokeRepeating("AddTime", 1, 1);
}

void ADCensor::AddTime() { _bjNow += 1; }

// ---- region ----------------------------------------------------------------------------------

void ADCensor::RequestAdress() {
  if (services.regionHost.empty()) return;  // not configured: said once at start-up
  ADCensor& owner = Instance();
  owner.startRoutine(owner.AdressRoutine());
}

engine::Routine ADCensor::AdressRoutine() {
  auto request = engine::world::system<engine::WebClient>().get(RegionServiceUrl());
  co_await request;
  if (!request->error().empty()) {
    engine::Log::error("Failed to get city address: " + request->error());
    co_return;
  }
  std::string why;
  auto answer = AddressResponseBody::FromJson(request->text(), why);
  if (!answer) {
    // Nothing changes: the player counts as restricted until a readable answer comes.
    engine::Log::warning("region answer from " + request->url() + " unreadable: " + why);
    co_return;
  }
  ELog("City:" + answer->data.city);
  ELog("Province:" + answer->data.province);
  InRestrictArea(inList(answer->data.city) || inList(answer->data.province));
}

// ---- holiday calendars -----------------------------------------------------------------------

void ADCensor::RequestSpecialDay() {
  if (gotSpecialDayInfo) return;
  specialDayLists.emplace();
  for (const auto& [year, text] : holidayWebDictionary) {
    if (text.empty()) engine::Log::error("holiday calendar " + std::to_string(year) + " is missing from the program");
    std::string why;
    auto list = SpecialDayList::FromJson(SpecialDayList::ExtractDays(text), why);
    if (!list) {
      engine::Log::error("holiday calendar " + std::to_string(year) + " unreadable: " + why);
      list.emplace();
    }
    const size_t days = list->specialDays.size();
    (*specialDayLists)[year] = std::move(*list);
    ELog(std::to_string(year) + "假日:" + std::to_string(days));
  }
  gotSpecialDayInfo = true;
  ELog(std::string("工作日获取成功,今天是工作日:") + (IsWorkDay() ? "True" : "False"));
}
