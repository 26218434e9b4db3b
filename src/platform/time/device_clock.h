#pragma once
// The device's own clock: its local date-time and its offset from UTC. Game rules that care
// about the hour or the day (fuel windows, advert rules) read this service and never the OS
// clock directly, so that tests and the automation interface can put the device anywhere in
// time and in any time zone.
//
// Unset (the default), it reads the OS: the current instant and the zone's offset in force
// right now (localtime_r and its tm_gmtoff). Once set, it starts from the given local
// date-time and advances with the engine's unscaled frame time: exactly the real seconds that
// Engine::step was given, so a stepped test sees the clock move by the steps it made, and a
// paused game (time scale 0) does not stop it. The offset stays fixed while set; there is no
// daylight-saving change in a set clock.
#include <cstdint>

#include "platform/core/engine_system.h"
#include "platform/core/game_object.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"
#include "platform/time/date_time.h"

namespace engine {

class DeviceClock : public EngineSystem {
 public:
  explicit DeviceClock(Engine& engine) : engine_(engine) {}

  // The current engine's clock (created on first use).
  static DeviceClock& current() { return world::system<DeviceClock>(); }

  // Local wall time on the device.
  DateTime now() const;
  // Local time minus UTC, in minutes (China: +480).
  int utcOffsetMinutes() const;
  // UTC wall time of the same instant.
  DateTime utcNow() const;
  // Seconds since 1970-01-01 00:00:00 UTC (64-bit; nothing special happens in 2038).
  int64_t unixSeconds() const { return utcNow().unixSeconds(); }

  // From now on the device reads `local` in a zone `utcOffsetMinutes` ahead of UTC, and the
  // clock runs on from there with unscaled frame time. Offsets are clamped to ±18 hours.
  void set(DateTime local, int utcOffsetMinutes);
  // Back to the OS clock.
  void unset() { isSet_ = false; }
  bool isSet() const { return isSet_; }

 private:
  Engine& engine_;
  bool isSet_ = false;
  DateTime setLocal_;
  double setAtUnscaledSeconds_ = 0;
  int offsetMinutes_ = 0;
};

}  // namespace engine
