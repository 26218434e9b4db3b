// The device clock and the 64-bit date-times behind the advert rules and the fuel windows.
#include <gtest/gtest.h>
#include <time.h>

#include "support/engine_fixture.h"
#include "platform/time/date_time.h"
#include "platform/time/device_clock.h"

using engine::DateTime;
using engine::DayOfWeek;

// Checks the conversions of DateTime between civil dates, ticks, Unix seconds and text, and then
// the device clock built on them. Ticks count from the start of year 1 and Unix seconds from 1970,
// so dates before 1970 have negative seconds but still positive ticks. The clock tests need a
// running engine, because a clock that has been set moves forward with the frames, while an unset
// one follows the operating system.
TEST(DateTime, CivilDatesTicksAndWeekdaysAgree) {
  struct Case {
    int y, m, d;
    int64_t unixSeconds;
    DayOfWeek weekday;
  };
  // The rows cover both sides of the epoch, a leap day and dates near and past the 32-bit end.
  // From 4 to 29 February 2024 is 2160000 seconds, or 25 days, which moves Sunday on to Thursday.
  const Case cases[] = {
      {1970, 1, 1, 0, DayOfWeek::Thursday},
      {2024, 2, 4, 1707004800, DayOfWeek::Sunday},
      {2024, 2, 29, 1709164800, DayOfWeek::Thursday},
      {2024, 10, 1, 1727740800, DayOfWeek::Tuesday},
      {2038, 1, 19, 2147472000, DayOfWeek::Tuesday},
      {2100, 3, 1, 4107542400, DayOfWeek::Monday},  // 2100 is not a leap year
      {1969, 12, 31, -86400, DayOfWeek::Wednesday},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    DateTime t = DateTime::of(c.y, c.m, c.d);
    EXPECT_EQ(t.unixSeconds(), c.unixSeconds);
    EXPECT_EQ(DateTime::fromUnixSeconds(c.unixSeconds), t);
    EXPECT_EQ(t.dayOfWeek(), c.weekday);
    EXPECT_EQ(t.civil(), (engine::CivilDate{c.y, c.m, c.d}));
  }
  EXPECT_EQ(DateTime().ticks(), 0);
  EXPECT_EQ(DateTime().dayOfWeek(), DayOfWeek::Monday);
  EXPECT_EQ(DateTime::of(1970, 1, 1).ticks(), DateTime::kUnixEpochTicks);
  // 9'999'999 ticks is one short of a full second, so this is the very last tick of year 9999.
  EXPECT_EQ(DateTime::of(9999, 12, 31, 23, 59, 59).addTicks(9'999'999).ticks(), DateTime::kMaxTicks);
  EXPECT_STREQ(engine::dayOfWeekName(DayOfWeek::Saturday), "Saturday");
}

TEST(DateTime, PastTheThirtyTwoBitEndNothingWraps) {
  DateTime last = DateTime::fromUnixSeconds(INT32_MAX);
  EXPECT_EQ(last.format(), "2038-01-19 03:14:07");
  EXPECT_EQ(last.addSeconds(int64_t{1}).unixSeconds(), int64_t{INT32_MAX} + 1);
  // 2^32 seconds is 4294967296, the first value that no longer fits an unsigned 32-bit count.
  EXPECT_EQ(DateTime::of(2106, 2, 7, 6, 28, 16).unixSeconds(), int64_t{1} << 32);
  // The ends of the range saturate instead of wrapping.
  EXPECT_EQ(DateTime::of(9999, 12, 31).addDays(10).ticks(), DateTime::kMaxTicks);
  // 2 January of year 1 is one day after tick 0, so going back ten days stops at 0.
  EXPECT_EQ(DateTime::of(1, 1, 2).addDays(-10).ticks(), 0);
  // INT64_MAX seconds cannot be turned into ticks in 64 bits, so the limit has to apply before any
  // multiplication overflows.
  EXPECT_EQ(DateTime().addSeconds(INT64_MAX).ticks(), DateTime::kMaxTicks);
}

TEST(DateTime, ParsesAndFormatsTheGameTexts) {
  auto t = DateTime::parse("2024-12-19 19:00:00");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format(), "2024-12-19 19:00:00");
  EXPECT_EQ(t->formatIso(), "2024-12-19T19:00:00");
  EXPECT_EQ(t->formatDate(), "2024-12-19");
  EXPECT_EQ(t->formatTimeOfDay(), "19:00:00");
  EXPECT_EQ(DateTime::parse("2024-12-19T19:00:00"), t);
  EXPECT_EQ(DateTime::parse("2024-12-19"), DateTime::of(2024, 12, 19));
  EXPECT_EQ(DateTime::parse("2024-12-19 19:00:00.25")->ticks() - t->ticks(), DateTime::kTicksPerSecond / 4);
  EXPECT_EQ(DateTime::of(5, 3, 7, 4, 5, 6).format(), "0005-03-07 04:05:06");
  // Covers days and months that do not exist, a one-digit month, hour 24, missing seconds, a bare
  // decimal point, eight fraction digits, year 0 and wrong separators or text.
  for (const char* bad : {"2024-02-30 00:00:00", "2023-02-29", "2024-13-01", "2024-1-01", "2024-01-01 24:00:00",
                          "2024-01-01 10:00", "2024-01-01 10:00:00.", "2024-01-01 10:00:00.12345678", "0000-01-01",
                          "2024-01-01x10:00:00", "", "abcd-ef-gh"})
    EXPECT_FALSE(DateTime::parse(bad)) << bad;
}

class DeviceClockTest : public testing_support::EngineTest {};

TEST_F(DeviceClockTest, ASetClockRunsOnUnscaledFrameTimeInItsZone) {
  auto& clock = engine::world::system<engine::DeviceClock>();
  clock.set(DateTime::of(2024, 6, 3, 23, 59, 59), 8 * 60);
  EXPECT_TRUE(clock.isSet());
  EXPECT_EQ(clock.utcOffsetMinutes(), 480);
  // set() takes local time, so UTC is 23:59:59 less 480 minutes, which is 15:59:59.
  EXPECT_EQ(clock.utcNow(), DateTime::of(2024, 6, 3, 15, 59, 59));
  EXPECT_EQ(clock.unixSeconds(), DateTime::of(2024, 6, 3, 15, 59, 59).unixSeconds());

  engine::Time::setTimeScale(0);  // a paused game does not stop the device's clock
  // 50 steps of 0.02 seconds add one second, enough to carry 23:59:59 over midnight into 4 June.
  steps(50, 0.02f);
  EXPECT_EQ(clock.now(), DateTime::of(2024, 6, 4));

  clock.set(DateTime::of(2024, 6, 3, 12), 0);
  EXPECT_EQ(clock.now(), clock.utcNow());
}

TEST_F(DeviceClockTest, UnsetItReadsTheOperatingSystem) {
  auto& clock = engine::world::system<engine::DeviceClock>();
  // A time far in the past is set first, so the range check below would fail if unset() left it in
  // place.
  clock.set(DateTime::of(2000, 1, 1), 60);
  clock.unset();
  const time_t before = ::time(nullptr);
  const int64_t read = clock.unixSeconds();
  EXPECT_GE(read, before);
  EXPECT_LE(read, static_cast<int64_t>(::time(nullptr)) + 1);
  tm local{};
  localtime_r(&before, &local);
  EXPECT_EQ(clock.utcOffsetMinutes(), local.tm_gmtoff / 60);
  // The two readings are taken one after the other, so a small difference is allowed.
  EXPECT_NEAR(clock.now().secondsSince(clock.utcNow()), local.tm_gmtoff, 2.0);
}
