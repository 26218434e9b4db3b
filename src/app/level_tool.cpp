/*
 * Runs the level writers' tools and reports through text and an exit code. The check and code
 * tools both load their level through readLevel, which accepts JSON or a pasted level code; the
 * daily tool generates its level from a date instead. Refusals that end a tool early go to
 * standard error, while reports and codes go to standard output.
 */
#include "level_tool.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "autodrive/daily_level.h"
#include "autodrive/level_check.h"
#include "platform/core/engine.h"
#include "platform/vehicle/vehicle_library.h"
#include "scenes/level_code.h"
#include "scenes/level_content.h"

namespace {

// A level from a file: its JSON, or a level code pasted into it.
std::optional<LevelLayout> readLevel(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "spoton: cannot read \"%s\"\n", path.c_str());
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  // Leading blanks and line breaks are skipped so that a pasted code is still recognised by its
  // prefix. An empty or blank file gives npos and goes on to the JSON parser.
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && s.compare(first, LevelCode::kPrefix.size(), LevelCode::kPrefix) == 0) {
    LevelCodeResult r = LevelCode::decode(s);
    if (!r.ok()) {
      std::fprintf(stderr, "spoton: %s: the level code is refused: %s\n", path.c_str(), r.detail.c_str());
      return std::nullopt;
    }
    return r.layout;
  }
  std::string error;
  auto layout = parseLevelLayout(s, path, LevelLibrary::allVehicles(), &error);
  if (!layout) std::fprintf(stderr, "spoton: %s\n", error.c_str());
  return layout;
}

}  // namespace

int runLevelCodeTool(const std::string& path) {
  auto layout = readLevel(path);
  if (!layout) return 2;
  std::string why;
  // Checked before encoding: a level can be read correctly and still lie outside what a code may
  // hold, which gives exit code 1 and not 2.
  if (!LevelCode::withinBounds(*layout, &why)) {
    std::fprintf(stderr, "spoton: %s: cannot be shared as a code: %s\n", path.c_str(), why.c_str());
    return 1;
  }
  std::printf("%s\n", LevelCode::encode(*layout).c_str());
  return 0;
}

// The solver drives on the engine passed in; main.cpp calls this after eng.start, with headless
// mode forced on.
int runCheckLevelTool(engine::Engine& eng, const std::string& path) {
  auto layout = readLevel(path);
  if (!layout) return 2;
  std::vector<int> vehicles;
  for (int i = 0; i < engine::VehicleLibrary::count(); ++i) vehicles.push_back(i);
  std::printf("level \"%s\" (%s bay) from %s: the solver drives it with %zu vehicles\n", layout->title.c_str(),
              bayKindName(layout->bayKind), path.c_str(), vehicles.size());
  const autodrive::LevelCheckReport r = autodrive::checkLevel(eng, *layout, vehicles);
  std::printf("  %-11s %-7s %8s %6s %7s %10s %9s %8s\n", "vehicle", "result", "solver", "par", "limit", "difficulty", "reversals",
              "path");
  for (const autodrive::VehicleCheck& c : r.vehicles)
    std::printf("  %-11s %-7s %6.1f s %4.0f s %5.0f s %10.1f %9d %6.1f m\n", c.name.c_str(), c.parked ? "parked" : "NO", c.solverSeconds,
                c.parSeconds, c.limitSeconds, c.difficulty, c.reversals, c.plannedLengthM);
  std::printf("difficulty %.1f (the mean of the car, the bus and the truck)\n", r.difficulty);
  std::string why;
  // Only a note: a level that cannot be shared may still pass, since the exit code depends on
  // r.ok() alone.
  if (!LevelCode::withinBounds(*layout, &why)) std::printf("note: it cannot be shared as a code: %s\n", why.c_str());
  for (const std::string& w : r.warnings) std::printf("warning: %s\n", w.c_str());
  if (r.ok()) {
    std::printf("every vehicle parks\n");
    return 0;
  }
  // Reached when the check failed, so the table and the warnings are already printed and the
  // problems come last.
  for (const std::string& p : r.problems) std::printf("problem: %s\n", p.c_str());
  return 1;
}

int runDailyLevelTool(const std::string& text) {
  const auto date = autodrive::DailyDate::parse(text);
  if (!date) {
    std::fprintf(stderr, "spoton: --daily-level needs a date as YYYY-MM-DD, not \"%s\"\n", text.c_str());
    return 2;
  }
  // A valid date can still yield no level; that is exit code 1, while a malformed date is 2.
  std::string why;
  const auto daily = autodrive::generateDailyLevel(*date, &why);
  if (!daily) {
    std::fprintf(stderr, "spoton: %s\n", why.c_str());
    return 1;
  }
  // The list starts at Monday, so weekday() has to count from Monday as 0.
  static const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  std::printf("%s (%s): \"%s\", %s bay from career level %d, difficulty %.1f (the day's band %.0f..%.0f), accepted after %d candidate%s\n",
              date->text().c_str(), days[date->weekday()], daily->layout.title.c_str(), bayKindName(daily->layout.bayKind),
              daily->baseLevel, daily->difficulty, daily->band.low, daily->band.high, daily->attempts, daily->attempts == 1 ? "" : "s");
  // The time limit depends on the vehicle's footprint, so each name is turned back into a vehicle
  // index: "car" is 0, "bus" is 1 and any other name is taken as 2.
  for (const auto& [name, par] : daily->layout.parSecondsByVehicle)
    std::printf("  par %-5s %3.0f s, limit %3.0f s\n", name.c_str(), par, timeLimitFor(daily->layout, vehicleFootprint(name == "car" ? 0 : name == "bus" ? 1 : 2)));
  // The code is printed last, on a line of its own, in the form readLevel accepts from a file.
  std::printf("%s\n", LevelCode::encode(daily->layout).c_str());
  return 0;
}
