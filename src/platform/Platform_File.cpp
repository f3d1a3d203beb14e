#include "platform/Platform_File.h"

#include <filesystem>
#include <system_error>

namespace quarrow::platform {

std::string SelfExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

} // namespace quarrow::platform
