#pragma once
// DailyChallenge: the career level page's 每日挑战 button and its calendar.
//
// Today is the Beijing date once the time service has answered, else the device's own date.
// The button makes today's level (autodrive::generateDailyLevel) and plays it as a custom run
// (CustomLevelRun::startDaily): nothing of the career is paid or written, and the day's best
// precision and time are kept. The calendar shows the last 30 days, each with its best when it
// was done.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/reflect.h"

namespace engine {
class Text;
}

class DailyChallenge : public engine::Behaviour {
  SPOTON_COMPONENT(DailyChallenge, engine::Behaviour)
 public:
  static constexpr int kCalendarDays = 30;
  engine::Handle<engine::Text> message;
  engine::Handle<engine::GameObject> calendarPanel;
  std::vector<engine::Handle<engine::Text>> dayTexts;   // oldest first, today last
  std::vector<engine::Handle<engine::GameObject>> doneMarks;

  // Today's date as YYYY-MM-DD.
  static std::string today();

  void PlayToday();
  void ShowCalendar();
  void HideCalendar();
};
