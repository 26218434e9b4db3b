#pragma once
// One year's public-holiday calendar: the days off and the make-up workdays, as the built-in
// texts in ads/holidays/ list them. Days a calendar does not list are ordinary days.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/time/date_time.h"

struct SpecialDay {
  bool holiday = false;  // a day off; false for a make-up workday
  std::string name;
  int32_t wage = 0;      // pay multiple: 3, 2 or 1
  bool after = false;    // the make-up workday comes after its holiday
  std::string date;      // "yyyy-MM-dd"
  int32_t rest = 0;
};

class SpecialDayList {
 public:
  std::vector<SpecialDay> specialDays;

  // The first listed day whose date is `date`'s calendar day, or nothing.
  const SpecialDay* FindInfo(engine::DateTime date) const;
  // The same for a timestamp, read with ADCensor::GetDateTime (device time zone).
  const SpecialDay* FindInfo(int64_t timestamp) const;

  // Reads {"specialDays":[{day}, ...]}. Nothing (and `why` says what) when the text is not that
  // shape or a day field has the wrong type; keys without a field ("target") are skipped.
  static std::optional<SpecialDayList> FromJson(std::string_view text, std::string& why);

  // Every day object of a calendar text as the holiday service writes it, in order: each match
  // of {"holiday"[^}]*},? joined into one {"specialDays":[...]} text (see ADCensor).
  static std::string ExtractDays(std::string_view calendarText);
};
