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

// A money amount as the game shows it, always beside a coin icon: the plain decimal number and
// no currency sign ("5000", "-400").
std::string Cash(long long amount);

// The level clock, "MM:SS", the one form it keeps from the start to time-out: whole minutes and
// the seconds rounded down, each zero-padded to two digits (0, 7.9 -> "00:07"; 1, 0 -> "01:00").
// A count that steps below zero reads as zero, and seconds never read past 59.
std::string Clock(float minutes, float seconds);

}  // namespace GameFormat
