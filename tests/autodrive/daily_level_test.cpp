// 每日挑战: the level of a date is the same wherever it is made (a stored description pins
// one), every day of a week lies in its band and is proved by the solver driving it with the
// car, the bus and the truck, and the dates are read and stepped as a calendar does.
#include <cstdlib>

#include "autodrive/daily_level.h"
#include "autodrive/level_check.h"
#include "level/level_fixture.h"

namespace level_test {
namespace {

using autodrive::DailyDate;

// What 2027-01-08 makes. When a change to the generator, the layouts or the planner is meant
// to change the daily levels, put the new text here (SPOTON_PRINT_DAILY=1 prints it).
constexpr const char* kStoredDay = "2027-01-08";
constexpr const char* kStoredDescription =
    R"({"bay":{"kind":"loading_dock","lane":2.2,"margin":[0.821,0.952],"position":[5.0,60.0],"yaw":180.0},"difficulty":34.4,)"
    R"("hint":"今天的车位，倒车靠上平台","needsReverse":true,"parSecondsByVehicle":{"bus":36.0,"car":20.0,"truck":30.0},)"
    R"("start":{"position":[2.341,1.478],"yaw":-104.8},"timeLimitSeconds":35.0,"timeLimitsByVehicle":{"bus":50.0,"car":30.0,"truck":40.0},)"
    R"("title":"每日挑战 1月8日"})";

TEST(DailyLevel, AFixedDateMakesTheStoredLevelEveryTime) {
  LevelLibrary::reset();
  const auto a = autodrive::generateDailyLevel(*DailyDate::parse(kStoredDay));
  const auto b = autodrive::generateDailyLevel(*DailyDate::parse(kStoredDay));
  ASSERT_TRUE(a && b);
  const std::string text = levelLayoutJson(a->layout);
  EXPECT_EQ(text, levelLayoutJson(b->layout));
  if (std::getenv("SPOTON_PRINT_DAILY")) std::printf("%s\n", text.c_str());
  EXPECT_EQ(text, kStoredDescription);
}

class DailyWeek : public LevelTest {};

TEST_F(DailyWeek, AWeekOfDailyLevelsLiesInItsBandsAndTheSolverParksEachWithCarBusAndTruck) {
  LevelLibrary::reset();
  DailyDate day = *DailyDate::parse("2027-01-10");  // a Sunday, back to the Monday before
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(day.text());
    std::string why;
    const auto daily = autodrive::generateDailyLevel(day, &why);
    ASSERT_TRUE(daily) << why;
    EXPECT_GE(daily->difficulty, daily->band.low);
    EXPECT_LE(daily->difficulty, daily->band.high);
    EXPECT_EQ(daily->layout.parSecondsByVehicle.size(), 3u);
    const autodrive::LevelCheckReport r = autodrive::checkLevel(*eng, daily->layout, {0, 1, 2});
    EXPECT_TRUE(r.ok()) << (r.problems.empty() ? "" : r.problems.front());
    day = day.previous();
  }
  EXPECT_LT(autodrive::bandFor(*DailyDate::parse("2027-01-04")).high, autodrive::bandFor(*DailyDate::parse("2027-01-10")).high)
      << "easier early in the week";
}

TEST(DailyDate, ReadsAndStepsDatesAsACalendarDoes) {
  EXPECT_EQ(DailyDate::parse("2027-01-03")->weekday(), 6) << "a Sunday";
  EXPECT_EQ(DailyDate::parse("2025-03-10")->weekday(), 0) << "a Monday";
  EXPECT_TRUE(DailyDate::parse("2024-02-29"));
  for (const char* bad : {"2023-02-29", "2027-13-01", "2027-1-3x", "", "yesterday", "2027-04-31"}) EXPECT_FALSE(DailyDate::parse(bad)) << bad;
  EXPECT_EQ(DailyDate::parse("2027-01-01")->previous().text(), "2026-12-31");
  EXPECT_EQ(DailyDate::parse("2024-03-01")->previous().text(), "2024-02-29");
}

}  // namespace
}  // namespace level_test
