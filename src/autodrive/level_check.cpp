/*
 * Tries a custom level by letting the solver drive it once per requested vehicle in the running
 * engine. The layout is installed in a level slot, then each pass writes the preferences, loads
 * that slot's scene and gathers the solver's result. Failed parks become problems, while a time
 * limit too short for a careful driver is only a warning.
 */
#include "autodrive/level_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "autodrive/level_solver.h"
#include "level/LevelManager.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "state/PrefKeys.h"

namespace autodrive {

namespace {
constexpr double kDt = 0.02;
}

LevelCheckReport checkLevel(engine::Engine& eng, const LevelLayout& layout, const std::vector<int>& vehicles, int slot) {
  LevelCheckReport report;
  std::string why;
  if (!LevelLibrary::setCustom(slot, layout, &why)) {
    report.problems.push_back("the level " + why);
    return report;
  }
  for (int v : vehicles) {
    VehicleCheck c;
    c.vehicle = v;
    const VehicleFootprint fp = vehicleFootprint(v);
    c.name = fp.name;
    c.limitSeconds = timeLimitFor(layout, fp);
    PlayerPrefs::SetInt(PrefKeys::Mode, 1);
    PlayerPrefs::SetInt(PrefKeys::LevelID, slot);
    PlayerPrefs::SetInt(PrefKeys::CarID, v);
    PlayerPrefs::SetInt(PrefKeys::LevelNum, GameState::kLevelCount);
    eng.scenes().loadSceneNow(LevelManager::SceneForLevel(slot));
    // Runs half a second of game time (25 steps of 0.02 s) before the solver is created.
    for (int i = 0; i < 25; ++i) eng.step(kDt);
    LevelSolver solver(eng);
    // A 60 s limit gives max(90, 120) = 120 and a 100 s limit gives 150, so a run slower than the
    // limit can still finish and be measured.
    const SolveReport r = solver.solve(std::max(c.limitSeconds * 1.5, 120.0));
    c.parked = r.completed && r.collisions == 0;
    c.solverSeconds = r.levelSeconds;
    // The small subtraction keeps rounding noise just above a whole second from adding another.
    c.parSeconds = std::ceil(r.carefulSeconds - 1e-9);
    c.difficulty = r.difficulty.figure;
    c.reversals = r.reversals;
    c.collisions = r.collisions;
    c.plannedLengthM = r.plannedLengthM;
    char line[200];
    if (!r.completed) {
      c.problem = r.note.empty() ? "not parked" : r.note;
    } else if (r.collisions > 0) {
      std::snprintf(line, sizeof line, "parked after %d collision%s", r.collisions, r.collisions == 1 ? "" : "s");
      c.problem = line;
    }
    if (!c.problem.empty()) report.problems.push_back("the " + c.name + " cannot park: " + c.problem);
    else if (c.parSeconds > c.limitSeconds) {
      // A long name is cut to fit the buffer, not written past it.
      std::snprintf(line, sizeof line, "a careful driver of the %s needs %.0f s, more than the time challenge's %.0f s", c.name.c_str(),
                    c.parSeconds, c.limitSeconds);
      report.warnings.push_back(line);
    }
    report.vehicles.push_back(c);
  }
  // Cleared only after the last vehicle, since every pass loads this slot.
  LevelLibrary::clearCustom();
  double sum = 0, all = 0;
  int n = 0;
  for (const VehicleCheck& c : report.vehicles) {
    all += c.difficulty;
    if (c.vehicle <= 2) sum += c.difficulty, ++n;
  }
  // Vehicles numbered up to 2 set the level's figure when present: 20 and 30 for these and 70 for
  // vehicle 5 give 25, while vehicle 5 alone gives 70.
  if (n > 0) report.difficulty = sum / n;
  else if (!report.vehicles.empty()) report.difficulty = all / static_cast<double>(report.vehicles.size());
  return report;
}

}  // namespace autodrive
