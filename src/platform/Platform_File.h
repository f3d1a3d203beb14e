// File-system facts the runner asks of the operating system.
#pragma once

#include <string>

namespace quarrow::platform {

// Absolute path of the running executable, or empty when it cannot be found.
std::string SelfExecutablePath();
// The process's working folder as a host path, or empty when it cannot be read.
std::string CurrentDirectory();
// Whether something exists at the host path (errors count as not).
bool FileExists(const std::string& path);

} // namespace quarrow::platform
