#pragma once
// The number and time texts the game shows, written once. The game's texts were designed with
// C#-style formatting in mind, so the helpers are named after the formats they stand for.
#include <string>

namespace GameFormat {

// Format "f0": no decimals, a midpoint rounded away from zero (2.5 -> "3", -2.5 -> "-3").
// A value that rounds to zero prints "0", never "-0".
std::string F0(double value);

// The default text of a float: the shortest text that reads back as the same float
// (1 -> "1", 0.5 -> "0.5", 0.1f -> "0.1"); large and tiny values use an exponent ("1E+20").
std::string FloatText(float value);

// Format "00": at least two digits, zero-padded (7 -> "07", 123 -> "123", -5 -> "-05").
std::string TwoDigits(int value);

// The plain decimal text of an integer (no grouping).
std::string Int(long long value);

// The money texts: "$ " and the amount in plain decimal ("$ 5000", "$ -400").
std::string Cash(long long amount);

// Clock pieces of the level timer. MM: the minutes as default float text, with "0" in front
// when below 10. SS: the seconds rounded down to an integer, with "0" in front when below 10.
std::string ClockMinutes(float minutes);
std::string ClockSeconds(float seconds);

}  // namespace GameFormat
