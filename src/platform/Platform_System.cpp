/*
 * Implements the system services: a steady-clock tick count, and a binary file write that either
 * appends or truncates first.
 */
#include "platform/Platform_System.h"

#include <chrono>
#include <fstream>

namespace quarrow::platform {

uint64_t ClockTicks() {
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

bool AppendToFile(const char* path, std::string_view text, bool truncate) {
    std::ofstream out(path, std::ios::binary | (truncate ? std::ios::trunc : std::ios::app));
    if (!out) return false;
    out.write(text.data(), std::streamsize(text.size()));
    // The stream's state after the write turns a failed or partial write into false.
    return bool(out);
}

} // namespace quarrow::platform
