#pragma once
// 每日挑战: a level made from the date. The same date makes the same level on every machine:
// the choices come from a generator seeded by the date alone, and a candidate is accepted by
// the solver's planner, which stops on a count of expansions, never on the clock.
//
// A candidate starts from one of the career's layouts on the first road and changes it: the
// bay's margins, the start's place and heading, the parked neighbours, a few cones along the
// approach. It is accepted when it can be built for every vehicle, the solver plans a way in
// with the car, the bus and the truck, and the mean of their difficulty figures lies in the
// day's band: easy on Monday, hardest on Sunday. The par time of each of the three is what a
// careful driver takes on the solver's plan. The date is the caller's: Beijing time where the
// time service answers, the device clock otherwise.
#include <optional>
#include <string>
#include <vector>

#include "autodrive/parking_problem.h"
#include "scenes/level_content.h"

namespace autodrive {

struct DailyDate {
  int year = 2027, month = 1, day = 1;
  int weekday() const;  // 0 Monday .. 6 Sunday
  std::string text() const;  // "2027-01-03"
  static std::optional<DailyDate> parse(const std::string& text);
  DailyDate previous() const;
};

struct DifficultyBand {
  double low = 0, high = 0;
};
DifficultyBand bandFor(const DailyDate& date);

struct DailyLevel {
  DailyDate date;
  LevelLayout layout;       // title, hint, difficulty and par times filled in
  double difficulty = 0;    // the mean of the car's, the bus's and the truck's figures
  DifficultyBand band;
  int attempts = 0;         // candidates made before this one was accepted
  int baseLevel = 0;        // the career layout it started from
};

// Nothing (with `why`) when no candidate of the day is accepted within the attempts allowed.
std::optional<DailyLevel> generateDailyLevel(const DailyDate& date, std::string* why = nullptr);

// The parking task of a layout for a vehicle as the level scene builds it on the first road,
// without a scene: the start, the bay and the outline of every obstacle the layout places.
ParkingProblem problemForLayout(const LevelLayout& layout, int vehicleIndex);

}  // namespace autodrive
