#include "ads/ADCensor.h"

#include <charconv>

#include "ads/MyDebugger.h"
#include "platform/core/component.h"
#include "platform/core/embedded_text.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world_create.h"
#include "platform/time/device_clock.h"

namespace {

// Runs during static initialisation as well as on reset, so embeddedText must work before main. A
// year whose text is not embedded still gets an entry, holding an empty string.
std::map<int32_t, std::string> builtInCalendars() {
  std::map<int32_t, std::string> out;
  for (int32_t year : {2024, 2025}) {
    auto text = engine::embeddedText(std::to_string(year) + ".json");
    out[year] = text ? std::string(*text) : std::string();
  }
  return out;
}

// Gives the number of listed days per year instead of the days themselves; before a calendar is
// loaded the object is empty.
engine::Json calendarSummary() {
  engine::Json out = engine::Json::object();
  if (ADCensor::specialDayLists)
    for (const auto& [year, list] : *ADCensor::specialDayLists)
      out[std::to_string(year)] = list.specialDays.size();
  return out;
}

}  // namespace

BlackADType ADCensor::adRestrict = BlackADType::TimeStemp | BlackADType::WorkDay;
int64_t ADCensor::BlockTime = 1727089200;  // 2024-09-23 19:00 Beijing time
bool ADCensor::useRealTime = true;
// Starts true so that, with the Area rule on, ads stay refused until an answer is stored.
bool ADCensor::inRestrictArea = true;
int64_t ADCensor::_bjNow = 0;
std::optional<std::map<int32_t, SpecialDayList>> ADCensor::specialDayLists;
bool ADCensor::gotAreaInfo = false;
bool ADCensor::gotRealTime = false;
bool ADCensor::gotSpecialDayInfo = false;
bool ADCensor::unrestrictAD = false;
bool ADCensor::debugMode = false;
engine::Handle<ADCensor> ADCensor::instance;
bool ADCensor::timeRequesting = false;
std::map<int32_t, std::string> ADCensor::holidayWebDictionary = builtInCalendars();
AdServiceSettings ADCensor::services;

void ADCensor::reflect(engine::Reflector<ADCensor>& r) {
  MyDebugger::registerType();
  r.staticField("adRestrict", &adRestrict)
      .staticField("BlockTime", &BlockTime)
      .staticField("useRealTime", &useRealTime)
      .staticField("inRestrictArea", &inRestrictArea)
      .staticField("_bjNow", &_bjNow)
      .staticField("specialDayLists", [] { return calendarSummary(); })
      .staticField("gotAreaInfo", &gotAreaInfo)
      .staticField("gotRealTime", &gotRealTime)
      .staticField("gotSpecialDayInfo", &gotSpecialDayInfo)
      .staticField("unrestrictAD", &unrestrictAD)
      .staticField("debugMode", &debugMode)
      .staticField("instance", &instance)
      .staticField("timeRequesting", &timeRequesting)
      .staticField("bjNow", [] { return bjNow(); })
      .handler("AddTime", &ADCensor::AddTime);
}

// The arguments go into static fields, so constructing an object this way changes the rules for
// every caller.
ADCensor::ADCensor(int64_t blockTime, bool realTime, BlackADType blockType) {
  BlockTime = blockTime;
  useRealTime = realTime;
  adRestrict = blockType;
}

// Repeats the initial values given at the definitions above; change both together or a reset will
// leave different rules from a fresh start.
void ADCensor::resetSharedState() {
  adRestrict = BlackADType::TimeStemp | BlackADType::WorkDay;
  BlockTime = 1727089200;
  useRealTime = true;
  inRestrictArea = true;
  _bjNow = 0;
  specialDayLists.reset();
  gotAreaInfo = gotRealTime = gotSpecialDayInfo = false;
  unrestrictAD = debugMode = false;
  instance.reset();
  timeRequesting = false;
  holidayWebDictionary = builtInCalendars();
}

// ---- the decision ----------------------------------------------------------------------------

