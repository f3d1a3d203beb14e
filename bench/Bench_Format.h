// Figures for the benchmarks' own reports, written without the C locale's help.
#pragma once

#include <charconv>
#include <string>
#include <system_error>

namespace quarrow::bench {

inline std::string Fixed(double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("?");
}

} // namespace quarrow::bench
