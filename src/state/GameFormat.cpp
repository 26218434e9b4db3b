/*
 * Turns numbers into display text without keeping any state; Cash and Clock build on the plainer
 * helpers.
 */
#include "state/GameFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/compat.h"

namespace GameFormat {

std::string F0(double value) {
  double r = std::round(value);  // halves go away from zero
  // Rounding -0.4 gives -0.0, which equals 0 and would otherwise print with its sign.
  if (r == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", r);
  return buf;
}

std::string FloatText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buf[48];
  auto res = engine::compat::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating null, so the end pointer sets the length.
  std::string s(buf, res.ptr);
  // Exponents as "E+20" / "E-05".
  if (auto e = s.find('e'); e != std::string::npos) {
    s[e] = 'E';
    if (e + 1 < s.size() && s[e + 1] != '-' && s[e + 1] != '+') s.insert(e + 1, "+");
  }
  return s;
}

std::string TwoDigits(int value) {
  char buf[24];
  // Widening before taking the absolute value keeps the lowest int in range.
  std::snprintf(buf, sizeof buf, value < 0 ? "-%02lld" : "%02lld", std::llabs(static_cast<long long>(value)));
  return buf;
}

std::string Int(long long value) { return std::to_string(value); }

std::string Cash(long long amount) { return Int(amount); }

std::string Clock(float minutes, float seconds) {
  auto whole = [](float v, float top) {
    if (!(v > 0)) return 0;  // negative and NaN both read as zero
    // Capping before the cast keeps huge or infinite values within int; 75.5 seconds reads as 59.
    return static_cast<int>(std::floor(std::min(v, top)));
  };
  return TwoDigits(whole(minutes, 9999)) + ":" + TwoDigits(whole(seconds, 59.0f));
}

}  // namespace GameFormat
