/*
 * Implements the script handlers for arithmetic, random draws, trigonometry, conversions, strings
 * and screen geometry. Every handler reads its arguments from `a` and writes into `result`;
 * `kFunctions` pairs each script name with its handler, and `MathFunctions` hands that table out.
 * All random handlers draw from the one seed in `ScriptState()`, advanced by a 32-bit linear
 * congruential step, so a seed set through `random_set_seed` replays the same draws. A handler
 * that rejects its input calls `Fail`, which reports a runtime error and leaves the real 0, except
 * `string_format`, which answers the text ERROR. `RealToText`, `FormatFixed` and `TextToReal`
 * convert between reals and text, and `string`, `string_format` and `real` are built on them.
 */
#include "script/Function_Math.h"

#include "data/Support_Real.h"
#include "platform/Platform_Clock.h"
#include "script/Code_Error.h"
#include "script/Script_State.h"
#include "script/Variable_Class.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace quarrow {

namespace {

constexpr double kPi = 3.141592653589793;
// Shared by the handlers whose result would exceed `RValue::kMaxStringLength`: `string_insert`,
// `string_repeat` and both replace functions.
constexpr const char* kStringTooLong = "String too long.";

// ---- helpers ----

void Fail(RValue& result, const char* message) {
    // The error is reported first, then the result becomes the real 0, so `return Fail(...)` still
    // leaves the caller a value.
    ReportRuntimeError(message, false);
    result.SetReal(0);
}

// The size of an integer draw given as a real: below 1 (or NaN) draws below 0, which is 0;
// sizes beyond the generator's 32 bits are cut to the largest it has.
uint32_t DrawSize(double n) {
    // The negated test also catches NaN. Callers pass floored values plus one, so n is integral
    // here: `irandom(5)` asks for size 6 and draws 0..5.
    if (!(n >= 1)) return 0;
    if (n >= 4294967295.0) return 4294967295u;
    return uint32_t(RoundToInt64(n));
}

// `floor` and `ceil` answer 32-bit integers.
double ToInt32Range(double f) {
    // NaN answers 0; anything else is pinned to the int32 limits, so `floor(3e10)` gives
    // 2147483647.
    if (std::isnan(f)) return 0;
    return std::clamp(f, double(std::numeric_limits<int32_t>::min()),
                      double(std::numeric_limits<int32_t>::max()));
}

// Halves to even; values from 2^52 up are integral already and stay as they are.
double RoundReal(double x) {
    if (std::isnan(x)) return 0;
    // 4503599627370496 is 2^52, from which every double is integral; passing these through also
    // keeps infinities and values beyond int64 away from `RoundToInt64`.
    if (std::fabs(x) >= 4503599627370496.0) return x;
    return double(RoundToInt64(x));
}

bool FitsString(uint64_t length) {
    return length <= RValue::kMaxStringLength;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Non-overlapping occurrences of sub in s, from the left; sub is not empty.
size_t CountOccurrences(std::string_view s, std::string_view sub) {
    size_t n = 0;
    // The next search starts just past the match, so matches never overlap: "aa" occurs twice in
    // "aaaa". An empty sub would be found at every position forever.
    for (size_t at = s.find(sub); at != std::string_view::npos; at = s.find(sub, at + sub.size()))
        ++n;
    return n;
}

// ---- value kinds and random numbers ----

void F_is_real(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(a[0].IsReal() ? 1 : 0);
}
void F_is_string(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(a[0].IsString() ? 1 : 0);
}
void F_random(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // A [0, 1) draw scaled by the argument: `random(10)` lies in [0, 10), and a negative n gives
    // (n, 0].
    result.SetReal(RandomReal() * a[0].Real());
}
void F_random_range(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double lo = a[0].Real(), hi = a[1].Real();
    // With hi below lo the range flips: `random_range(5, 2)` lies in (2, 5].
    result.SetReal(lo + RandomReal() * (hi - lo));
}
void F_irandom(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(RandomBelow(DrawSize(std::floor(a[0].Real()) + 1)));
}
void F_irandom_range(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double lo = std::floor(a[0].Real());
    // Both bounds are floored and the size counts both ends: `irandom_range(2, 5)` draws
    // `RandomBelow(4)` plus 2, giving 2..5. An upper bound below the lower gives size 0 and the
    // answer lo.
    double draw = RandomBelow(DrawSize(std::floor(a[1].Real()) - lo + 1));
    result.SetReal(lo + draw);
}
void F_random_set_seed(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The rounded value wraps into 32 bits through `uint64_t`, so -1 becomes 4294967295.
    SetRandomSeed(uint32_t(uint64_t(RoundToInt64(a[0].Real()))));
}
void F_random_get_seed(CInstance*, CInstance*, int, RValue& result, RValue*) {
    // Shown as signed, so seed 4294967295 reads back as -1; `random_set_seed(-1)` wraps it to the
    // same seed again.
    result.SetReal(int32_t(RandomSeed()));
}
void F_randomize(CInstance*, CInstance*, int, RValue&, RValue*) {
    Randomize();
}

// ---- arithmetic ----

void F_abs(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(std::fabs(a[0].Real()));
}
void F_round(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(RoundReal(a[0].Real()));
}
void F_floor(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Flooring comes before the range clamp, so `floor(-0.5)` gives -1.
    result.SetReal(ToInt32Range(std::floor(a[0].Real())));
}
void F_ceil(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(ToInt32Range(std::ceil(a[0].Real())));
}
void F_sign(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double x = a[0].Real();
    // Only values strictly between -1e-13 and 1e-13 count as 0; the bounds themselves give -1 and
    // 1.
    result.SetReal(x <= -1e-13 ? -1 : (x < 1e-13 ? 0 : 1));
}
void F_frac(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double x = a[0].Real();
    // `trunc` keeps the sign, so `frac(-2.75)` is -0.75; infinities and NaN answer 0.
    result.SetReal(std::isfinite(x) ? x - std::trunc(x) : 0);
}
void F_sqrt(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double x = a[0].Real();
    if (x < 0) return Fail(result, "Cannot apply sqrt to negative number.");
    result.SetReal(std::sqrt(x));
}
void F_sqr(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double x = a[0].Real();
    result.SetReal(x * x);
}
void F_exp(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double r = std::exp(a[0].Real());
    // Overflow shows as infinity, as for `exp(710)`, and is reported; a NaN result fails the same
    // test.
    if (!std::isfinite(r)) return Fail(result, "Error in function exp().");
    result.SetReal(r);
}

// A logarithm: defined for x above 0 only.
void Logarithm(RValue& result, double x, double (*f)(double), const char* message) {
    // The negated test rejects 0, negatives and NaN alike.
    if (!(x > 0)) return Fail(result, message);
    result.SetReal(f(x));
}
void F_ln(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // The cast picks the double overload out of the `std::log` overload set so it converts to the
    // function pointer.
    Logarithm(result, a[0].Real(), static_cast<double (*)(double)>(std::log),
              "Error in function ln().");
}
void F_log2(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Logarithm(result, a[0].Real(), static_cast<double (*)(double)>(std::log2),
              "Error in function log2().");
}
void F_log10(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Logarithm(result, a[0].Real(), static_cast<double (*)(double)>(std::log10),
              "Error in function log10().");
}
void F_logn(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double base = a[0].Real(), x = a[1].Real();
    // Base 1 is excluded because its log is 0 and the division would be by zero.
    if (!(base > 0) || base == 1 || !(x > 0)) return Fail(result, "Error in function logn().");
    double r = std::log(x) / std::log(base);
    if (!std::isfinite(r)) return Fail(result, "Error in function logn().");
    result.SetReal(r);
}
void F_power(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Any non-finite result fails: overflow, `pow(0, -1)`, or a negative base with a fractional
    // exponent, which gives NaN.
    double r = std::pow(a[0].Real(), a[1].Real());
    if (!std::isfinite(r)) return Fail(result, "Error in function power().");
    result.SetReal(r);
}

// ---- trigonometry ----

void F_sin(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(std::sin(a[0].Real()));
}
void F_cos(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(std::cos(a[0].Real()));
}
void F_tan(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(std::tan(a[0].Real()));
}
void F_arcsin(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double x = a[0].Real();
    // A negated range test, so NaN is rejected too.
    if (!(x >= -1 && x <= 1)) return Fail(result, "Error in function arcsin().");
    result.SetReal(std::asin(x));
}
void F_arccos(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double x = a[0].Real();
    if (!(x >= -1 && x <= 1)) return Fail(result, "Error in function arccos().");
    result.SetReal(std::acos(x));
}
void F_arctan(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double r = std::atan(a[0].Real());
    if (std::isnan(r)) return Fail(result, "Error in function arctan().");
    result.SetReal(r);
}
void F_arctan2(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // The first argument is y and the second x, the order `std::atan2` takes.
    double r = std::atan2(a[0].Real(), a[1].Real());
    if (std::isnan(r)) return Fail(result, "Error in function arctan2().");
    result.SetReal(r);
}
void F_degtorad(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(a[0].Real() * kPi / 180);
}
void F_radtodeg(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(a[0].Real() * 180 / kPi);
}

// ---- aggregates ----

// The kind of the current result decides which part is compared.
void Extreme(int argc, RValue& result, RValue* a, bool wantMax) {
    // No arguments leave `result` as it was. Later arguments replace the answer only when strictly
    // greater or smaller, so ties keep the earliest.
    if (argc == 0) return;
    result = a[0];
    for (int i = 1; i < argc; ++i) {
        // A real result compares candidates through `Real()`, a string result through `Str()`; a
        // replacement can switch the kind used for the following comparisons.
        bool replace = result.IsReal()
                           ? (wantMax ? a[i].Real() > result.Real() : a[i].Real() < result.Real())
                           : (wantMax ? a[i].Str() > result.Str() : a[i].Str() < result.Str());
        if (replace) result = a[i];
    }
}
void F_min(CInstance*, CInstance*, int argc, RValue& result, RValue* a) {
    Extreme(argc, result, a, false);
}
void F_max(CInstance*, CInstance*, int argc, RValue& result, RValue* a) {
    Extreme(argc, result, a, true);
}
void F_min3(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Always exactly three arguments, whatever argc says.
    Extreme(3, result, a, false);
}
void F_max3(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Extreme(3, result, a, true);
}
void F_mean(CInstance*, CInstance*, int argc, RValue& result, RValue* a) {
    // No arguments leave `result` untouched and avoid dividing by zero.
    if (argc == 0) return;
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += a[i].Real();
    result.SetReal(sum / argc);
}
void F_median(CInstance*, CInstance*, int argc, RValue& result, RValue* a) {
    // A value is chosen when fewer than half the values lie below it and at least half at or below
    // it. With 5, 1, 3 half is 1.5 and only 3 qualifies; with 1, 2, 3, 4 half is 2 and only 2
    // qualifies, so an even count gives the lower middle. No arguments leave `result` as it was.
    const double half = argc / 2.0;
    for (int i = 0; i < argc; ++i) {
        const double v = a[i].Real();
        int less = 0, upto = 0;
        for (int j = 0; j < argc; ++j) {
            if (a[j].Real() < v) ++less;
            if (a[j].Real() <= v) ++upto;
        }
        if (less < half && half <= upto) result.SetReal(v);
    }
}
void F_choose(CInstance*, CInstance*, int argc, RValue& result, RValue* a) {
    // The draw comes before the count check, so the seed advances even with no arguments, when
    // `RandomBelow(0)` returns 0 and `result` keeps its value.
    uint32_t i = RandomBelow(uint32_t(argc));
    if (argc > 0) result = a[i];
}

// ---- conversions ----

void F_real(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (a[0].IsReal()) {
        result.SetReal(a[0].Real());
        return;
    }
    double v;
    // Blank text parses as 0; text with anything beyond one number fails and leaves 0.
    if (!TextToReal(a[0].Str(), v)) return Fail(result, "Error in function real().");
    result.SetReal(v);
}
void F_string(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // A string is returned as it is; a real goes through `RealToText`, so 3.14159 becomes "3.14".
    if (a[0].IsString())
        result = a[0];
    else
        result.SetString(RealToText(a[0].Real()));
}
void F_string_format(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Arguments are the value, the total width and the decimals; a string value comes back
    // unchanged.
    if (a[0].IsString()) {
        result = a[0];
        return;
    }
    const int64_t decimals = std::max<int64_t>(RoundToInt64(a[2].Real()), 0);
    const int64_t total = RoundToInt64(a[1].Real());
    std::string text;
    int integerDigits = 0;
    // Checking decimals against the length limit first keeps the int conversion in range. More
    // than 18 integer digits answer ERROR: 1e18 already has 19.
    if (!FitsString(uint64_t(decimals)) ||
        !FormatFixed(a[0].Real(), int(decimals), 18, text, integerDigits) || integerDigits > 18) {
        result.SetString("ERROR");
        return;
    }
    // Width pads on the left and never cuts: `string_format(3.14159, 6, 2)` gives "  3.14".
    if (total > int64_t(text.size())) {
        if (!FitsString(uint64_t(total))) {
            result.SetString("ERROR");
            return;
        }
        text.insert(0, size_t(total) - text.size(), ' ');
    }
    result.SetString(text);
}
void F_chr(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Only the low 8 bits of the rounded value stay: 321 gives byte 65, -1 gives byte 255.
    char c = char(uint64_t(RoundToInt64(a[0].Real())) & 0xFF);
    result.SetString(std::string_view(&c, 1));
}
void F_ord(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    std::string_view s = a[0].Str();
    // The first byte read unsigned, 0..255; an empty string gives 0.
    result.SetReal(s.empty() ? 0 : uint8_t(s[0]));
}

// ---- strings ----

void F_string_length(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(double(a[0].Str().size()));
}
void F_string_pos(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Substring first, string second. The answer is 1-based with 0 for absent: `string_pos("lo",
    // "hello")` is 4; an empty substring counts as absent.
    std::string_view sub = a[0].Str(), s = a[1].Str();
    size_t at = sub.empty() ? std::string_view::npos : s.find(sub);
    result.SetReal(at == std::string_view::npos ? 0 : double(at + 1));
}
// The part of s from the 1-based index with count characters, as `string_copy` cuts it.
std::string_view CopyPart(std::string_view s, double index, double count) {
    // An index below 1 moves to 1 without shortening the count, so ("hello", -3, 2) gives "he";
    // the count is cut to what remains, so index 4 with count 10 gives "lo". A count of 0 or less,
    // or an index past the end, gives the empty text.
    int64_t i = RoundToInt64(index), n = RoundToInt64(count);
    if (i < 1) i = 1;
    const int64_t len = int64_t(s.size());
    if (i > len || n <= 0) return {};
    n = std::min(n, len - i + 1);
    return s.substr(size_t(i - 1), size_t(n));
}
void F_string_copy(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetString(CopyPart(a[0].Str(), a[1].Real(), a[2].Real()));
}
void F_string_char_at(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetString(CopyPart(a[0].Str(), a[1].Real(), 1));
}
void F_string_delete(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    std::string s(a[0].Str());
    const int64_t len = int64_t(s.size());
    int64_t i = RoundToInt64(a[1].Real()), n = RoundToInt64(a[2].Real());
    // Unlike `CopyPart`, an index outside 1..length deletes nothing. ("hello", 2, 3) erases three
    // bytes from the second and leaves "ho".
    if (i >= 1 && i <= len && n > 0) s.erase(size_t(i - 1), size_t(std::min(n, len - i + 1)));
    result.SetString(s);
}
void F_string_insert(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    std::string_view sub = a[0].Str(), s = a[1].Str();
    // The combined length is checked in `uint64_t` before anything is built.
    if (!FitsString(uint64_t(sub.size()) + s.size())) return Fail(result, kStringTooLong);
    // Clamped to 1..length + 1: 0 or less inserts at the front, anything past the end appends.
    int64_t i = std::clamp<int64_t>(RoundToInt64(a[2].Real()), 1, int64_t(s.size()) + 1);
    std::string out(s);
    out.insert(size_t(i - 1), sub);
    result.SetString(out);
}
void F_string_lower(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    std::string s(a[0].Str());
    // ASCII letters only; other bytes are copied as they are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    result.SetString(s);
}
void F_string_upper(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    std::string s(a[0].Str());
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    result.SetString(s);
}
void F_string_repeat(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    std::string_view s = a[0].Str();
    int64_t n = RoundToInt64(a[1].Real());
    // Handling an empty s here also keeps the length check below from dividing by zero.
    if (n <= 0 || s.empty()) {
        result.SetString("");
        return;
    }
    // Dividing the limit rather than multiplying n by the size keeps the check itself from
    // overflowing.
    if (uint64_t(n) > RValue::kMaxStringLength / s.size()) return Fail(result, kStringTooLong);
    std::string out;
    out.reserve(size_t(n) * s.size());
    for (int64_t i = 0; i < n; ++i) out.append(s);
    result.SetString(out);
}
// Bytes that `Keep` accepts stay in their order; the rest are dropped.
template <bool (*Keep)(char)> void Filter(RValue& result, std::string_view s) {
    std::string out;
    for (char c : s)
        if (Keep(c)) out += c;
    result.SetString(out);
}
bool IsLetterOrDigit(char c) {
    return IsLetter(c) || IsDigit(c);
}
void F_string_letters(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Filter<IsLetter>(result, a[0].Str());
}
void F_string_digits(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Filter<IsDigit>(result, a[0].Str());
}
void F_string_lettersdigits(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Filter<IsLetterOrDigit>(result, a[0].Str());
}
// Replaces the first occurrence of old, or every one; an empty old leaves s as it is.
void Replace(RValue& result, RValue* a, bool all) {
    std::string_view s = a[0].Str(), from = a[1].Str(), to = a[2].Str();
    // An empty pattern would match at every position.
    if (from.empty()) {
        result = a[0];
        return;
    }
    // Counting first fixes the exact result length so it can be checked before building.
    size_t n = all ? CountOccurrences(s, from) : (s.find(from) == std::string_view::npos ? 0 : 1);
    if (n == 0) {
        result = a[0];
        return;
    }
    // Each match swaps |from| bytes for |to|: "aa" to "b" in "aaaa" counts 2, giving 4 - 4 + 2 = 2
    // bytes, "bb". Matches don't overlap, so the subtraction stays at or above 0.
    const uint64_t length = s.size() - n * from.size() + uint64_t(n) * to.size();
    if (!FitsString(length)) return Fail(result, kStringTooLong);
    std::string out;
    out.reserve(size_t(length));
    size_t done = 0;
    for (size_t k = 0; k < n; ++k) {
        // Searching just past the previous match meets the same occurrences `CountOccurrences`
        // counted, so each find succeeds.
        size_t at = s.find(from, done);
        out.append(s, done, at - done);
        out.append(to);
        done = at + from.size();
    }
    out.append(s, done);
    result.SetString(out);
}
void F_string_replace(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Replace(result, a, false);
}
void F_string_replace_all(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    Replace(result, a, true);
}
void F_string_count(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    std::string_view sub = a[0].Str(), s = a[1].Str();
    // Substring first, as in `string_pos`; `string_count("aa", "aaaa")` is 2.
    result.SetReal(sub.empty() ? 0 : double(CountOccurrences(s, sub)));
}

// ---- geometry ----

void F_point_distance(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double dx = a[2].Real() - a[0].Real(), dy = a[3].Real() - a[1].Real();
    result.SetReal(std::sqrt(dx * dx + dy * dy));
}
void F_point_direction(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    double dx = a[2].Real() - a[0].Real(), dy = a[3].Real() - a[1].Real();
    // Angles run counterclockwise with y growing downward, so a target straight below lies at 270,
    // one above at 90; identical points give 0.
    if (dx == 0) {
        result.SetReal(dy > 0 ? 270 : (dy < 0 ? 90 : 0));
        return;
    }
    // `atan2` is mirrored for downward y: dx 1, dy 1 gives 45, stored as 315; dx 1, dy -1 gives
    // -45, stored as 45. Answers lie in [0, 360).
    double angle = std::atan2(dy, dx) * 180 / kPi;
    result.SetReal(angle > 0 ? 360 - angle : 0.0 - angle); // 0 - angle: never -0
}
// A result within 0.0001 of an integer becomes that integer, so right angles give exact 0.
double SnapToInteger(double v) {
    // The snap isn't limited to right angles: `lengthdir_x(5.00005, 0)` also gives exactly 5.
    double r = std::round(v);
    return std::fabs(v - r) < 0.0001 ? r : v;
}
void F_lengthdir_x(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(SnapToInteger(a[0].Real() * std::cos(a[1].Real() * kPi / 180)));
}
void F_lengthdir_y(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    // Negated because y grows downward: `lengthdir_y(10, 90)` is -10.
    result.SetReal(SnapToInteger(-a[0].Real() * std::sin(a[1].Real() * kPi / 180)));
}

// Each entry pairs a script name with its handler; `MathFunctions` returns this array as a span.
constexpr RFunctionImpl kFunctions[] = {
    {"is_real", F_is_real},
    {"is_string", F_is_string},
    {"random", F_random},
    {"random_range", F_random_range},
    {"irandom", F_irandom},
    {"irandom_range", F_irandom_range},
    {"random_set_seed", F_random_set_seed},
    {"random_get_seed", F_random_get_seed},
    {"randomize", F_randomize},
    {"abs", F_abs},
    {"round", F_round},
    {"floor", F_floor},
    {"ceil", F_ceil},
    {"sign", F_sign},
    {"frac", F_frac},
    {"sqrt", F_sqrt},
    {"sqr", F_sqr},
    {"exp", F_exp},
    {"ln", F_ln},
    {"log2", F_log2},
    {"log10", F_log10},
    {"sin", F_sin},
    {"cos", F_cos},
    {"tan", F_tan},
    {"arcsin", F_arcsin},
    {"arccos", F_arccos},
    {"arctan", F_arctan},
    {"arctan2", F_arctan2},
    {"degtorad", F_degtorad},
    {"radtodeg", F_radtodeg},
    {"power", F_power},
    {"logn", F_logn},
    {"min", F_min},
    {"max", F_max},
    {"min3", F_min3},
    {"max3", F_max3},
    {"mean", F_mean},
    {"median", F_median},
    {"choose", F_choose},
    {"real", F_real},
    {"string", F_string},
    {"string_format", F_string_format},
    {"chr", F_chr},
    {"ord", F_ord},
    {"string_length", F_string_length},
    {"string_pos", F_string_pos},
    {"string_copy", F_string_copy},
    {"string_char_at", F_string_char_at},
    {"string_delete", F_string_delete},
    {"string_insert", F_string_insert},
    {"string_lower", F_string_lower},
    {"string_upper", F_string_upper},
    {"string_repeat", F_string_repeat},
    {"string_letters", F_string_letters},
    {"string_digits", F_string_digits},
    {"string_lettersdigits", F_string_lettersdigits},
    {"string_replace", F_string_replace},
    {"string_replace_all", F_string_replace_all},
    {"string_count", F_string_count},
    {"point_distance", F_point_distance},
    {"point_direction", F_point_direction},
    {"lengthdir_x", F_lengthdir_x},
    {"lengthdir_y", F_lengthdir_y},
};

} // namespace

// ---- the random generator ----

uint32_t RandomSeed() {
    return ScriptState().seed;
}
void SetRandomSeed(uint32_t seed) {
    ScriptState().seed = seed;
}
void Randomize() {
    // The clock reading, converted to 32 bits, becomes the new seed.
    ScriptState().seed = uint32_t(platform::ClockTicks());
}
double RandomReal() {
    uint32_t& seed = ScriptState().seed;
    // Multiplier 134775813, increment 1; `uint32_t` wrapping gives the modulus 2^32, and dividing
    // by 2^32 maps the seed into [0, 1).
    seed = seed * 134775813u + 1u;
    return seed / 4294967296.0;
}
uint32_t RandomBelow(uint32_t n) {
    uint32_t& seed = ScriptState().seed;
    seed = seed * 134775813u + 1u;
    // Multiply-and-shift scales the seed into n buckets: seed * n / 2^32 stays below n, e.g. seed
    // 2^31 with n 6 gives 3.
    return uint32_t((uint64_t(seed) * n) >> 32);
}

// ---- reals as text ----

bool FormatFixed(double x, int decimals, int precision, std::string& out, int& integerDigits) {
    if (!std::isfinite(x)) return false;
    decimals = std::max(decimals, 0);
    // At most 18, since only 18 digits are produced below.
    precision = std::clamp(precision, 1, 18);
    // Eighteen significant digits, correctly rounded, are the most any caller keeps.
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, 17);
    // 17 decimals in scientific form give 18 significant digits: the first digit, then the 17
    // after the point at `buf[1]`.
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, buf + 19);
    int exp10 = 0;
    const char* e = std::find(buf, r.ptr, 'e');
    // `from_chars` rejects a leading '+', so it is skipped; a '-' stays.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), r.ptr, exp10);
    // digits[k] has the weight 10^(exp10 - k). Keep what the decimals and the precision allow.
    const int64_t kept = std::min<int64_t>(precision, int64_t(exp10) + 1 + decimals);
    // A negative `kept` puts even the first digit two or more places below the last decimal:
    // 0.0009 with 2 decimals prints 0.00.
    if (kept < 0) {
        digits.assign(1, '0');
    } else if (kept < int64_t(digits.size())) {
        // With `kept` 0 the first digit alone decides: 0.006 with 2 decimals rounds up, the carry
        // inserts 1 with exp10 -2, giving 0.01.
        const bool up = digits[size_t(kept)] >= '5';
        digits.resize(size_t(kept));
        if (up) {
            int64_t i = kept - 1;
            while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++exp10;
            }
        }
    }
    // Positions outside the kept digits read as 0, filling trailing zeros of large values and
    // leading zeros of small fractions.
    auto digitAt = [&](int64_t power) {
        int64_t k = int64_t(exp10) - power;
        return k >= 0 && k < int64_t(digits.size()) ? digits[size_t(k)] : '0';
    };
    std::string text;
    for (int64_t p = std::max(exp10, 0); p >= 0; --p) text += digitAt(p);
    integerDigits = int(text.size());
    if (decimals > 0) {
        text += '.';
        for (int64_t p = -1; p >= -int64_t(decimals); --p) text += digitAt(p);
    }
    const bool nonZero = text.find_first_of("123456789") != std::string::npos;
    // The minus appears only beside a non-zero digit, so -0.001 with 2 decimals and -0.0 both
    // print 0.00.
    out = (std::signbit(x) && nonZero) ? "-" + text : text;
    return true;
}

