// File-system facts the runner asks of the operating system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::platform {

// Absolute path of the running executable, or empty when it cannot be found.
std::string SelfExecutablePath();
// The process's working folder as a host path, or empty when it cannot be read.
std::string CurrentDirectory();
// Whether something exists at the host path (errors count as not).
bool FileExists(const std::string& path);
// Writes `text` at the end of the file, or in its place when `truncate`; false when the file
// cannot be written.
bool AppendToFile(const char* path, std::string_view text, bool truncate);
// The whole file's bytes, copied once from its mapping (never zeroed first); false when it
// cannot be read, with the system's reason in `reason` when given.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out,
                   std::string* reason = nullptr);

} // namespace quarrow::platform
