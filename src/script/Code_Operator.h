// The unary and binary operators of the language (also used for constant folding and
// compound assignment).
#pragma once

#include "script/Variable_Class.h"

#include "data/Support_Real.h"

#include <cmath>
#include <cstdint>

namespace quarrow {

// Comparisons of reals and strings treat differences within this as equal.
constexpr double kCompareEpsilon = 1e-13;

// `div` of two reals (r not 0): the quotient truncated towards zero.
inline double DivReals(double l, double r) {
    double q = l / r;
    return std::fabs(q) < 9007199254740992.0 ? double(int64_t(q)) : double(TruncToInt64(q));
}

// `mod` of two reals (r not 0): l minus the truncated quotient times r. Beyond 2^53 the
// quotient no longer multiplies back exactly; fmod is the same remainder without that loss.
inline double ModReals(double l, double r) {
    double q = l / r;
    return std::fabs(q) < 9007199254740992.0 ? l - double(int64_t(q)) * r : std::fmod(l, r);
}

// Each answers null on success and the error message otherwise (the value is then
// unchanged). The binary result replaces `left`.
const char* UnaryOp(int32_t op, RValue& value);
const char* BinaryOp(int32_t op, RValue& left, const RValue& right);

} // namespace quarrow
