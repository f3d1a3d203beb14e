// The number forms of the game's text files and INI files: how a number is written into a text
// file and read back from one, and how an INI value is read as a number and written.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quarrow {

// " " then "-" for a negative x, the integer digits, and when the first six decimals (cut, not
// rounded) are not all zero, "." and those six digits: 2.5 is " 2.500000", 3 is " 3".
std::string FileRealText(double x);

// Reads a number from a text file, one character at a time: `next` answers the next character
// of the line or -1 at the end of the line or file (the line end is never taken). Blanks and
// tabs before the first non-zero digit are skipped, each "-" there flips the sign, "." or ","
// moves on to decimals; any other character ends the number and is used up.
double ReadFileReal(const std::function<int()>& next);

// An INI value as a number: digits, one "." or ",", one "E" with its own digits, "-" flipping
// the sign of the number or, after "E", of the exponent; anything else ends it (a leading
// blank gives 0).
double IniRealValue(std::string_view text);

// The general decimal text of a number as INI files take it: up to 15 significant digits,
// the exponent form ("1.5E20") for very large or small magnitudes.
std::string IniRealText(double x);

} // namespace quarrow
