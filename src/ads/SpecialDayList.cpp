/*
 * Turns calendar text into day records and looks days up by date. ExtractDays reduces a holiday
 * service text to the shape FromJson reads, and FindInfo then searches the resulting list from the
 * front.
 */
#include "ads/SpecialDayList.h"

#include <cstdio>

#include "ads/ADCensor.h"
#include "ads/JsonRecord.h"
#include "platform/text/regex.h"

const SpecialDay* SpecialDayList::FindInfo(engine::DateTime date) const {
  const engine::CivilDate c = date.civil();
  // The match is on text, so the padding matters: 5 January 2024 becomes "2024-01-05", and a
  // listed "2024-1-5" would not be found.
  char key[24];
  std::snprintf(key, sizeof key, "%d-%02d-%02d", c.year, c.month, c.day);
  for (const SpecialDay& d : specialDays)
    if (d.date == key) return &d;
  return nullptr;
}

const SpecialDay* SpecialDayList::FindInfo(int64_t timestamp) const { return FindInfo(ADCensor::GetDateTime(timestamp)); }

std::optional<SpecialDayList> SpecialDayList::FromJson(std::string_view text, std::string& why) {
  const json_record::Json root = json_record::parse(text, why);
  if (root.is_discarded()) return std::nullopt;
  if (!root.is_object()) {
    why = "not a JSON object";
    return std::nullopt;
  }
  SpecialDayList out;
  auto days = root.find("specialDays");
  // A missing list counts as an empty calendar, not a failure.
  if (days == root.end()) return out;
  if (!days->is_array()) {
    why = "\"specialDays\" is not a list";
    return std::nullopt;
  }
  for (const auto& d : *days) {
    if (!d.is_object()) {
      why = "a day is not a JSON object";
      return std::nullopt;
    }
    SpecialDay day;
    // The first field of the wrong type stops the chain, so `why` names that one, and the whole
    // calendar is refused.
    if (!json_record::read(d, "holiday", day.holiday, why) || !json_record::read(d, "name", day.name, why) ||
        !json_record::read(d, "wage", day.wage, why) || !json_record::read(d, "after", day.after, why) ||
        !json_record::read(d, "date", day.date, why) || !json_record::read(d, "rest", day.rest, why))
      return std::nullopt;
    out.specialDays.push_back(std::move(day));
  }
  return out;
}

std::string SpecialDayList::ExtractDays(std::string_view calendarText) {
  // A day object is flat (no nested braces) and always begins with its "holiday" flag, while
  // the calendar's outer "holiday" key follows a comma, so this picks the days and only them.
  static const engine::Regex kDay(R"(\{"holiday"[^}]*\},?)");
  // Separators come from the matches, which carry their own trailing comma; the last day must have
  // none in the source for the result to be valid JSON.
  std::string out = R"({"specialDays":[)";
  for (const engine::RegexMatch& m : kDay.findAll(calendarText)) out += m.text();
  out += "]}";
  return out;
}
