// The restriction rules: which restricted requests pass, on which clock, in which time zone.
#include "ads_fixture.h"

using engine::DateTime;

namespace {

class ADCensorTest : public adstest::AdsTest {
 protected:
  // The rules on the device clock, with the given flags; the calendars loaded.
  void deviceClockRules(BlackADType flags) {
    ADCensor censor(1734606000, false, flags);
    ADCensor::RequestSpecialDay();
  }
};

}  // namespace

TEST_F(ADCensorTest, TheDispatchersConfigurationRefusesUntilTheRegionIsKnownAndOutside) {
  ADManager::CurrentAD();  // first use of the dispatcher writes the configuration in force
  EXPECT_EQ(ADCensor::adRestrict, BlackADType::Area);
  EXPECT_FALSE(ADCensor::useRealTime);
  EXPECT_EQ(ADCensor::BlockTime, 1734606000);

  EXPECT_TRUE(ADCensor::CanShowCustom(false));  // unrestricted requests always pass
  EXPECT_FALSE(ADCensor::CanShowCustom(true));
  ADCensor::InRestrictArea(true);
  EXPECT_FALSE(ADCensor::CanShowCustom(true));
  ADCensor::InRestrictArea(false);
  EXPECT_TRUE(ADCensor::CanShowCustom(true));
  EXPECT_TRUE(ADCensor::CanShowVideo(true));
}

TEST_F(ADCensorTest, LeisureTimeIsBeforeSevenAndFromEight) {
  const std::pair<const char*, bool> cases[] = {
      {"2024-06-03 06:59:59", true},  {"2024-06-03 07:00:00", false}, {"2024-06-03 19:59:59", false},
      {"2024-06-03 20:00:00", true},  {"2024-06-03 00:00:00", true},
  };
  for (auto [when, free] : cases) EXPECT_EQ(ADCensor::IsFreeTime(*DateTime::parse(when)), free) << when;
  EXPECT_TRUE(ADCensor::IsWeekendIn(DateTime::of(2024, 6, 1)));
  EXPECT_TRUE(ADCensor::IsWeekendIn(DateTime::of(2024, 6, 2)));
  EXPECT_FALSE(ADCensor::IsWeekendIn(DateTime::of(2024, 6, 3)));
}

TEST_F(ADCensorTest, WorkdaysFollowTheCalendarAndTheHour) {
  deviceClockRules(BlackADType::WorkDay);
  const std::pair<const char*, bool> cases[] = {
      {"2024-02-04 10:00:00", true},   // a Sunday listed as make-up workday
      {"2024-10-01 10:00:00", false},  // a Tuesday listed as holiday
      {"2024-06-15 10:00:00", false},  // an unlisted Saturday
      {"2024-06-03 10:00:00", true},   // an unlisted Monday
      {"2024-02-04 21:00:00", false},  // any day at 21:00
      {"2024-06-03 21:00:00", false},
      {"2024-06-03 06:59:59", false},
      {"2026-03-02 10:00:00", true},   // a year without a calendar: by weekday and hour
      {"2026-03-01 10:00:00", false},
  };
  for (auto [when, workday] : cases) {
    setClock(when, 8 * 60);
    EXPECT_EQ(ADCensor::IsWorkDay(), workday) << when;
    EXPECT_EQ(ADCensor::CanShowCustom(true), !workday) << when;
  }
}

TEST_F(ADCensorTest, WithoutAServiceTimeEveryTimeRuleRefuses) {
  ADCensor censor(1734606000, true, BlackADType::TimeStemp);
  EXPECT_EQ(ADCensor::bjNow(), 0);
  EXPECT_TRUE(ADCensor::InRestrictTime());
  EXPECT_FALSE(ADCensor::InFreeTime());
  EXPECT_FALSE(ADCensor::IsWeekend());
  EXPECT_TRUE(ADCensor::IsWorkDay());
  for (BlackADType rule : {BlackADType::TimeStemp, BlackADType::freeTime, BlackADType::WorkDay}) {
    ADCensor::adRestrict = rule;
    EXPECT_FALSE(ADCensor::CanShowCustom(true));
  }
}

TEST_F(ADCensorTest, OnTheDeviceClockPassingTheBlockTimeLetsRestrictedAdvertsThrough) {
  deviceClockRules(BlackADType::TimeStemp);
  MyDebugger::debugMode = true;
  setClock("2024-12-19 19:00:00", 8 * 60);  // exactly the block time: still blocked
  EXPECT_EQ(ADCensor::bjNow(), 1734606000);
  EXPECT_FALSE(ADCensor::CanShowCustom(true));
  EXPECT_TRUE(loggedExactly("Custom Block by Timeline---Current:19:00:00"));
  steps(1, 1.0f);  // the device clock runs on real time
  EXPECT_TRUE(ADCensor::CanShowCustom(true));
}

