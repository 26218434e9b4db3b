/*
 * Turns a calendar date into a playable daily level and into a page of past results. Both paths
 * start from today(): PlayToday parses that text, generates a layout and hands layout and date to
 * CustomLevelRun, while ShowCalendar walks backwards day by day and asks CustomLevelRun for each
 * day's best. Failures end in a log line and a message on the page, and no run starts.
 */
#include "menu/DailyChallenge.h"

#include <cstdio>

#include "ads/ADCensor.h"
#include "autodrive/daily_level.h"
#include "level/CustomLevelRun.h"
#include "platform/core/log.h"
#include "platform/time/date_time.h"
#include "platform/time/device_clock.h"
#include "platform/ui/text.h"

void DailyChallenge::reflect(engine::Reflector<DailyChallenge>& r) {
  r.field("message", &DailyChallenge::message)
      .field("calendarPanel", &DailyChallenge::calendarPanel)
      .handler("PlayToday", &DailyChallenge::PlayToday)
      .handler("ShowCalendar", &DailyChallenge::ShowCalendar)
      .handler("HideCalendar", &DailyChallenge::HideCalendar);
}

std::string DailyChallenge::today() {
  // Adding 8 * 3600 to Unix seconds before splitting them into a date gives the Beijing calendar
  // day: 20:00 UTC becomes 04:00 on the next day.
  engine::DateTime now = engine::DeviceClock::current().now();
  // The service's Beijing time (Unix seconds) once it has answered.
  if (ADCensor::useRealTime && ADCensor::bjNow() > 0) now = engine::DateTime::of(1970, 1, 1).addSeconds(ADCensor::bjNow() + 8 * 3600);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", now.year(), now.month(), now.day());
  return buf;
}

void DailyChallenge::PlayToday() {
  // Read once, so the generated level and the date given to startDaily agree even when midnight
  // passes in between.
  const std::string date = today();
  std::string why;
  const auto day = autodrive::DailyDate::parse(date);
  const auto daily = day ? autodrive::generateDailyLevel(*day, &why) : std::nullopt;
  if (!daily) {
    engine::Log::warning("no daily level today: " + why);
    if (engine::Text* t = message.get()) t->setText("今天的挑战关卡没有生成，请明天再来");
    return;
  }
  if (!CustomLevelRun::startDaily(daily->layout, date, &why)) {
    engine::Log::warning("the daily level cannot be played: " + why);
    if (engine::Text* t = message.get()) t->setText("今天的挑战关卡无法搭建");
    return;
  }
  if (engine::Text* t = message.get()) t->setText("正在载入" + daily->layout.title);
}

void DailyChallenge::ShowCalendar() {
  auto day = autodrive::DailyDate::parse(today());
  if (!day) return;
  // Today last: fill from the end backwards.
  for (int i = static_cast<int>(dayTexts.size()) - 1; i >= 0; --i) {
    // With 30 texts, slot 29 is today and slot 0 is 29 days earlier. The day steps back even when
    // a slot's handle is empty, so later slots keep their dates.
    const auto best = CustomLevelRun::dayBest(day->text());
    char buf[64];
    if (best) std::snprintf(buf, sizeof buf, "%d/%d\n%d分 %.0f秒", day->month, day->day, best->precision, best->seconds);
    else std::snprintf(buf, sizeof buf, "%d/%d\n未完成", day->month, day->day);
    if (engine::Text* t = dayTexts[static_cast<size_t>(i)].get()) t->setText(buf);
    if (static_cast<size_t>(i) < doneMarks.size())
      if (engine::GameObject* m = doneMarks[static_cast<size_t>(i)].get()) m->setActive(best.has_value());
    *day = day->previous();
  }
  if (engine::GameObject* p = calendarPanel.get()) p->setActive(true);
}

void DailyChallenge::HideCalendar() {
  if (engine::GameObject* p = calendarPanel.get()) p->setActive(false);
}