void ADCensor::VerifyInfo() {
  // Each request is repeated on later calls until its got flag is set, and is skipped when no
  // active rule needs the answer.
  if (!gotRealTime && (HasFlag(adRestrict, BlackADType::TimeStemp) || HasFlag(adRestrict, BlackADType::freeTime) ||
                       HasFlag(adRestrict, BlackADType::WorkDay)))
    RequestRealTime();
  if (!gotSpecialDayInfo && HasFlag(adRestrict, BlackADType::WorkDay)) RequestSpecialDay();
  if (!gotAreaInfo && HasFlag(adRestrict, BlackADType::Area)) {
    if (HasFlag(adRestrict, BlackADType::TimeStemp)) {
      // While the time lock holds, the ad is refused whatever the area, so the address request
      // waits until the lock has passed.
      if (!InRestrictTime()) RequestAdress();
    } else {
      RequestAdress();
    }
  }
}

// Facts are requested even for an unrestricted ad, which then passes at once. With the default
// rules, after BlockTime, an unlisted Wednesday at 10:00 is refused, while 21:00 that day or
// Saturday at 10:00 is allowed.
bool ADCensor::CanShow(bool blackAD, const char* kind) {
  VerifyInfo();
  if (unrestrictAD || !blackAD) return true;
  const std::string prefix = std::string(kind) + " Block by ";
  if (HasFlag(adRestrict, BlackADType::TimeStemp) && InRestrictTime()) {
    ELog(prefix + "Timeline---Current:" + GetDateTime(bjNow()).formatTimeOfDay());
    return false;
  }
  if (HasFlag(adRestrict, BlackADType::Area) && inRestrictArea) {
    ELog(prefix + "Area:");
    return false;
  }
  if (HasFlag(adRestrict, BlackADType::freeTime) && !InFreeTime()) {
    ELog(prefix + "Weekend---Current:" + engine::dayOfWeekName(GetDateTime(bjNow()).dayOfWeek()));
    return false;
  }
  if (HasFlag(adRestrict, BlackADType::WorkDay) && IsWorkDay()) {
    ELog(prefix + "Workday---IsWorkday:True");
    return false;
  }
  return true;
}

bool ADCensor::CanShowCustom(bool blackAD) { return CanShow(blackAD, "Custom"); }
bool ADCensor::CanShowVideo(bool blackAD) { return CanShow(blackAD, "Video"); }

// ---- properties ------------------------------------------------------------------------------

int64_t ADCensor::bjNow() {
  // Zero means the network time is not known yet; the callers below treat it as a special value,
  // not as 1970.
  if (useRealTime) return gotRealTime ? _bjNow : 0;
  return GetTimeStamp(engine::DeviceClock::current().now());
}

void ADCensor::bjNow(int64_t value) { _bjNow = value; }

// The boundary second itself is still locked. An unknown time of 0 also counts as locked for a
// non-negative BlockTime.
bool ADCensor::InRestrictTime() { return BlockTime >= bjNow(); }

void ADCensor::InRestrictArea(bool value) {
  inRestrictArea = value;
  gotAreaInfo = true;
}

bool ADCensor::InFreeTime() {
  const int64_t now = bjNow();
  // An unknown time is not leisure time, so the freeTime rule refuses.
  if (now == 0) return false;
  const engine::DateTime d = GetDateTime(now);
  return IsFreeTime(d) || IsWeekendIn(d);
}

bool ADCensor::IsWeekend() {
  const int64_t now = bjNow();
  return now != 0 && IsWeekendIn(GetDateTime(now));
}

bool ADCensor::IsWorkDay() {
  const int64_t now = bjNow();
  // An unknown time counts as a working day, so the WorkDay rule refuses.
  if (now == 0) return true;
  const engine::DateTime d = GetDateTime(now);
  const SpecialDay* listed = nullptr;
  if (specialDayLists) {
    auto it = specialDayLists->find(d.year());
    if (it != specialDayLists->end()) listed = it->second.FindInfo(d);
  }
  // A listed day overrides the weekend test: a Sunday listed with holiday false is a working day
  // from 07:00 to 19:59.
  if (listed) return !IsFreeTime(d) && !listed->holiday;
  // Unlisted days, and every day of a year without a calendar, go by the leisure-time test.
  return !(IsFreeTime(d) || IsWeekendIn(d));
}

