/*
 * Thin wrappers over POSIX and std::filesystem. The filesystem calls take an error_code, so
 * failure shows as an empty string or false instead of an exception.
 */
#include "platform/Platform_File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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
    // Binary mode writes the text byte for byte; the flag chooses between overwriting and
    // appending.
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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, std::string* reason) {
    auto fail = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    // O_CLOEXEC keeps the descriptor from being inherited by child processes.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // When fstat fails, st stays zeroed, so S_ISDIR is false and the reason given is "Not a
    // regular file".
    if (!ok && reason) *reason = S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file";
    std::vector<uint8_t> bytes;
    if (ok) {
        bytes.reserve(size_t(st.st_size));
        // Read through a small buffer that stays in the cache and appended into reserved
        // room, so the big buffer is written once and never zeroed; a file that changes size
        // meanwhile is read as far as it goes.
        constexpr size_t kChunk = size_t{256} << 10;
        std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
        for (;;) {
            const ssize_t n = read(fd, chunk.get(), kChunk);
            // A read interrupted by a signal is retried, not treated as failure.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // Zero means end of file and success; a negative count is an error, with errno as
                // its reason.
                ok = n == 0;
                if (!ok && reason) *reason = std::strerror(errno);
                break;
            }
            bytes.insert(bytes.end(), chunk.get(), chunk.get() + n);
        }
    }
    close(fd);
    // `out` is replaced only on success; on failure it keeps whatever it held.
    if (ok) out = std::move(bytes);
    return ok;
}

} // namespace quarrow::platform