std::string RealToText(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    // The range test comes first so `RoundToInt64` only sees values that fit: 1e15 prints as
    // 1000000000000000.
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0 && x == std::floor(x)) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, RoundToInt64(x));
        return std::string(buf, r.ptr);
    }
    std::string text;
    int integerDigits = 0;
    // 3.14159 prints 3.14 here; non-finite values never reach `FormatFixed`, as they were answered
    // above.
    if (FormatFixed(x, 2, 10, text, integerDigits) && integerDigits <= 10) return text;
    // Exponent notation with ten significant digits, trailing zeros dropped: 1.5E20.
    char buf[40];
    // 12345678901.5 has 11 integer digits; it reaches here as 1.234567890e+10 and becomes
    // 1.23456789E10.
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 9);
    std::string_view s(buf, size_t(r.ptr - buf));
    size_t e = s.find('e');
    std::string mantissa(s.substr(0, e));
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    int exp10 = 0;
    std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
    char e10[16];
    auto end = std::to_chars(e10, e10 + sizeof e10, exp10).ptr;
    return mantissa + "E" + std::string(e10, end);
}

bool TextToReal(std::string_view text, double& out) {
    while (!text.empty() && uint8_t(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && uint8_t(text.back()) <= ' ') text.remove_suffix(1);
    if (text.empty()) {
        out = 0;
        return true;
    }
    bool negative = false;
    // The sign is taken off by hand since `from_chars` takes '-' but not '+'; it is applied after
    // parsing.
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Digits or a point must follow: no second sign, no "inf" or "nan".
    if (text.empty() || !(IsDigit(text[0]) || text[0] == '.')) return false;
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Leftover text fails, so "12abc" is no number; so does an out-of-range value such as 1e999.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
    // Negating after parsing turns "-0" into negative zero.
    out = negative ? -v : v;
    return true;
}

std::span<const RFunctionImpl> MathFunctions() {
    return kFunctions;
}

} // namespace quarrow
