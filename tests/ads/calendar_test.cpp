// The built-in holiday calendars and their lookup.
#include "ads_fixture.h"
#include "platform/core/embedded_text.h"

using engine::DateTime;

namespace {

// Checks how the holiday texts, held per year in holidayWebDictionary, become searchable day
// lists. RequestSpecialDay reads the texts and fills specialDayLists, keyed by year; ExtractDays
// does the text step of reducing a calendar to a flat specialDays array. FindInfo then looks a day
// up by date or by timestamp, so the lists must be loaded first. The lists are shared static
// state, and a test that wants other texts changes the dictionary before the load.
class CalendarTest : public adstest::AdsTest {};

}  // namespace

TEST_F(CalendarTest, TheBuiltInTextsGiveThirtyEightAndThirtyThreeDays) {
  MyDebugger::debugMode = true;
  ADCensor::RequestSpecialDay();
  ASSERT_TRUE(ADCensor::gotSpecialDayInfo);
  ASSERT_TRUE(ADCensor::specialDayLists);
  EXPECT_EQ(ADCensor::specialDayLists->at(2024).specialDays.size(), 38u);
  EXPECT_EQ(ADCensor::specialDayLists->at(2025).specialDays.size(), 33u);
  EXPECT_EQ(ADCensor::specialDayLists->size(), 2u);
  const auto lines = logTexts();
  const std::vector<std::string> expected = {"2024假日:38", "2025假日:33", "工作日获取成功,今天是工作日:True"};
  // Only the last three lines are compared, so anything logged before the load does not matter.
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()), expected);  // 2024-06-03 10:00

  // Loaded once: a second call changes nothing.
  ADCensor::specialDayLists->at(2024).specialDays.clear();
  // The list was emptied by hand, so a reload would show up as 38 days again.
  ADCensor::RequestSpecialDay();
  EXPECT_TRUE(ADCensor::specialDayLists->at(2024).specialDays.empty());
}

TEST_F(CalendarTest, OnlyTheDayObjectsMatchNotTheOuterKey) {
  const std::string text = R"({"code":0,"holiday":{"01-01":{"holiday":true,"name":"元旦","wage":3,"date":"2024-01-01"},)"
                           R"("02-04":{"holiday":false,"name":"春节前补班","after":false,"target":"春节","date":"2024-02-04"}}})";
  // The "01-01" and "02-04" keys disappear, while the day objects are copied unchanged and in
  // order.
  EXPECT_EQ(SpecialDayList::ExtractDays(text),
            R"({"specialDays":[{"holiday":true,"name":"元旦","wage":3,"date":"2024-01-01"},)"
            R"({"holiday":false,"name":"春节前补班","after":false,"target":"春节","date":"2024-02-04"}]})");
  EXPECT_EQ(SpecialDayList::ExtractDays("{\"code\":0}"), R"({"specialDays":[]})");
}

TEST_F(CalendarTest, DaysAreFoundByTheirDate) {
  ADCensor::RequestSpecialDay();
  const SpecialDayList& y2024 = ADCensor::specialDayLists->at(2024);
  // The hour plays no part in the match: 10:00 still finds the entry for 4 February.
  const SpecialDay* makeUp = y2024.FindInfo(DateTime::of(2024, 2, 4, 10));
  ASSERT_NE(makeUp, nullptr);
  EXPECT_EQ(makeUp->name, "春节前补班");
  EXPECT_FALSE(makeUp->holiday);
  EXPECT_EQ(makeUp->wage, 1);
  EXPECT_FALSE(makeUp->after);
  EXPECT_EQ(makeUp->rest, 29);
  EXPECT_EQ(y2024.FindInfo(DateTime::of(2024, 3, 1)), nullptr);

  const SpecialDay* last = y2024.FindInfo(DateTime::of(2024, 10, 12));
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->after);
  EXPECT_EQ(last->rest, 0);  // a key the day does not carry reads as 0

  // By timestamp, through the device's zone: 2024-10-01 00:30 Beijing time is still
  // 2024-09-30 on a device set to UTC+0.
  const int64_t ts = 1727713800;
  // 1727740800 is 2024-10-01 00:00 UTC. This value is 27000 seconds less, so 16:30 UTC on 30
  // September, and eight hours more gives 00:30 on 1 October.
  EXPECT_NE(y2024.FindInfo(ts), nullptr);
  setClock("2024-06-03 10:00:00", 0);
  EXPECT_EQ(y2024.FindInfo(ts), nullptr);
}

TEST_F(CalendarTest, ADamagedCalendarIsLoggedAndCountsAsEmpty) {
  // One wrongly typed field, "yes" as text instead of a boolean, is enough to empty the whole
  // year.
  ADCensor::holidayWebDictionary[2024] = R"({"code":0,"holiday":{"01-01":{"holiday":"yes","date":"2024-01-01"}}})";
  ADCensor::holidayWebDictionary.erase(2025);
  ADCensor::holidayWebDictionary[2026] = "";
  ADCensor::RequestSpecialDay();
  // The load counts as done even though no usable calendar came out of it.
  EXPECT_TRUE(ADCensor::gotSpecialDayInfo);
  EXPECT_TRUE(ADCensor::specialDayLists->at(2024).specialDays.empty());
  EXPECT_TRUE(logged("holiday calendar 2024 unreadable: \"holiday\" is not true or false"));
  EXPECT_TRUE(logged("holiday calendar 2026 is missing"));
}
