#include "platform/Platform_File.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace quarrow::platform {

std::string SelfExecutablePath() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool AppendToFile(const char* path, std::string_view text, bool truncate) {
    std::ofstream out(path, std::ios::binary | (truncate ? std::ios::trunc : std::ios::app));
    if (!out) return false;
    out.write(text.data(), std::streamsize(text.size()));
    return bool(out);
}

std::string CurrentDirectory() {
    std::error_code ec;
    auto p = std::filesystem::current_path(ec);
    return ec ? std::string() : p.string();
}

} // namespace quarrow::platform
