/*
 * Evaluates the language's unary and binary operators on RValue operands in place. BinaryOp
 * dispatches on the operator code, checks the operand types and writes its result into `left`,
 * while UnaryOp rewrites its single value. Truth uses the threshold 0.5, and the bitwise operators
 * work on values rounded to 64-bit integers. Comparisons of reals and of strings go through
 * Compare, which reduces them to a signed difference tested against kCompareEpsilon. Each error
 * comes back as a static message and leaves the operand unchanged, so constant folding and
 * compound assignment need no separate type pass.
 */
#include "script/Code_Operator.h"

#include "script/Code_Main.h"
#include "data/Support_Real.h"

#include <cmath>
#include <cstring>

namespace quarrow {

namespace {

// Shared by + and *, so both report the same message when a result would pass
// RValue::kMaxStringLength.
constexpr const char* kStringTooLong = "String too long.";

// Turns an integer result back into a real; magnitudes above 2^53 round to the nearest double.
double FromBits(int64_t v) {
    return double(v);
}

// Shift count: the low byte of the rounded count as a signed byte.
int ShiftCount(double r) {
    // Example: 200 keeps its byte 200, which reads as the signed byte -56, and 300 keeps 44.
    // Counts whose low byte is 128 to 255 therefore come out negative.
    return int(int8_t(uint8_t(uint64_t(RoundToInt64(r)) & 0xFF)));
}

int64_t ShiftLeft(int64_t v, int c) {
    // Counts of 64 or more give 0 instead of shifting past the width. A negative count keeps its
    // low five bits: -56 & 31 is 8, so a count of 200 shifts by 8.
    if (c >= 64) return 0;
    if (c < 0) c &= 31;
    return int64_t(uint64_t(v) << c);
}

// Shifts the bits as unsigned, so zeros enter from the top even for negative values: -1 >> 60
// gives 15.
int64_t ShiftRight(int64_t v, int c) {
    if (c >= 64) return 0;
    if (c < 0) c &= 31;
    return int64_t(uint64_t(v) >> c);
}

// Turns the operands into a signed difference d, then tests d against plus or minus
// kCompareEpsilon. String order gives d as -1, 0 or 1, and reals give their difference, so reals
// 1e-14 apart compare equal. A real never compares with a string.
const char* Compare(int32_t op, RValue& left, const RValue& right) {
    if (left.IsString() != right.IsString()) return "Cannot compare arguments.";
    double d;
    if (left.IsString()) {
        int c = left.Str().compare(right.Str());
        d = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        d = left.Real() - right.Real();
    }
    bool r = false;
    switch (op) {
    case kOpLess:
        r = d < -kCompareEpsilon;
        break;
    case kOpLessEqual:
        r = d <= kCompareEpsilon;
        break;
    // The assignment code reaches here when = appears inside an expression, and it is tested as
    // equality.
    case kOpAssign:
    case kOpEqual:
        r = d > -kCompareEpsilon && d < kCompareEpsilon;
        break;
    case kOpNotEqual:
        r = d < -kCompareEpsilon || d > kCompareEpsilon;
        break;
    case kOpGreaterEqual:
        r = d >= -kCompareEpsilon;
        break;
    case kOpGreater:
        r = d > kCompareEpsilon;
        break;
    default:
        break;
    }
    // The truth value replaces left, so a string operand becomes a real.
    left.SetReal(r ? 1 : 0);
    return nullptr;
}

} // namespace

const char* UnaryOp(int32_t op, RValue& value) {
    if (!value.IsReal()) return "Wrong type of arguments to unary operator.";
    double v = value.Real();
    switch (op) {
    case kOpNot:
        // Truth follows the 0.5 threshold: 0.4 is false, so not 0.4 gives 1.
        value.SetReal(v < 0.5 ? 1 : 0);
        return nullptr;
    case kOpPlus:
        return nullptr;
    case kOpMinus:
        value.SetReal(-v);
        return nullptr;
    case kOpBitNot:
        // ~ works on the value rounded to a 64-bit integer: ~5 gives -6.
        value.SetReal(FromBits(~RoundToInt64(v)));
        return nullptr;
    default:
        return "Internal error: unknown unary operator.";
    }
}

const char* BinaryOp(int32_t op, RValue& left, const RValue& right) {
    // Only the string forms of + and * can apply when this is false; every other case refuses such
    // operands.
    const bool reals = left.IsReal() && right.IsReal();
    const double l = left.Real(), r = right.Real();
    switch (op) {
    case kOpPlus:
        if (reals) {
            left.SetReal(l + r);
            return nullptr;
        }
        if (left.IsString() && right.IsString()) {
            // The length check comes before appending, so an overlong result leaves left
            // untouched.
            if (left.Str().size() + right.Str().size() > RValue::kMaxStringLength)
                return kStringTooLong;
            left.AppendString(right.Str());
            return nullptr;
        }
        return "Wrong type of arguments to +.";
    case kOpMinus:
        if (!reals) return "Wrong type of arguments to -.";
        left.SetReal(l - r);
        return nullptr;
    case kOpMultiply:
        if (reals) {
            left.SetReal(l * r);
            return nullptr;
        }
        // A count times a string repeats the string: 2.6 * "ab" rounds the count to 3 and gives
        // "ababab". Only the count may stand on the left.
        if (left.IsReal() && right.IsString()) {
            int64_t n = RoundToInt64(l);
            std::string_view s = right.Str();
            // A count of zero or less, or an empty string, gives the empty string without reaching
            // the length test.
            if (n <= 0 || s.empty()) {
                left.SetString("");
                return nullptr;
            }
            // Dividing the limit, rather than multiplying by n, keeps the test from overflowing
            // for huge counts.
            if (uint64_t(n) > RValue::kMaxStringLength / s.size()) return kStringTooLong;
            std::string out;
            out.reserve(size_t(n) * s.size());
            for (int64_t i = 0; i < n; ++i) out.append(s);
            left.SetString(out);
            return nullptr;
        }
        return "Wrong type of arguments to *.";
    case kOpDivide:
        if (!reals) return "Wrong type of arguments to /.";
        // Only an exact zero is refused; a tiny divisor such as 1e-300 still divides.
        if (r == 0) return "Division by 0.";
        left.SetReal(l / r);
        return nullptr;
    case kOpDiv:
        if (!reals) return "Wrong type of arguments to div.";
        if (r == 0) return "Division by 0.";
        // The quotient is truncated toward zero: 7 div -2 gives -3.
        left.SetReal(DivReals(l, r));
        return nullptr;
    case kOpMod:
        if (!reals) return "Wrong type of arguments to mod.";
        if (r == 0) return "Modulo by 0.";
        // The result keeps the sign of l: -7 mod 2 gives -1.
        left.SetReal(ModReals(l, r));
        return nullptr;
    case kOpAnd:
        if (!reals) return "Wrong type of arguments for &&.";
        // 0.5 and above counts as true, so 0.5 && 0.7 gives 1.
        left.SetReal(l >= 0.5 && r >= 0.5 ? 1 : 0);
        return nullptr;
    case kOpOr:
        if (!reals) return "Wrong type of arguments for ||.";
        left.SetReal(l >= 0.5 || r >= 0.5 ? 1 : 0);
        return nullptr;
    case kOpXor:
        if (!reals) return "Wrong type of arguments for ^^.";
        left.SetReal((l >= 0.5) != (r >= 0.5) ? 1 : 0);
        return nullptr;
    case kOpBitOr:
        if (!reals) return "Wrong type of arguments for |.";
        // Each side is rounded to a 64-bit integer first: 5.6 | 1 is 6 | 1, which is 7.
        left.SetReal(FromBits(RoundToInt64(l) | RoundToInt64(r)));
        return nullptr;
    case kOpBitAnd:
        if (!reals) return "Wrong type of arguments for &.";
        left.SetReal(FromBits(RoundToInt64(l) & RoundToInt64(r)));
        return nullptr;
    case kOpBitXor:
        if (!reals) return "Wrong type of arguments for ^.";
        left.SetReal(FromBits(RoundToInt64(l) ^ RoundToInt64(r)));
        return nullptr;
    case kOpShiftLeft:
        if (!reals) return "Wrong type of arguments for <<.";
        // A count of 1 doubles the value, so 3 << 1 is 6; ShiftCount and ShiftLeft settle large
        // and negative counts.
        left.SetReal(FromBits(ShiftLeft(RoundToInt64(l), ShiftCount(r))));
        return nullptr;
    case kOpShiftRight:
        if (!reals) return "Wrong type of arguments for >>.";
        left.SetReal(FromBits(ShiftRight(RoundToInt64(l), ShiftCount(r))));
        return nullptr;
    case kOpAssign:
    case kOpLess:
    case kOpLessEqual:
    case kOpEqual:
    case kOpNotEqual:
    case kOpGreaterEqual:
    case kOpGreater:
        return Compare(op, left, right);
    default:
        return "Internal error: unknown binary operator.";
    }
}

} // namespace quarrow
