/*
 * Plays one career level from the menu to the result as a straight script. It resolves the
 * vehicle, lets the menu run, stores the choice in the preferences, loads the level's scene and
 * hands the engine to the LevelSolver, whose report it prints. Time is counted in engine steps of
 * kDt, not by the clock. The order matters: the menu's first frames come before the preferences
 * are set, and those are set before the scene is loaded.
 */
#include "headless_demo.h"

#include <cmath>
#include <cstdio>

#include "autodrive/level_solver.h"
#include "level/LevelManager.h"
#include "platform/core/engine.h"
#include "platform/engine.h"
#include "platform/prefs/player_prefs.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_library.h"
#include "platform/vehicle/vehicle_spec.h"
#include "state/PrefKeys.h"

namespace {

constexpr double kDt = 0.02;

// Rounds down to whole steps: 1.0 s is 50 steps and 0.5 s is 25. A quit request ends the run
// early.
void run(engine::Engine& eng, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kDt) && !eng.quitRequested(); ++i) eng.step(kDt);
}

// The vehicle index a name or number stands for, or -1.
int vehicleIndexOf(const std::string& v) {
  // Names are tried before numbers, so a vehicle whose name is made of digits would win over the
  // index.
  const int count = engine::VehicleLibrary::count();
  for (int i = 0; i < count; ++i)
    if (engine::VehicleLibrary::vehicleSpec(i).name == v) return i;
  // Digits only and at most three of them, so stoi can neither throw nor overflow. "007" gives 7,
  // while "0007" is refused.
  if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() < 4) {
    const int n = std::stoi(v);
    if (n < count) return n;
  }
  return -1;
}

}  // namespace

int runHeadlessDemo(engine::Engine& eng, const DemoChoice& choice) {
  const int vehicle = vehicleIndexOf(choice.vehicle);
  if (vehicle < 0) {
    std::fprintf(stderr, "spoton: there is no vehicle \"%s\"; the vehicles are 0 to %d (car, bus, truck, ...)\n", choice.vehicle.c_str(),
                 engine::VehicleLibrary::count() - 1);
    return 2;
  }
  const std::string vehicleName = engine::VehicleLibrary::vehicleSpec(vehicle).name;
  std::printf("Spot On Parking %s - headless demo (no display): the solver drives career level %d with the %s\n", SPOTON_VERSION,
              choice.levelIndex, vehicleName.c_str());
  run(eng, 1.0);  // the menu's first frames: first-run defaults, the start-up advert

  PlayerPrefs::SetInt(PrefKeys::Mode, 1);
  PlayerPrefs::SetInt(PrefKeys::LevelID, choice.levelIndex);
  // The preferences are the one route by which the chosen vehicle leaves this function; the scene
  // load below carries just the level.
  PlayerPrefs::SetInt(PrefKeys::CarID, vehicle);
  eng.scenes().loadScene(LevelManager::SceneForLevel(choice.levelIndex));
  // Gives the new scene 25 steps to come up before StaticInstance is read. A missing manager or
  // player object after that counts as a level that did not start.
  run(eng, 0.5);
  LevelManager* level = LevelManager::StaticInstance.get();
  if (!level || !level->PlayerSrObj) {
    std::printf("the level did not start; see the log\n");
    return 1;
  }

  autodrive::LevelSolver solver(eng);
  solver.onProgress = [](const autodrive::SolverProgress& p) {
    std::printf("  t=%5.1fs  speed %5.1f km/h  gear %2d%s  driven %5.1f m  bay %5.1f m away  clearance %4.2f m\n", p.seconds,
                p.speedKmh, p.gear, p.reverse ? " (R)" : "    ", p.drivenM, p.toGoalM, p.clearanceM);
  };
  // choice.seconds limits the solver's drive; the menu and loading steps above are not part of it.
  const autodrive::SolveReport r = solver.solve(choice.seconds);
  for (const std::string& e : r.events) std::printf("  [solver] %s\n", e.c_str());
  std::printf("%s after %.1f s: %d reversals, smallest clearance %.2f m, %d collisions, first plan %.3f s\n",
              r.completed ? "Parked: level complete" : r.failed ? "Level failed" : "Not parked in time", r.levelSeconds, r.reversals,
              r.smallestClearanceM, r.collisions, r.firstPlanSeconds);
  // The note explains a drive that did not end in the bay, so it is left out after a success.
  if (!r.completed && !r.note.empty()) std::printf("  (%s)\n", r.note.c_str());
  run(eng, 1.0);  // the complete panel rates the run
  std::printf("cash %d, stars %d, levels open %d\n", PlayerPrefs::GetInt(PrefKeys::Tcoins),
              PlayerPrefs::GetInt(PrefKeys::LevelStars(choice.levelIndex)), PlayerPrefs::GetInt(PrefKeys::LevelNum));
  return 0;
}
