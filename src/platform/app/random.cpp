#include "platform/app/random.h"

#include <random>

namespace engine {
namespace {

Random::State seeded(uint32_t seed) {
  // Spread the seed over the four words (the usual Knuth multiplier chain); xorshift must not
  // start from all zeros, and this chain never produces that.
  Random::State s{};
  s.x = seed;
  s.y = s.x * 1812433253u + 1;
  s.z = s.y * 1812433253u + 1;
  s.w = s.z * 1812433253u + 1;
  return s;
}

Random::State& st() {
  static Random::State s = seeded(std::random_device{}());
  return s;
}

}  // namespace

void Random::initState(uint32_t seed) { st() = seeded(seed); }
Random::State Random::state() { return st(); }
void Random::setState(State s) {
  if ((s.x | s.y | s.z | s.w) == 0) s = seeded(0);
  st() = s;
}

uint32_t Random::next() {
  State& s = st();
  uint32_t t = s.x ^ (s.x << 11);
  s.x = s.y;
  s.y = s.z;
  s.z = s.w;
  s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
  return s.w;
}

int Random::range(int minInclusive, int maxExclusive) {
  if (minInclusive == maxExclusive) return minInclusive;
  const bool reversed = maxExclusive < minInclusive;
  const int64_t lo = reversed ? maxExclusive : minInclusive;
  const uint64_t span = static_cast<uint64_t>(reversed ? int64_t{minInclusive} - maxExclusive
                                                       : int64_t{maxExclusive} - minInclusive);
  // Rejection keeps every value equally likely (a plain modulo favours the low ones).
  const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
  uint64_t r;
  do r = next();
  while (r >= limit);
  const int64_t offset = static_cast<int64_t>(r % span);
  return static_cast<int>(reversed ? lo + 1 + offset : lo + offset);
}

float Random::value() { return static_cast<float>(next() & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }

float Random::range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
