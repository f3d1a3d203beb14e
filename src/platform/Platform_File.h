// File-system facts the runner asks of the operating system.
#pragma once

#include <string>

namespace quarrow::platform {

// Absolute path of the running executable, or empty when it cannot be found.
std::string SelfExecutablePath();

} // namespace quarrow::platform
