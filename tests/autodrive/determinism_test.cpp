// One drive pins the whole simulation. The solver plays three levels, one with the car, one with
// the bus and one with the truck, and the vehicle's state after every step of the drive
// (position, rotation, speed, steering, gear, distance) goes into one hash, with how each drive
// ended. Any drift in the physics, the vehicles, the levels or the solver moves it.
//
// When a change is meant to change the drive, the failure prints the new hash: put it in
// kExpectedDriveHash below (one line, in the same commit as the change). To print it without a
// failure:
//   SPOTON_PRINT_DRIVE_HASH=1 build/default/tests/test_autodrive --gtest_filter='Determinism*'
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "autodrive/level_solver.h"
#include "level/level_fixture.h"

namespace level_test {
namespace {

// The hash of the drives below on this build. Update it when a change to the drive is meant.
constexpr std::uint64_t kExpectedDriveHash = 0xa63b7b89c4f1f1cdULL;

// FNV-1a over the exact bits of what it is fed.
class Hash {
 public:
  template <class T>
  void add(const T& v) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    for (unsigned char b : bytes) value_ = (value_ ^ b) * 0x100000001b3ULL;
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ULL;
};

struct Drive {
  int level, vehicle;  // vehicle 0 car, 1 bus, 2 truck
};
// A forward bay with the car, a bay the bus must reverse into, and the truck.
constexpr Drive kDrives[] = {{5, 0}, {11, 1}, {15, 2}};

class Determinism : public LevelTest {
 protected:
  // Plays one level from a fresh engine and feeds every step of it to `hash`; the number of steps.
  int play(const Drive& d, Hash& hash) {
    freshEngine();
    choose(1, d.level, d.vehicle);
    PlayerPrefs::SetInt(PrefKeys::LevelNum, 30);
    load(LevelManager::SceneForLevel(d.level));
    autodrive::LevelSolver solver(*eng);
    int steps = 0;
    solver.onStep = [&] {
      ++steps;
      LevelManager* lm = LevelManager::StaticInstance.get();
      VehicleController* v = lm ? lm->PlayerSrObj.get() : nullptr;
      if (!v) return;
      hash.add(v->transform().position());
      hash.add(v->transform().rotation());
      hash.add(v->forwardSpeedKmh());
      hash.add(v->steerAngleDeg());
      hash.add(v->currentGear());
      hash.add(v->distanceTravelled());
    };
    const autodrive::SolveReport r = solver.solve(120);
    hash.add(r.completed);
    hash.add(r.levelSeconds);
    hash.add(r.reversals);
    hash.add(r.plans);
    hash.add(r.collisions);
    EXPECT_TRUE(r.completed) << "level " << d.level << ": " << r.note;
    return steps;
  }
};

TEST_F(Determinism, TheSolversDrivesOfTheCarBusAndTruckHashToTheRecordedValue) {
  Hash hash;
  int steps = 0;
  std::uint64_t firstDrive = 0;
  for (const Drive& d : kDrives) {
    Hash one;
    steps += play(d, one);
    if (&d == &kDrives[0]) firstDrive = one.value();
    hash.add(one.value());
  }
  // The first drive again in the same program: nothing carries over from one run to the next.
  Hash again;
  play(kDrives[0], again);
  EXPECT_EQ(again.value(), firstDrive) << "the same drive played twice differs";

  char text[32];
  std::snprintf(text, sizeof text, "0x%016llxULL", static_cast<unsigned long long>(hash.value()));
  if (std::getenv("SPOTON_PRINT_DRIVE_HASH")) std::printf("drive hash: %s (%d steps)\n", text, steps);
  EXPECT_GT(steps, 1000);
  EXPECT_EQ(hash.value(), kExpectedDriveHash)
      << "the drives (" << steps << " steps) now hash to " << text
      << ": if the change to the simulation is meant, set kExpectedDriveHash in " << __FILE__ << " to it";
}

}  // namespace
}  // namespace level_test
