// No level completes for a driver with no parking skill: full throttle or full reverse with
// the wheel straight, and random bursts of steering and throttle (forwards only, and with the
// reverse gear toggled now and then), five fixed seeds each, with the car, the bus and the
// truck. One case per level, so that ctest runs them side by side.
#include <cstdio>
#include <random>
#include <string>

#include "level/level_fixture.h"
#include "platform/core/reflect_json.h"
#include "platform/vehicle/vehicle_automation.h"

namespace level_test {
namespace {

enum class Driver { FullThrottle, FullReverse, RandomForward, RandomWithReverse };
const char* driverName(Driver d) {
  switch (d) {
    case Driver::FullThrottle: return "full throttle";
    case Driver::FullReverse: return "full reverse";
    case Driver::RandomForward: return "random forward";
    case Driver::RandomWithReverse: return "random with reverse";
  }
  return "?";
}
const char* vehicleName(int v) { return v == 0 ? "car" : v == 1 ? "bus" : "truck"; }

constexpr double kStraightSeconds = 25;  // long enough to reach anything straight ahead or behind
constexpr double kRandomSeconds = 45;

class NoSkill : public LevelTest, public testing::WithParamInterface<int> {
 protected:
  struct Outcome {
    bool completed = false, failed = false;
    double seconds = 0, speedKmh = 0;
  };

  Outcome run(int level, int vehicleIndex, Driver driver, unsigned seed) {
    freshEngine();
    choose(1, level, vehicleIndex);
    PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
    load(LevelManager::SceneForLevel(level));
    startDriving();
    frames(2);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    double nextChange = 0;
    Json held{{"throttle", 0}, {"brake", 0}, {"steer", 0}, {"handbrake", false}, {"reverse", false}};
    if (driver == Driver::FullThrottle) held["throttle"] = 1;
    if (driver == Driver::FullReverse) held["throttle"] = 1, held["reverse"] = true;
    const bool random = driver == Driver::RandomForward || driver == Driver::RandomWithReverse;
    const double limit = random ? kRandomSeconds : kStraightSeconds;
    Outcome out;
    for (double t = 0; t < limit; t += kDt) {
      if (random && t >= nextChange) {
        // A burst: some throttle or a stop, the wheel anywhere, for half a second to two.
        const bool stop = unit(rng) < 0.25;
        held["throttle"] = stop ? 0.0 : 0.3 + 0.7 * unit(rng);
        held["brake"] = stop ? 1.0 : 0.0;
        held["steer"] = unit(rng) < 0.3 ? 0.0 : 2 * unit(rng) - 1;
        if (driver == Driver::RandomWithReverse && unit(rng) < 0.35) held["reverse"] = !held["reverse"].get<bool>();
        nextChange = t + 0.5 + 1.5 * unit(rng);
      }
      automationDrive(*eng, held);
      eng.step(kDt);
      out.seconds = t;
      out.speedKmh = LevelManager::StaticInstance && lm().PlayerSrObj ? vehicle().speedKmh() : 0;
      if (active(lm().levcomptObj)) {
        out.completed = true;
        break;
      }
      if (active(lm().levFailedObj)) {
        out.failed = true;
        break;
      }
    }
    return out;
  }
};

TEST_P(NoSkill, NoDriverWithoutSkillCompletesTheLevel) {
  const int level = GetParam();
  int runs = 0, completed = 0;
  for (int vehicle = 0; vehicle < 3; ++vehicle)
    for (Driver driver : {Driver::FullThrottle, Driver::FullReverse, Driver::RandomForward, Driver::RandomWithReverse}) {
      const bool random = driver == Driver::RandomForward || driver == Driver::RandomWithReverse;
      for (unsigned seed = 1; seed <= (random ? 5u : 1u); ++seed) {
        const Outcome o = run(level, vehicle, driver, seed);
        ++runs;
        if (!o.completed) continue;
        ++completed;
        ADD_FAILURE() << "level " << level << " with the " << vehicleName(vehicle) << ": " << driverName(driver) << " (seed " << seed
                      << ") completed it after " << o.seconds << " s at " << o.speedKmh << " km/h";
      }
    }
  std::printf("level %d: %d of %d no-skill runs completed\n", level, completed, runs);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, NoSkill, testing::Range(0, 30),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace level_test