// CanShow reads unrestrictAD, not debugMode. Switching off clears unrestrictAD too, even if it was
// set separately.
void ADCensor::DebugMode(bool on) {
  debugMode = on;
  unrestrictAD = on;
  engine::Log::info(on ? "DebugMode on,all ad will be shown" : "DebugMode off,hiding content");
}

ADCensor& ADCensor::Instance() {
  // Searches the world instead of reading the instance field, and passes over an object already
  // waiting to be destroyed, since returning it would hand out a component about to vanish.
  if (ADCensor* found = engine::world::findObjectOfType<ADCensor>())
    if (!found->gameObject().isDestroyPending()) return *found;
  return CreateInstance();
}

// Creates another object on every call, without looking for an existing one; use Instance to reuse
// one.
ADCensor& ADCensor::CreateInstance() {
  engine::GameObject& o = engine::GameObject::create("ADCensor");
  ADCensor& c = o.addComponent<ADCensor>();
  instance = &c;
  engine::keepAcrossLoads(o);
  return c;
}

// ---- conversions -----------------------------------------------------------------------------

int64_t ADCensor::GetTimeStamp(engine::DateTime dateTime) {
  // The epoch is written as 08:00, so dateTime is read as UTC+8 wall time.
  const int64_t ticks = dateTime.ticksSince(engine::DateTime::of(1970, 1, 1, 8));
  constexpr int64_t kSecond = engine::DateTime::kTicksPerSecond;
  int64_t q = ticks / kSecond, r = ticks % kSecond;
  // C++ division truncates towards zero; this turns it into a floor, so the remainder is never
  // negative. For -1.5 s, q goes from -1 to -2 and r becomes half a second.
  if (r < 0) {
    r += kSecond;
    --q;
  }
  // Rounds to the nearest second, with ties going to the even one: 2.5 s gives 2 and 3.5 s gives
  // 4.
  if (r > kSecond / 2 || (r == kSecond / 2 && (q & 1) != 0)) ++q;
  return q;
}

engine::DateTime ADCensor::GetDateTime(int64_t timestamp) {
  // Uses the device's current UTC offset, so the hour and weekday tests follow the device's time
  // zone.
  const int offset = engine::DeviceClock::current().utcOffsetMinutes();
  return engine::DateTime::of(1970, 1, 1).addMinutes(offset).addSeconds(timestamp);
}

std::optional<engine::DateTime> ADCensor::GetDateTime(std::string_view timestamp) {
  int64_t value = 0;
  auto [end, ec] = std::from_chars(timestamp.data(), timestamp.data() + timestamp.size(), value);
  // The whole text must be one decimal number in range: "12a", a leading space or a plus sign
  // gives nullopt, while "-5" is accepted.
  if (ec != std::errc() || end != timestamp.data() + timestamp.size() || timestamp.empty()) return std::nullopt;
  return GetDateTime(value);
}

// The leisure hours wrap past midnight: 20:00 and 06:59 are inside, 07:00 and 19:59 outside.
bool ADCensor::IsFreeTime(engine::DateTime dateTime) { return dateTime.hour() < 7 || dateTime.hour() >= 20; }
bool ADCensor::IsFreeTime(int64_t timestamp) { return IsFreeTime(GetDateTime(timestamp)); }

bool ADCensor::IsWeekendIn(engine::DateTime dateTime) {
  const engine::DayOfWeek d = dateTime.dayOfWeek();
  return d == engine::DayOfWeek::Saturday || d == engine::DayOfWeek::Sunday;
}
bool ADCensor::IsWeekendIn(int64_t timestamp) { return IsWeekendIn(GetDateTime(timestamp)); }

void ADCensor::ELog(std::string_view content, const engine::Object* context) { MyDebugger::ELog(content, context); }
