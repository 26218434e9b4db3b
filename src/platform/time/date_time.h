#pragma once
// Calendar date-times as a count of 100-nanosecond ticks since 0001-01-01 00:00:00, the
// convention the saved game already uses for "InfiFuelStartTime" (a decimal tick count).
//
// A DateTime is a wall-clock reading with no time zone attached: whether it is the device's
// local time, UTC or Beijing time is up to the code holding it (DeviceClock says which of its
// answers is which). The proleptic Gregorian calendar is used throughout.
//
// Everything is 64-bit. Unix timestamps are int64 seconds, so dates past 2038-01-19 are as
// ordinary as any other. The valid range is 0001-01-01 00:00:00 to 9999-12-31 23:59:59.9999999;
// arithmetic that would leave it saturates at the nearest end instead of wrapping or throwing.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Numbered as the game's saved data and logs expect: Sunday 0 .. Saturday 6.
enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// "Sunday" .. "Saturday".
const char* dayOfWeekName(DayOfWeek day);

struct CivilDate {
  int year = 1;   // 1..9999
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  bool operator==(const CivilDate&) const = default;
};

bool isLeapYear(int year);
// 28..31; 0 for a month outside 1..12.
int daysInMonth(int year, int month);

class DateTime {
 public:
  static constexpr int64_t kTicksPerMillisecond = 10'000;
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
  // 1970-01-01 00:00:00.
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
  // 9999-12-31 23:59:59.9999999.
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;

  // 0001-01-01 00:00:00.
  constexpr DateTime() = default;
  // Clamped into the valid range.
  static constexpr DateTime fromTicks(int64_t ticks) {
    return DateTime(ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks));
  }
  // Nothing for a date or time of day that does not exist (month 13, February 30, hour 24).
  static std::optional<DateTime> make(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // Same, for values the caller knows to be valid; an impossible one gives 0001-01-01.
  static DateTime of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  // The wall time `seconds` after 1970-01-01 00:00:00 (negative: before it).
  static DateTime fromUnixSeconds(int64_t seconds);

  constexpr int64_t ticks() const { return ticks_; }
  // Whole seconds since 1970-01-01 00:00:00, rounded towards minus infinity.
  int64_t unixSeconds() const;

  CivilDate civil() const;
  int year() const { return civil().year; }
  int month() const { return civil().month; }
  int day() const { return civil().day; }
  int hour() const { return static_cast<int>(timeOfDayTicks() / kTicksPerHour); }
  int minute() const { return static_cast<int>(timeOfDayTicks() / kTicksPerMinute % 60); }
  int second() const { return static_cast<int>(timeOfDayTicks() / kTicksPerSecond % 60); }
  int millisecond() const { return static_cast<int>(timeOfDayTicks() / kTicksPerMillisecond % 1000); }
  DayOfWeek dayOfWeek() const;
  int dayOfYear() const;  // 1..366
  // Midnight of the same day.
  DateTime date() const { return DateTime(ticks_ - timeOfDayTicks()); }
  int64_t timeOfDayTicks() const { return ticks_ % kTicksPerDay; }

  DateTime addTicks(int64_t ticks) const;
  DateTime addSeconds(int64_t seconds) const;
  // Rounded to the nearest tick.
  DateTime addSeconds(double seconds) const;
  DateTime addMinutes(int64_t minutes) const;
  DateTime addHours(int64_t hours) const;
  DateTime addDays(int64_t days) const;

  // Ticks from `other` to this one.
  int64_t ticksSince(DateTime other) const { return ticks_ - other.ticks_; }
  double secondsSince(DateTime other) const {
    return static_cast<double>(ticks_ - other.ticks_) / static_cast<double>(kTicksPerSecond);
  }

  auto operator<=>(const DateTime&) const = default;

  // Accepts "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss" (the automation clock), "yyyy-MM-dd"
  // (midnight) and any of the first two with a fraction of up to seven digits after the
  // seconds ("…:ss.fffffff"). Fields must have exactly the digits shown. Nothing for anything
  // else, including dates that do not exist.
  static std::optional<DateTime> parse(std::string_view text);

  // "yyyy-MM-dd HH:mm:ss" (fractions of a second are dropped, not rounded).
  std::string format() const;
  // "yyyy-MM-ddTHH:mm:ss".
  std::string formatIso() const;
  // "yyyy-MM-dd".
  std::string formatDate() const;
  // "HH:mm:ss", 24-hour.
  std::string formatTimeOfDay() const;

 private:
  constexpr explicit DateTime(int64_t ticks) : ticks_(ticks) {}
  int64_t ticks_ = 0;
};

}  // namespace engine
