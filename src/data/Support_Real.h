// The one way reals become integers: converting an out-of-range double to an integer type
// directly is undefined behaviour, and the language rounds halves to the even neighbour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace quarrow {

// Nearest integer, halves to even; NaN gives 0 and out-of-range values saturate.
inline int64_t RoundToInt64(double x) {
    if (std::isnan(x)) return 0;
    // 2^63 is exactly representable; everything at or beyond it saturates.
    if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    double f = std::floor(x);
    double diff = x - f;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(f, 2.0) != 0.0)) f += 1.0;
    if (f >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(f);
}

inline int32_t RoundToInt32(double x) {
    int64_t v = RoundToInt64(x);
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Truncation towards zero, saturating, NaN gives 0.
inline int64_t TruncToInt64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::trunc(x));
}

// A real counts as true from 0.5 upwards.
inline bool RealIsTrue(double x) {
    return x >= 0.5;
}

} // namespace quarrow
