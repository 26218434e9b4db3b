#include "platform/compat.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace engine::compat {

namespace {

template <class T>
T readBack(const char* text) {
  if constexpr (std::is_same_v<T, float>) return std::strtof(text, nullptr);
  else return std::strtod(text, nullptr);
}

// Adds +1 or -1 to the last of the digits in `d` (all '0'..'9'); a carry out of the first digit
// grows the number ("99" + 1 is "10" with the exponent up one), a borrow into it shrinks it.
void stepDigits(std::string& d, int& exponent, int step) {
  int i = static_cast<int>(d.size()) - 1;
  if (step > 0) {
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i < 0) {
      d.insert(d.begin(), '1');
      d.pop_back();
      ++exponent;
    } else {
      ++d[i];
    }
  } else {
    while (i >= 0 && d[i] == '0') d[i--] = '9';
    if (i >= 0) --d[i];
    if (d[0] == '0' && d.size() > 1) {  // 10 - 1 = 9: one digit fewer at the same length, exponent down
      d.erase(d.begin());
      d.push_back('9');
      --exponent;
    }
  }
}

std::string scientificText(const std::string& digits, int exponent) {
  char exp[16];
  std::snprintf(exp, sizeof exp, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  std::string s(1, digits[0]);
  if (digits.size() > 1) s += "." + digits.substr(1);
  return s + exp;
}

std::string textOf(const std::string& digits, int exponent) {
  return scientificText(digits, exponent);
}

// The shortest digits that read back as `v` (positive, finite, non-zero): for each length the
// correctly rounded digits, or the neighbour on the other side of the value (which can be the one
// that reads back where the gap to the next smaller value is half as wide).
template <class T>
void shortestDigits(T v, std::string& digits, int& exponent) {
  constexpr int maxDigits = std::numeric_limits<T>::max_digits10;
  char buf[64];
  for (int n = 1; n <= maxDigits; ++n) {
    std::snprintf(buf, sizeof buf, "%.*e", n - 1, static_cast<double>(v));
    std::string text = buf;
    const auto e = text.find('e');
    std::string d;
    for (size_t i = 0; i < e; ++i)
      if (text[i] != '.') d += text[i];
    int x = std::atoi(text.c_str() + e + 1);
    const T back = readBack<T>(text.c_str());
    if (back == v || n == maxDigits) {
      digits = d;
      exponent = x;
      break;
    }
    std::string other = d;
    int ox = x;
    stepDigits(other, ox, back < v ? 1 : -1);
    if (readBack<T>(scientificText(other, ox).c_str()) == v) {
      digits = other;
      exponent = ox;
      break;
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <class T>
std::to_chars_result writeShortest(char* first, char* last, T value) {
  std::string out;
  if (std::signbit(value)) out = "-";
  if (std::isnan(value)) {
    out += "nan";
  } else if (std::isinf(value)) {
    out += "inf";
  } else if (value == 0) {
    out += "0";
  } else {
    const T v = std::fabs(value);
    std::string digits;
    int exponent = 0;
    shortestDigits(v, digits, exponent);
    const std::string sci = textOf(digits, exponent);
    const int n = static_cast<int>(digits.size());
    // Fixed: a whole number is written exactly (as printf's %.0f would); others from the digits.
    std::string fixed;
    if (exponent >= n - 1) {
      char buf[400];
      std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
      fixed = buf;
    } else if (exponent >= 0) {
      fixed = digits.substr(0, exponent + 1) + "." + digits.substr(exponent + 1);
    } else {
      fixed = "0." + std::string(-exponent - 1, '0') + digits;
    }
    // Fixed wins ties. Its length is that of the shortest digits (a whole number has as many).
    const size_t fixedLength = exponent >= n - 1 ? static_cast<size_t>(exponent + 1) : fixed.size();
    out += fixedLength <= sci.size() ? fixed : sci;
  }
  if (last - first < static_cast<std::ptrdiff_t>(out.size())) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc()};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool startsWithNoCase(const char* p, const char* last, const char* word) {
  for (; *word; ++word, ++p)
    if (p == last || lowerAscii(*p) != *word) return false;
  return true;
}

// The general format of from_chars: [-] digits [. digits] [(e|E) [+|-] digits], or inf, infinity,
// nan, nan(chars). No leading '+', no spaces, no hexadecimal.
template <class T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (startsWithNoCase(p, last, "inf")) {
    p += startsWithNoCase(p, last, "infinity") ? 8 : 3;
    value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    return {p, std::errc()};
  }
  if (startsWithNoCase(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (isDigit(*q) || std::isalpha(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
    return {p, std::errc()};
  }
  const char* digitsStart = p;
  int count = 0;
  while (p != last && isDigit(*p)) ++p, ++count;
  if (p != last && *p == '.') {
    ++p;
    while (p != last && isDigit(*p)) ++p, ++count;
  }
  if (count == 0) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && isDigit(*q)) {
      while (q != last && isDigit(*q)) ++q;
      p = q;
    }
  }
  std::string text(negative ? "-" : "");
  text.append(digitsStart, p);
  errno = 0;
  const T parsed = readBack<T>(text.c_str());
  // Too large, or so small it reads as zero though digits other than 0 were given: out of range,
  // and the value is left as it was (as the standard one does).
  bool nonZeroDigit = false;
  for (const char* c = digitsStart; c != p && *c != 'e' && *c != 'E'; ++c)
    if (*c >= '1' && *c <= '9') nonZeroDigit = true;
  if (std::isinf(parsed) || (parsed == 0 && nonZeroDigit)) return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc()};
}

}  // namespace

std::to_chars_result shortestToChars(char* first, char* last, float value) { return writeShortest(first, last, value); }
std::to_chars_result shortestToChars(char* first, char* last, double value) { return writeShortest(first, last, value); }
std::from_chars_result parseFloat(const char* first, const char* last, float& value) { return parse(first, last, value); }
std::from_chars_result parseFloat(const char* first, const char* last, double& value) { return parse(first, last, value); }

}  // namespace engine::compat
