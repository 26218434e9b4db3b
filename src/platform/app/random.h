#pragma once
// The game's one random number generator (xorshift128, process-wide, main thread only).
// Seeded from the OS at start-up; initState(seed) makes every later draw repeatable (the
// automation --seed flag and tests use it).
#include <cstdint>

namespace engine {

class Random {
 public:
  static void initState(uint32_t seed);
  // An integer in [minInclusive, maxExclusive). Equal bounds return min. Reversed bounds
  // (max < min) return a value in (max, min], mirroring the range.
  static int range(int minInclusive, int maxExclusive);
  // A float in [min, max], both ends included.
  static float range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  static float value();

  struct State {
    uint32_t x, y, z, w;
  };
  static State state();
  static void setState(State s);

 private:
  static uint32_t next();
};

}  // namespace engine
