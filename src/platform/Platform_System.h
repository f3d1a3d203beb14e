// What the engine asks of the system beyond files of the game: a clock to seed from and an
// append-only log file.
#pragma once

#include <cstdint>
#include <string_view>

namespace quarrow::platform {

// Ticks of a monotonic high-resolution clock; only their change matters.
uint64_t ClockTicks();

// Writes `text` at the end of the file, or in its place when `truncate`; false when the file
// cannot be written.
bool AppendToFile(const char* path, std::string_view text, bool truncate);

} // namespace quarrow::platform
