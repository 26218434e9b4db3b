/*
 * Answers local time, UTC and offset from one of two sources, chosen by isSet_. While unset, each
 * call reads the OS afresh; once set, the time is derived from what set() stored plus the unscaled
 * engine time since then, so nothing accumulates between calls.
 */
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/time/device_clock.h"

#include <time.h>

#include <algorithm>

namespace engine {
namespace {

struct OsReading {
  DateTime utc;
  int offsetMinutes = 0;
};

OsReading readOsClock() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t seconds = ts.tv_sec;
  OsReading out;
  // tm_gmtoff is in seconds, so 28800 becomes 480 minutes; if the conversion fails, the offset
  // stays 0.
  if (localtime_r(&seconds, &local)) out.offsetMinutes = static_cast<int>(local.tm_gmtoff / 60);
  // A tick is 100 ns: 999,999,999 ns adds 9,999,999 ticks, still inside the same second.
  out.utc = DateTime::fromUnixSeconds(static_cast<int64_t>(ts.tv_sec)).addTicks(ts.tv_nsec / 100);
  return out;
}

}  // namespace

DateTime DeviceClock::now() const {
  if (!isSet_) {
    const OsReading os = readOsClock();
    return os.utc.addMinutes(os.offsetMinutes);
  }
  const double elapsed = engine_.time().unscaledTimeSeconds - setAtUnscaledSeconds_;
  return setLocal_.addSeconds(elapsed);
}

int DeviceClock::utcOffsetMinutes() const { return isSet_ ? offsetMinutes_ : readOsClock().offsetMinutes; }

DateTime DeviceClock::utcNow() const {
  if (!isSet_) return readOsClock().utc;
  // now() is local time here, so 08:00 at +480 gives 00:00 UTC.
  return now().addMinutes(-offsetMinutes_);
}

void DeviceClock::set(DateTime local, int utcOffsetMinutes) {
  isSet_ = true;
  setLocal_ = local;
  setAtUnscaledSeconds_ = engine_.time().unscaledTimeSeconds;
  offsetMinutes_ = std::clamp(utcOffsetMinutes, -18 * 60, 18 * 60);
}

}  // namespace engine
