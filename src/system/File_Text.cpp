/*
 * Converts numbers between doubles and the text forms used in the game's text files and INI files.
 * Each function works only on its own input and keeps no state between calls.
 */
#include "system/File_Text.h"

#include <charconv>
#include <cmath>

namespace quarrow {

std::string FileRealText(double x) {
    std::string out = " ";
    if (x < 0) out += "-";
    const double a = std::fabs(x);
    const double whole = std::floor(a);
    // Integer parts beyond what 64 bits hold are written in full as the double's digits.
    char buf[400];
    // In fixed form, precision 0 prints the floored integer part with no decimal point. The sign
    // was already written, so the value here is never negative.
    auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    out.append(buf, r.ptr);
    // The fraction is scaled to millionths and cut. For 2.5, n is 500000; for 0.05 it is 50000,
    // which is padded below to "050000". An infinite x makes n NaN, and isfinite then drops the
    // decimals.
    const double n = std::floor((a - whole) * 1000000.0);
    if (n != 0 && std::isfinite(n)) {
        std::string six = std::to_string(int(n));
        out += "." + std::string(6 - six.size(), '0') + six;
    }
    return out;
}

double ReadFileReal(const std::function<int()>& next) {
    double value = 0, divisor = 1, sign = 1;
    for (;;) {
        const int c = next();
        if (c < 0) break;
        // A value of 0 here means no non-zero digit has been read yet, so blanks and "-" are still
        // accepted after leading zeros.
        if ((c == ' ' || c == '\t') && value == 0) continue;
        if (c == '-' && value == 0) {
            sign = -sign;
        } else if (c >= '0' && c <= '9') {
            if (divisor == 1) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') / divisor;
                divisor *= 10;
            }
        } else if (c == '.' || c == ',') {
            // Each separator moves the next digit one place further right. Example "-3.25": the
            // sign becomes -1 and the value 3, then 2/10 and 5/100 are added, giving -3.25.
            divisor *= 10;
        } else {
            break;
        }
    }
    return sign * value;
}

double IniRealValue(std::string_view text) {
    double value = 0, sign = 1, place = 1;
    int exponent = 0, exponentSign = 1;
    bool point = false, hasExponent = false;
    // Example "1.5E3": the value is 1, then 5 × 0.1 makes 1.5, the exponent reads 3, and the
    // result is 1500.
    for (char c : text) {
        if (c == '.' || c == ',') {
            if (point || hasExponent) break;
            point = true;
        } else if (c == 'E' || c == 'e') {
            if (hasExponent) break;
            hasExponent = true;
        } else if (c == '-') {
            if (hasExponent)
                exponentSign = -exponentSign;
            else
                sign = -sign;
        } else if (c >= '0' && c <= '9') {
            const int d = c - '0';
            if (hasExponent) {
                // Past any double's range already; more digits change nothing.
                if (exponent < 100000) exponent = exponent * 10 + d;
            } else if (point) {
                place /= 10;
                value += d * place;
            } else {
                value = value * 10 + d;
            }
        } else {
            break;
        }
    }
    return sign * value * std::pow(10.0, double(exponentSign * exponent));
}

std::string IniRealText(double x) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    if (x == 0) return "0";
    char buf[64];
    // With precision 15, general form picks fixed or exponent notation in the way of printf's
    // %.15g and drops trailing zeros.
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    // "1.5e+20" as "1.5E20", "1e-07" as "1E-7".
    const size_t e = s.find('e');
    if (e == std::string::npos) return s;
    int exp = 0;
    const char* from = s.c_str() + e + 1;
    // std::from_chars does not accept a leading "+", so it is stepped over before the exponent is
    // parsed.
    if (*from == '+') ++from;
    std::from_chars(from, s.c_str() + s.size(), exp);
    return s.substr(0, e) + "E" + std::to_string(exp);
}

} // namespace quarrow
