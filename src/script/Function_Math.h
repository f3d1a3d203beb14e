// Arithmetic, random numbers, trigonometry, conversions and string handling for scripts, the
// random generator every random choice of the runner shares, and the text form of reals.
#pragma once

#include "script/Function_Table.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quarrow {

// ---- the shared random generator (of the current state) ----

uint32_t RandomSeed();
void SetRandomSeed(uint32_t seed);
// Seeds from the system clock.
void Randomize();
// Each draw advances the seed first. A real draw lies in [0, 1).
double RandomReal();
// An integer draw below n: 0 .. n - 1, and 0 for n = 0.
uint32_t RandomBelow(uint32_t n);

// ---- reals as text ----

// As `string` writes a real: an integral value in decimal, any other with two decimals, and
// exponent notation when more than ten digits would stand before the decimal point.
std::string RealToText(double x);
// Fixed notation with `decimals` decimals (at least 0) from the value rounded to at most
// `precision` significant digits, halves away from zero. False for infinities and NaN.
// `integerDigits` receives the number of digits before the decimal point.
bool FormatFixed(double x, int decimals, int precision, std::string& out, int& integerDigits);
// A decimal number as `real` reads it: blanks around it, an optional sign, digits, a fraction
// and an exponent, "." as the separator; the empty text is 0. False when it is no number.
bool TextToReal(std::string_view text, double& out);

// The handlers of this unit.
std::span<const RFunctionImpl> MathFunctions();

} // namespace quarrow
