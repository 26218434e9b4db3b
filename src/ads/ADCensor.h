#pragma once
// ADCensor: the rules that decide whether an advert marked as restricted may be shown, and the
// data they run on (the player's region, Beijing time, the holiday calendars).
//
// Rules, each switched on by a flag of `adRestrict`:
//   TimeStemp  refused while the current timestamp is not after BlockTime
//   Area       refused while the player is (or may be) in a restricted city or province
//   freeTime   allowed only at weekends or before 07:00 / from 20:00
//   WorkDay    refused on workdays (the holiday calendar knows the days off and make-up days)
// The configuration in force is the one the ad dispatcher sets when it is first used: region
// rule only, device clock, block time 2024-12-19 19:00 Beijing time.
//
// All state is shared by the class (one copy for the program). The dispatcher holds a rule
// object that is attached to no scene; the scene component reached through Instance() runs
// the web requests and the one-second Beijing clock. Since nothing is per object, a check may
// run on either.
//
// Time. Timestamps are Unix seconds, as the Beijing-time service gives them, held in 64 bits
// throughout: GetTimeStamp returns int64_t, so a device clock past 2038-01-19 03:14:07 UTC
// keeps giving the true timestamp instead of one that cannot be formed in 32 bits. Local
// conversions follow the DeviceClock's time zone, with its offset in force now (the offset is
// not looked up for the date converted). GetTimeStamp counts from 1970-01-01 08:00:00 device
// time, which is Unix time only on a device set to UTC+8; elsewhere the hour and day tests are
// shifted by (device offset - 8 h). That wart is kept on purpose: the rules are meant for
// devices in China, and every player elsewhere sees the same shift.
//
// Data. Remote answers are kept only for the run. Flags gotRealTime, gotAreaInfo and
// gotSpecialDayInfo only go from false to true. A failed time request can be retried by the
// next check at once; a failed region request leaves the player restricted and every later
// check with the region rule on starts another one. The service hosts and the time service's
// id and key are settings (SetServiceSettings); they are never built in and never logged.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ads/BlackADType.h"
#include "ads/SpecialDayList.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/time/date_time.h"

namespace engine {
class Config;
}

// Where the two outside services are. Hosts are "name" or "name:port"; requests always go
// over TLS. In the configuration a host written with a scheme ("http://name") is refused at
// load with an error, and the service counts as not configured; set here directly, an
// "https://" in front is dropped. Empty: not configured, a normal state: no request is made to
// that service and the rules keep their fallbacks (one info line at start-up says so).
struct AdServiceSettings {
  std::string timeHost;    // services.time_host
  std::string regionHost;  // services.region_host
  std::string timeId;      // services.time_id (secret)
  std::string timeKey;     // services.time_key (secret)

  static AdServiceSettings FromConfig(const engine::Config& config);
  // The start-up line about services left unconfigured; empty when both are set.
  std::string UnconfiguredNote() const;
};

class ADCensor : public engine::Behaviour {
  SPOTON_COMPONENT(ADCensor, engine::Behaviour)

 public:
  // The scene component; on creation it does nothing.
  ADCensor() = default;
  // Writes BlockTime, useRealTime and adRestrict, overwriting what was there.
  ADCensor(int64_t blockTime, bool useRealTime, BlackADType blockType);

  // ---- the decision ------------------------------------------------------------------------
  // First starts whatever data requests the active rules still need (VerifyInfo); then true
  // when `blackAD` is false, the debug switch is on, or no active rule refuses.
  static bool CanShowCustom(bool blackAD);
  // The same, with "Video" in its log lines.
  static bool CanShowVideo(bool blackAD);
  static void VerifyInfo();

  // ---- properties --------------------------------------------------------------------------
  // Beijing time now as a timestamp: the service's time once received (0 before) when
  // useRealTime, else GetTimeStamp of the device's local time.
  static int64_t bjNow();
  static void bjNow(int64_t value);
  static bool InRestrictTime();
  static bool InRestrictArea() { return inRestrictArea; }
  // Also sets gotAreaInfo.
  static void InRestrictArea(bool value);
  static bool InFreeTime();
  static bool IsWeekend();
  static bool IsWorkDay();
  static bool DebugMode() { return debugMode; }
  // Sets debugMode and unrestrictAD, with a log line saying which.
  static void DebugMode(bool on);
  // The ADCensor component of the loaded scenes, or a new persistent object "ADCensor".
  static ADCensor& Instance();
  static ADCensor& CreateInstance();

  // ---- conversions -------------------------------------------------------------------------
  // Seconds from 1970-01-01 08:00:00 to `dateTime`, rounded to the nearest (ties to even).
  static int64_t GetTimeStamp(engine::DateTime dateTime);
  // 1970-01-01 00:00 UTC in the device's time zone, plus `timestamp` seconds.
  static engine::DateTime GetDateTime(int64_t timestamp);
  // The same for a timestamp written in decimal; nothing for a text that is not one.
  static std::optional<engine::DateTime> GetDateTime(std::string_view timestamp);
  // Before 07:00 or from 20:00.
  static bool IsFreeTime(engine::DateTime dateTime);
  static bool IsFreeTime(int64_t timestamp);
  // Saturday or Sunday.
  static bool IsWeekendIn(engine::DateTime dateTime);
  static bool IsWeekendIn(int64_t timestamp);

  // A rule log line (MyDebugger::ELog: silent unless its debug mode is on).
  static void ELog(std::string_view content, const engine::Object* context = nullptr);

  // ---- remote and built-in data ------------------------------------------------------------
  static void RequestRealTime();
  static void RequestAdress();
  static void RequestSpecialDay();
  // Advances the received Beijing time by one second (a repeating call on Instance()).
  void AddTime();

  static void SetServiceSettings(AdServiceSettings settings);
  // The twelve restricted cities, also used for the province test.
  static const std::vector<std::string>& RestrictedCities();
  // The time service's request URL, with its secrets, for the request only: never log it.
  static std::string TimeServiceUrl();
  static std::string RegionServiceUrl();

  // ---- shared state --------------------------------------------------------------------------
  static BlackADType adRestrict;
  static int64_t BlockTime;
  static bool useRealTime;
  static bool inRestrictArea;
  static int64_t _bjNow;
  static std::optional<std::map<int32_t, SpecialDayList>> specialDayLists;
  static bool gotAreaInfo;
  static bool gotRealTime;
  static bool gotSpecialDayInfo;
  static bool unrestrictAD;
  static bool debugMode;
  static engine::Handle<ADCensor> instance;
  static bool timeRequesting;
  // Year -> built-in calendar text (2024, 2025).
  static std::map<int32_t, std::string> holidayWebDictionary;

  // Puts every shared value back to its start-of-program value (tests, a restarted game).
  static void resetSharedState();

 private:
  static bool CanShow(bool blackAD, const char* kind);
  engine::Routine RealTimeRoutine();
  engine::Routine AdressRoutine();
  engine::Routine StartClock();

  static AdServiceSettings services;
};
