// Reading the arguments of built-in functions: a real, a whole number rounded as every
// conversion rounds, a truth value, and a colour (whose low 24 bits are what matters).
#pragma once

#include "data/Support_Real.h"
#include "script/Variable_Class.h"

#include <cstdint>

namespace quarrow {

inline double ArgReal(const RValue* a, int i) {
    return a[i].Real();
}

inline int32_t ArgInt(const RValue* a, int i) {
    return RoundToInt32(a[i].Real());
}

inline bool ArgFlag(const RValue* a, int i) {
    return RealIsTrue(a[i].Real());
}

// Larger values keep their low bits.
inline int32_t ArgColour(const RValue* a, int i) {
    return int32_t(uint32_t(RoundToInt64(a[i].Real())));
}

} // namespace quarrow
