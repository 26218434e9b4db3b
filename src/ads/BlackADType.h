#pragma once
// The advert restriction rules that can be switched on, as a flag set (ADCensor).
#include <cstdint>

enum class BlackADType : int32_t {
  TimeStemp = 1,  // refused until the block time has passed
  freeTime = 2,   // allowed only at weekends or outside 07:00-20:00
  Area = 4,       // refused in the restricted regions
  WorkDay = 8,    // refused on workdays (holiday calendar)
};

constexpr BlackADType operator|(BlackADType a, BlackADType b) {
  return static_cast<BlackADType>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr BlackADType operator&(BlackADType a, BlackADType b) {
  return static_cast<BlackADType>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
// Whether every flag of `flag` is in `set`.
constexpr bool HasFlag(BlackADType set, BlackADType flag) { return (set & flag) == flag; }