TEST_F(ADCensorTest, EachRuleLogsWhyItRefusedOnlyInDebugMode) {
  ADCensor censor(1734606000, false, BlackADType::Area);
  EXPECT_FALSE(ADCensor::CanShowVideo(true));
  EXPECT_FALSE(logged("Block by"));

  MyDebugger::debugMode = true;
  setClock("2024-06-03 10:00:00", 8 * 60);  // Monday morning: no leisure, a workday
  const std::pair<BlackADType, const char*> cases[] = {
      {BlackADType::Area, "Video Block by Area:"},
      {BlackADType::freeTime, "Video Block by Weekend---Current:Monday"},
      {BlackADType::WorkDay, "Video Block by Workday---IsWorkday:True"},
  };
  for (auto [rule, line] : cases) {
    ADCensor::adRestrict = rule;
    engine::Log::clearCaptured();
    EXPECT_FALSE(ADCensor::CanShowVideo(true));
    EXPECT_TRUE(loggedExactly(line)) << line;
  }
}

TEST_F(ADCensorTest, TheDebugSwitchesLetEverythingThroughAndSaySo) {
  ADCensor censor(1734606000, false, BlackADType::Area);
  ADCensor::DebugMode(true);
  EXPECT_TRUE(ADCensor::unrestrictAD);
  EXPECT_TRUE(ADCensor::CanShowCustom(true));
  EXPECT_TRUE(loggedExactly("DebugMode on,all ad will be shown"));
  ADCensor::DebugMode(false);
  EXPECT_FALSE(ADCensor::CanShowCustom(true));
  EXPECT_TRUE(loggedExactly("DebugMode off,hiding content"));

  MyDebugger::DebugMode(true);
  EXPECT_TRUE(MyDebugger::debugMode);
  EXPECT_FALSE(ADCensor::unrestrictAD);  // only the log lines
}

TEST_F(ADCensorTest, TimestampsCountFromEightOClockLocalAndRoundToEven) {
  const DateTime origin = DateTime::of(1970, 1, 1, 8);
  EXPECT_EQ(ADCensor::GetTimeStamp(origin), 0);
  EXPECT_EQ(ADCensor::GetTimeStamp(origin.addSeconds(0.5)), 0);
  EXPECT_EQ(ADCensor::GetTimeStamp(origin.addSeconds(1.5)), 2);
  EXPECT_EQ(ADCensor::GetTimeStamp(origin.addSeconds(2.5000001)), 3);
  EXPECT_EQ(ADCensor::GetTimeStamp(origin.addSeconds(-0.5)), 0);
  EXPECT_EQ(ADCensor::GetTimeStamp(origin.addSeconds(-1.5)), -2);
  // Past the 32-bit end the device clock still gives the true value.
  EXPECT_EQ(ADCensor::GetTimeStamp(DateTime::of(2038, 1, 19, 11, 14, 8)), int64_t{INT32_MAX} + 1);
  EXPECT_EQ(ADCensor::GetTimeStamp(DateTime::of(2100, 1, 1, 8)), 4102444800);
  EXPECT_EQ(ADCensor::GetDateTime("1734606000"), ADCensor::GetDateTime(int64_t{1734606000}));
  EXPECT_FALSE(ADCensor::GetDateTime("17346e6"));
  EXPECT_FALSE(ADCensor::GetDateTime(""));
}

TEST_F(ADCensorTest, AfterTwentyThirtyEightTheRulesKeepWorking) {
  deviceClockRules(BlackADType::TimeStemp | BlackADType::freeTime);
  setClock("2040-06-02 10:00:00", 8 * 60);  // a Saturday
  EXPECT_GT(ADCensor::bjNow(), int64_t{INT32_MAX});
  EXPECT_TRUE(ADCensor::IsWeekend());
  EXPECT_TRUE(ADCensor::CanShowCustom(true));
}

// The statements about devices outside China: on the device clock the rules' Beijing time is
// the local wall time shifted by (offset - 8 h); on the service time it is the local wall time.
TEST_F(ADCensorTest, TimeZonesShiftTheRulesAsStated) {
  struct Case {
    int offsetMinutes;
    const char* local;
    const char* rulesDeviceClock;
  };
  const Case cases[] = {
      {8 * 60, "2024-06-03 10:00:00", "2024-06-03 10:00:00"},
      {0, "2024-06-03 10:00:00", "2024-06-03 02:00:00"},
      {-5 * 60, "2024-06-03 10:00:00", "2024-06-02 21:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offsetMinutes);
    setClock(c.local, c.offsetMinutes);
    ADCensor::useRealTime = false;
    EXPECT_EQ(ADCensor::GetDateTime(ADCensor::bjNow()).format(), c.rulesDeviceClock);

    ADCensor::useRealTime = true;
    ADCensor::gotRealTime = true;
    ADCensor::_bjNow = clock().unixSeconds();  // what the service would say now
    EXPECT_EQ(ADCensor::GetDateTime(ADCensor::bjNow()).format(), c.local);
    ADCensor::gotRealTime = false;
  }

  // So at 10:00 on a Monday in London the device clock counts it as 02:00 Beijing time: leisure.
  deviceClockRules(BlackADType::freeTime);
  setClock("2024-06-03 10:00:00", 0);
  EXPECT_TRUE(ADCensor::InFreeTime());
  setClock("2024-06-03 10:00:00", 8 * 60);
  EXPECT_FALSE(ADCensor::InFreeTime());
}
