// The unary and binary operators of the language (also used for constant folding and
// compound assignment).
#pragma once

#include "script/Variable_Class.h"

#include <cstdint>

namespace quarrow {

// Comparisons of reals and strings treat differences within this as equal.
constexpr double kCompareEpsilon = 1e-13;

// Each answers null on success and the error message otherwise (the value is then
// unchanged). The binary result replaces `left`.
const char* UnaryOp(int32_t op, RValue& value);
const char* BinaryOp(int32_t op, RValue& left, const RValue& right);

} // namespace quarrow
