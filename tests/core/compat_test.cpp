// Our own floating-point to_chars / from_chars (used where the standard library has none, as in
// the web build) must write and read exactly what the desktop's standard library does: saves,
// the automation answers and the number formats would otherwise differ between the two builds.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/compat.h"

namespace {

template <class T>
std::string standardText(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
std::string ourText(T v) {
  char buf[64];
  auto r = engine::compat::shortestToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

// Values where a shortest-text writer goes wrong: powers of two (the gap below is half the gap
// above), the ends of the range, the switch between fixed and scientific, and halves.
template <class T>
std::vector<T> hardValues() {
  using L = std::numeric_limits<T>;
  const double picked[] = {0,    -0.0, 1,    -1,   0.1,       0.5, 1.5,       100,        1e7,        1e15,
                           1e16, 1e17, 1e21, 1e22, 1e-4,      1e-5, 123456789, 0.3,        2.0 / 3.0, 9007199254740993.0,
                           16777217.0, 0.000123};
  std::vector<T> v = {L::min(), L::max(), L::lowest(), L::denorm_min(), L::epsilon(), L::infinity(), -L::infinity()};
  for (double d : picked) v.push_back(static_cast<T>(d));
  for (int e = L::min_exponent - L::digits; e < L::max_exponent; ++e) v.push_back(std::ldexp(T(1), e));
  for (int e = -30; e <= 30; ++e) v.push_back(static_cast<T>(std::pow(10.0, e)));
  return v;
}

template <class T, class Bits>
void compareWriting(int randomCount) {
  std::vector<T> values = hardValues<T>();
  std::mt19937_64 random(20261224);
  for (int i = 0; i < randomCount; ++i) {
    const Bits bits = static_cast<Bits>(random());
    T v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isnan(v)) values.push_back(v);
    // Short decimals, as the game's own values mostly are (0.35, 12.5, 1280).
    values.push_back(static_cast<T>(static_cast<double>(random() % 200000) / std::pow(10.0, random() % 6)));
  }
  int mismatches = 0;
  for (T v : values) {
    const std::string expected = standardText(v);
    if (ourText(v) != expected && ++mismatches <= 10) ADD_FAILURE() << "for " << expected << " we wrote " << ourText(v);
  }
  EXPECT_EQ(mismatches, 0) << "of " << values.size() << " values";
}

TEST(Compat, FloatTextsAreTheStandardShortestRoundTripTexts) { compareWriting<float, uint32_t>(20000); }
TEST(Compat, DoubleTextsAreTheStandardShortestRoundTripTexts) { compareWriting<double, uint64_t>(20000); }

TEST(Compat, ATooSmallBufferIsRefused) {
  char buf[3];
  auto r = engine::compat::shortestToChars(buf, buf + sizeof buf, 0.125f);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

// Reading: the same value, the same end and the same error as the standard one, and the value
// left alone on an error.
TEST(Compat, ReadingMatchesTheStandardOne) {
  const char* texts[] = {"0",    "-0",      "1.5",   "12.",   ".25",      "1e5",     "1E-5",    "2.5e+3x", "1e",
                         "1e+",  "7e-",     "1e400", "-1e400", "1e-400",  "1e-46",   "3.5e38",  "inf",     "-Infinity",
                         "INFx", "nan",     "nan(7)", "nan(",  "+1",      " 1",      "0x1p3",   "-",       "",
                         ".",    "abc",     "0.1f",  "123456789012345678901234567890", "4.9e-324", "2.4e-324"};
  for (const char* t : texts) {
    const char* end = t + std::strlen(t);
    double a = 7, b = 7;
    auto ra = std::from_chars(t, end, a);
    auto rb = engine::compat::parseFloat(t, end, b);
    EXPECT_EQ(rb.ec, ra.ec) << "double from \"" << t << "\"";
    EXPECT_EQ(rb.ptr - t, ra.ptr - t) << "double from \"" << t << "\"";
    if (!std::isnan(a)) {
      EXPECT_EQ(b, a) << "double from \"" << t << "\"";
    }
    float fa = 7, fb = 7;
    auto sa = std::from_chars(t, end, fa);
    auto sb = engine::compat::parseFloat(t, end, fb);
    EXPECT_EQ(sb.ec, sa.ec) << "float from \"" << t << "\"";
    EXPECT_EQ(sb.ptr - t, sa.ptr - t) << "float from \"" << t << "\"";
    if (!std::isnan(fa)) {
      EXPECT_EQ(fb, fa) << "float from \"" << t << "\"";
    }
  }
}

TEST(Compat, EveryWrittenFloatReadsBack) {
  std::mt19937 random(7);
  for (int i = 0; i < 5000; ++i) {
    const uint32_t bits = random();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isnan(v)) continue;
    const std::string text = ourText(v);
    float back = 0;
    auto r = engine::compat::parseFloat(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << text;
    EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
  }
}

TEST(Compat, BitCastKeepsTheBits) {
  EXPECT_EQ(engine::compat::bit_cast<uint32_t>(1.0f), 0x3f800000u);
  EXPECT_EQ(engine::compat::bit_cast<float>(0xc0000000u), -2.0f);
  static_assert(engine::compat::bit_cast<uint64_t>(1.0) == 0x3ff0000000000000ull);
}

}  // namespace
