/*
 * Converts between a single tick count starting at 0001-01-01 and calendar dates, text and Unix
 * seconds. Everything that builds a date from fields, parse() included, goes through make(), which
 * checks the ranges before doing day arithmetic. Reading goes the other way: whole days are
 * divided out of the ticks and turned into year, month and day. The add functions scale their
 * argument to ticks with saturating arithmetic and meet in addTicks(), so a huge argument does not
 * wrap around.
 */
#include "platform/time/date_time.h"

#include <cmath>
#include <cstdio>

namespace engine {
namespace {

// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = 719'162;

// Howard Hinnant's days_from_civil: days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  y -= m <= 2;
  // Rounds down for negative years as well: -1 falls in era -1, as year 399 of it.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // (153 * months + 2) / 5 gives the days before a month counted from March: 0 for March, 31 for
  // April, 61 for May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // That date itself gives 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil(), using the same eras and March-based years.
CivilDate civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes out the leap days so far before dividing by 365. For day 0, doe is 135080 and (135080 -
  // 92 + 3 - 0) / 365 gives year 369 of era 4, which is 1969 counted from March; January then adds
  // the one back.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {static_cast<int>(y + (m <= 2)), m, d};
}

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t out;
  // A sum overflows only when both terms have the same sign, so the sign of b is enough to choose
  // the limit.
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? INT64_MAX : INT64_MIN;
  return out;
}

int64_t saturatingMul(int64_t a, int64_t b) {
  int64_t out;
  if (__builtin_mul_overflow(a, b, &out)) return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
  return out;
}

// Reads exactly `count` decimal digits at `pos`.
bool digits(std::string_view text, size_t pos, size_t count, int& out) {
  // On failure `out` is left untouched, so callers must check the result before reading it.
  if (pos + count > text.size()) return false;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

const char* dayOfWeekName(DayOfWeek day) {
  static const char* const kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  int i = static_cast<int>(day);
  return i >= 0 && i < 7 ? kNames[i] : "";
}

// 2000 is a leap year through the 400 rule, 1900 is not.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<DateTime> DateTime::make(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return {};
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return {};
  // The day number counts from 0001-01-01, so that date at midnight is tick 0.
  const int64_t days = daysFromCivil(year, month, day) + kEpochDays;
  return DateTime(days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond);
}

DateTime DateTime::of(int year, int month, int day, int hour, int minute, int second) {
  // Fields that make() rejects give a default DateTime without any error; use make() to notice
  // them.
  return make(year, month, day, hour, minute, second).value_or(DateTime());
}

DateTime DateTime::fromUnixSeconds(int64_t seconds) {
  return fromTicks(saturatingAdd(kUnixEpochTicks, saturatingMul(seconds, kTicksPerSecond)));
}

int64_t DateTime::unixSeconds() const {
  const int64_t t = ticks_ - kUnixEpochTicks;
  // Rounds down before the epoch too, where plain division would round towards zero: half a second
  // before 1970 is -1, not 0.
  return t >= 0 ? t / kTicksPerSecond : -((-t + kTicksPerSecond - 1) / kTicksPerSecond);
}

// The division drops the time of day, and subtracting kEpochDays moves the count to the 1970 base
// civilFromDays() expects.
CivilDate DateTime::civil() const { return civilFromDays(ticks_ / kTicksPerDay - kEpochDays); }

DayOfWeek DateTime::dayOfWeek() const {
  // 0001-01-01 was a Monday.
  return static_cast<DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

int DateTime::dayOfYear() const {
  const CivilDate c = civil();
  // The difference is 0 on 1 January, hence the + 1; 31 December of a leap year gives 366.
  return static_cast<int>(daysFromCivil(c.year, c.month, c.day) - daysFromCivil(c.year, 1, 1)) + 1;
}

DateTime DateTime::addTicks(int64_t ticks) const { return fromTicks(saturatingAdd(ticks_, ticks)); }
DateTime DateTime::addSeconds(int64_t seconds) const { return addTicks(saturatingMul(seconds, kTicksPerSecond)); }
DateTime DateTime::addSeconds(double seconds) const {
  const double t = std::nearbyint(seconds * static_cast<double>(kTicksPerSecond));
  if (!(t == t)) return *this;  // NaN
  // Converting a double beyond the int64_t range is undefined, so values close to that limit,
  // infinities included, are caught before the cast.
  if (t >= 9.2e18) return fromTicks(kMaxTicks);
  if (t <= -9.2e18) return fromTicks(0);
  return addTicks(static_cast<int64_t>(t));
}
DateTime DateTime::addMinutes(int64_t minutes) const { return addTicks(saturatingMul(minutes, kTicksPerMinute)); }
DateTime DateTime::addHours(int64_t hours) const { return addTicks(saturatingMul(hours, kTicksPerHour)); }
DateTime DateTime::addDays(int64_t days) const { return addTicks(saturatingMul(days, kTicksPerDay)); }

// Takes "YYYY-MM-DD", optionally followed by a space or T, "HH:MM:SS" and a fraction of one to
// seven digits. A date alone means midnight, and trailing text makes it fail.
std::optional<DateTime> DateTime::parse(std::string_view text) {
  int y, mo, d, h = 0, mi = 0, s = 0;
  // The length test stands before the first direct index, as text[4] and text[7] are not
  // bounds-checked.
  if (!digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !digits(text, 5, 2, mo) || text[7] != '-' ||
      !digits(text, 8, 2, d))
    return {};
  int64_t fractionTicks = 0;
  if (text.size() > 10) {
    if (text.size() < 19 || (text[10] != ' ' && text[10] != 'T') || !digits(text, 11, 2, h) || text[13] != ':' ||
        !digits(text, 14, 2, mi) || text[16] != ':' || !digits(text, 17, 2, s))
      return {};
    if (text.size() > 19) {
      const size_t n = text.size() - 20;
      if (text[19] != '.' || n < 1 || n > 7) return {};
      int f;
      if (!digits(text, 20, n, f)) return {};
      fractionTicks = f;
      // Pads the fraction to seven digits: ".25" is read as 25 and becomes 2500000.
      for (size_t i = n; i < 7; ++i) fractionTicks *= 10;
    }
  }
  // Digits alone do not make a date: "2023-02-29" gets this far and is refused here.
  auto out = make(y, mo, d, h, mi, s);
  if (!out) return {};
  return out->addTicks(fractionTicks);
}

std::string DateTime::format() const {
  const CivilDate c = civil();
  char buf[32];
  // Fractions of a second are left out. The fixed widths matter: formatIso(), formatDate() and
  // formatTimeOfDay() all cut this text at position 10 or 11.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, hour(), minute(), second());
  return buf;
}

std::string DateTime::formatIso() const {
  std::string s = format();
  s[10] = 'T';
  return s;
}

std::string DateTime::formatDate() const { return format().substr(0, 10); }

std::string DateTime::formatTimeOfDay() const { return format().substr(11); }

}  // namespace engine
