/*
 * Manages one temporary folder per process. TempDir_Bases lists candidate parent folders.
 * TempDir_CreateIn makes a randomly named 0700 folder in the first parent that accepts it.
 * TempDir_Remove deletes that folder with a descriptor walk that refuses to follow links. All
 * state lives in the single g_temp record, which the atexit hook and the SIGINT/SIGTERM handler
 * also read. Arm copies the path into a fixed buffer for the handler, and Disarm clears that copy
 * before any ordinary removal. The same random generator names unique files inside the folder and
 * the scratch files that WriteFileReplacing renames over its target.
 */
#include "platform/Support_File.h"

#include "platform/Platform_Path.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quarrow::platform {

namespace {

constexpr int kNameRange = 100000; // random names use 0..99999
// Upper bound on random tries for folder names, file names and scratch names before giving up or
// falling back to a full scan.
constexpr int kRandomAttempts = 1000;
// Recursion limit for the removal walk, which bounds how many listing buffers and open directory
// descriptors are live at once.
constexpr int kMaxDepth = 48;
// Only this many bytes of tempdir.txt are read, so a longer first line is cut short.
constexpr size_t kMaxBaseLine = 4096;

// The process's temporary folder. Its state is the process's, not a game's: the exit and
// signal handlers that remove the folder reach it here, and they cannot be given an owner.
struct RTempFolder {
    // Absolute path of the current folder. After a failed TempDir_CreateIn it names a folder that
    // was never made.
    std::string path;
    // True only while path names a folder this process made and has not yet removed;
    // TempDir_Remove does nothing while it is false.
    bool created = false;
    // Seeded on the first RandomNumber call; seeded records that this has happened.
    std::mt19937 random;
    bool seeded = false;
    // Copy of `path` for the signal handlers, armed only while the folder is ours.
    char signalPath[4096];
    // Written by Arm and Disarm, read and cleared by the handler. It is volatile sig_atomic_t so
    // each store is seen by a handler on this thread.
    volatile std::sig_atomic_t signalArmed = 0;
    // Dispositions found when the handlers were installed. The handler forwards to them whenever
    // they are not the default.
    struct sigaction previousInt, previousTerm;
    // Set once, so that a later creation does not install the handlers again, which would record
    // our own handler as the previous one.
    bool handlersInstalled = false;
    // Only becomes true when atexit succeeds, so a failed registration is tried again on the next
    // successful creation.
    bool exitRegistered = false;
};
// The single process-wide instance. Static storage zero-initialises it, so every flag and
// signalArmed start at zero.
RTempFolder g_temp;

// Formats v in base 10 without using the locale. Sixteen bytes hold the digits and sign of any
// int.
std::string Decimal(int v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Returns a uniform value in 0..kNameRange-1. The seed mixes random_device with both 32-bit halves
// of the steady clock count, so a random_device that returns the same value every time still gives
// different sequences across runs.
int RandomNumber() {
    if (!g_temp.seeded) {
        std::random_device device;
        auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
        g_temp.random.seed(device() ^ uint32_t(ticks) ^ uint32_t(uint64_t(ticks) >> 32));
        g_temp.seeded = true;
    }
    return std::uniform_int_distribution<int>(0, kNameRange - 1)(g_temp.random);
}

// --- Removal without following links; only async-signal-safe calls from here to RemoveTree.

void RemoveContents(int dirFd, int depth);

// Removes one entry of dirFd and reports whether it is gone. fstatat with AT_SYMLINK_NOFOLLOW sees
// a link as a link, so links and files are unlinked in place. A real directory is opened with
// O_NOFOLLOW, emptied one level deeper and then removed. Directories at kMaxDepth, or ones that
// cannot be opened, are left and count as not removed.
bool RemoveEntry(int dirFd, const char* name, int depth) {
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return unlinkat(dirFd, name, 0) == 0;
    if (depth >= kMaxDepth) return false;
    int sub = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub < 0) return false;
    // The result is not needed: the unlinkat below fails if anything is left inside, and that
    // failure is what gets reported.
    RemoveContents(sub, depth + 1);
    close(sub);
    return unlinkat(dirFd, name, AT_REMOVEDIR) == 0;
}

// Lists dirFd with raw getdents64 into a stack buffer, because opendir and readdir are not
// async-signal-safe. Each listed entry except . and .. is passed to RemoveEntry.
void RemoveContents(int dirFd, int depth) {
    alignas(8) char buf[1024];
    // Entries removed while the directory is being listed may hide others from the same
    // listing: list again while a pass removed something (bounded, entries that resist
    // removal must not keep us here).
    for (int pass = 0; pass < 4; ++pass) {
        // Rewinds so each pass lists from the start. A failed seek ends the removal for this
        // directory.
        if (lseek(dirFd, 0, SEEK_SET) < 0) return;
        bool removed = false;
        ssize_t n;
        while ((n = getdents64(dirFd, buf, sizeof buf)) > 0) {
            for (ssize_t off = 0; off < n;) {
                auto* e = reinterpret_cast<struct dirent64*>(buf + off);
                // Advances by d_reclen before any continue, so skipping . and .. still moves on to
                // the next record.
                off += e->d_reclen;
                const char* name = e->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
                if (RemoveEntry(dirFd, name, depth)) removed = true;
            }
        }
        if (!removed) return;
    }
}

// Opens the folder itself with O_NOFOLLOW, so a link standing in the folder's place is not
// followed. The final rmdir simply fails if anything is left inside.
void RemoveTree(const char* path) {
    int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    RemoveContents(fd, 0);
    close(fd);
    rmdir(path);
}

// Chains to a previous handler that is not the default. Otherwise it removes the folder at most
// once, restores the default action and raises the signal again, so the process ends with that
// signal's usual status. errno is saved and restored because the calls made here can change it
// under the interrupted code.
extern "C" void OnTerminatingSignal(int sig, siginfo_t* info, void* context) {
    int savedErrno = errno;
    const struct sigaction& previous = sig == SIGINT ? g_temp.previousInt : g_temp.previousTerm;
    if (previous.sa_handler != SIG_DFL) {
        // Someone else handles the signal (and ends the program in an orderly way).
        errno = savedErrno;
        if (previous.sa_flags & SA_SIGINFO)
            previous.sa_sigaction(sig, info, context);
        else
            previous.sa_handler(sig);
        return;
    }
    if (g_temp.signalArmed) {
        // Cleared before the walk, so a second signal arriving during it (SIGTERM during SIGINT,
        // say) does not start another removal.
        g_temp.signalArmed = 0;
        RemoveTree(g_temp.signalPath);
    }
    // The signal stays blocked until we return; then the default action ends the process.
    signal(sig, SIG_DFL);
    raise(sig);
    errno = savedErrno;
}

// Records the current disposition in previous and puts OnTerminatingSignal in its place. If the
// query fails or the signal is ignored, nothing changes and previous keeps its zeroed value.
void InstallHandler(int sig, struct sigaction& previous) {
    struct sigaction current;
    if (sigaction(sig, nullptr, &current) != 0) return;
    if (current.sa_handler == SIG_IGN) return; // e.g. started with nohup: keep ignoring
    previous = current;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = OnTerminatingSignal;
    // SA_RESTART makes system calls interrupted by the signal restart when the handler returns,
    // which happens on the forwarding path.
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    // Empty mask: during the handler only the signal being handled is blocked.
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// The fence keeps this store from being moved after the removal that follows in TempDir_Remove, as
// seen by a handler on this thread.
void Disarm() {
    g_temp.signalArmed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Copies the path before setting the flag, with a fence in between, so a handler that sees
// signalArmed set also sees the whole NUL-terminated path. The size check leaves room for the
// terminator copied by the +1.
void Arm() {
    if (g_temp.path.size() >= sizeof g_temp.signalPath)
        return; // too long to copy: exit still removes it
    std::memcpy(g_temp.signalPath, g_temp.path.c_str(), g_temp.path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_temp.signalArmed = 1;
}

// atexit needs a plain function. TempDir_Remove does nothing if the folder was already removed.
void RemoveAtExit() {
    TempDir_Remove();
}

// Example: base /tmp and a draw of 42 give /tmp/quarrow_ttt_42.
std::string FolderName(const fs::path& base) {
    return (base / ("quarrow_ttt_" + Decimal(RandomNumber()))).string();
}

// Makes base absolute and lexically normal, creates it and any missing parents, then tries up to
// kRandomAttempts random names. Returns false on an empty base, on a filesystem error, on any
// mkdir error other than EEXIST, or when every try collided.
bool CreateInBase(const std::string& baseText, std::string& created) {
    if (baseText.empty()) return false;
    std::error_code ec;
    fs::path base = fs::absolute(fs::path(baseText), ec).lexically_normal();
    if (ec) return false;
    fs::create_directories(base, ec);
    if (ec) return false;
    // mkdir fails on any existing entry (a planted link included), so a name is only taken
    // when we made the folder ourselves.
    for (int attempt = 0; attempt < kRandomAttempts; ++attempt) {
        std::string candidate = FolderName(base);
        if (mkdir(candidate.c_str(), 0700) == 0) {
            created = candidate;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Uses symlink_status, so a dangling link still counts as existing. An error other than not-found
// yields a status that is not not_found, so such a name also counts as taken.
bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

} // namespace

std::vector<std::string> TempDir_Bases(const std::string& gameFolder) {
    std::vector<std::string> bases;
    fs::path folder(gameFolder);
    std::ifstream file(folder / "tempdir.txt", std::ios::binary);
    if (file) {
        // Reads at most kMaxBaseLine bytes and keeps only what arrived. The first line ends at the
        // first CR or LF.
        std::string text(kMaxBaseLine, '\0');
        file.read(text.data(), std::streamsize(text.size()));
        text.resize(size_t(file.gcount()));
        std::string line = text.substr(0, text.find_first_of("\r\n"));
        // A game path like any other (a relative one counts from the game's folder); one that
        // names nothing here, such as another drive, is passed over.
        if (!line.empty()) {
            // A line counts as absolute when it starts with a drive pair such as X: or with either
            // slash. For example, the line temp becomes GameFormPath(gameFolder) + "\temp" before
            // HostPath maps it; when HostPath yields nothing, no base is added.
            const bool relative =
                !(line.size() >= 2 && line[1] == ':') && line[0] != '\\' && line[0] != '/';
            if (std::optional<std::string> base =
                    HostPath(relative ? GameFormPath(gameFolder) + "\\" + line : line))
                bases.push_back(*base);
        }
    }
    // Environment values are used as they stand, and empty ones are skipped. The list may
    // therefore hold duplicates or folders that do not exist; CreateInBase simply fails on those.
    for (const char* name : {"TMPDIR", "temp", "tmp"}) {
        const char* value = std::getenv(name);
        if (value && *value) bases.emplace_back(value);
    }
    bases.emplace_back("/tmp");
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    // The current folder comes last, or "." when it cannot be read.
    bases.push_back(ec ? std::string(".") : current.string());
    return bases;
}

bool TempDir_CreateIn(const std::vector<std::string>& bases,
                      const std::function<void(const std::string&)>& showMessage) {
    // Any folder from an earlier call is removed before a new one is made, so at most one exists
    // at a time.
    TempDir_Remove();
    for (const std::string& base : bases) {
        std::string created;
        if (!CreateInBase(base, created)) continue;
        g_temp.path = created;
        g_temp.created = true;
        // Armed on every success. When the path is too long for the buffer, only the atexit hook
        // removes the folder.
        Arm();
        if (!g_temp.handlersInstalled) {
            InstallHandler(SIGINT, g_temp.previousInt);
            InstallHandler(SIGTERM, g_temp.previousTerm);
            g_temp.handlersInstalled = true;
        }
        if (!g_temp.exitRegistered) g_temp.exitRegistered = std::atexit(RemoveAtExit) == 0;
        return true;
    }
    std::error_code ec;
    fs::path last = bases.empty() ? fs::path(".") : fs::path(bases.back());
    // On failure, path still gets a value: the last base made absolute, plus a freshly drawn
    // folder name.
    g_temp.path = fs::absolute(last, ec).lexically_normal().string();
    g_temp.path = FolderName(g_temp.path);
    if (showMessage) showMessage(kTempDirFailedMessage);
    return false;
}

bool TempDir_Create(const std::string& gameFolder,
                    const std::function<void(const std::string&)>& showMessage) {
    return TempDir_CreateIn(TempDir_Bases(gameFolder), showMessage);
}

void TempDir_Remove() {
    if (!g_temp.created) return;
    // Disarmed first, so a signal arriving during the walk does not start a second removal of the
    // same tree.
    Disarm();
    RemoveTree(g_temp.path.c_str());
    g_temp.created = false;
}

const std::string& TempDir_Path() {
    return g_temp.path;
}

// Example: with path /tmp/quarrow_ttt_7 and ext ".wav", a draw of 305 gives
// /tmp/quarrow_ttt_7/a305.wav. After kRandomAttempts misses, a scan from a random start visits all
// kNameRange numbers once, wrapping through the modulo.
std::string TempDir_UniqueName(std::string_view ext) {
    auto name = [&](int n) { return g_temp.path + "/a" + Decimal(n) + std::string(ext); };
    for (int attempt = 0; attempt < kRandomAttempts; ++attempt) {
        std::string candidate = name(RandomNumber());
        if (!Exists(candidate)) return candidate;
    }
    // Nearly every name is taken: look at each one once.
    int start = RandomNumber();
    for (int k = 0; k < kNameRange; ++k) {
        std::string candidate = name((start + k) % kNameRange);
        if (!Exists(candidate)) return candidate;
    }
    // Empty when every number 0..99999 is already taken for this extension.
    return {};
}

// The scratch name is path + ".~" + a random number. O_EXCL turns an existing name into another
// try instead of a write into a file that already exists. Short writes continue from where they
// stopped, EINTR retries, and a write of zero bytes or an error fails. rename then replaces path
// in one step on the same filesystem.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size) {
    for (int attempt = 0; attempt < kRandomAttempts; ++attempt) {
        const std::string temp = path + ".~" + Decimal(RandomNumber());
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        const auto* p = static_cast<const char*>(data);
        size_t left = size;
        bool ok = true;
        while (ok && left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) {
                p += n;
                left -= size_t(n);
            }
        }
        // close is checked as well, since a write error can surface only there. The scratch file
        // is unlinked whenever writing, close or rename fails.
        ok = ::close(fd) == 0 && ok;
        if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
        ::unlink(temp.c_str());
        return false;
    }
    // Reached only when kRandomAttempts scratch names were all taken.
    return false;
}

// Example: folder "/g/" and name "a\.\b//c" give "/g/a/b/c", while "a/../b" gives nothing. The
// loop runs while start <= size, so a trailing separator yields one last empty part, which is
// skipped like "." parts.
std::optional<std::string> JoinInside(const std::string& folder, std::string_view name) {
    if (name.find('\0') != std::string_view::npos) return std::nullopt;
    if (!name.empty() && (name[0] == '/' || name[0] == '\\')) return std::nullopt;
    if (name.size() >= 2 && name[1] == ':') return std::nullopt;
    if (folder.empty()) return std::nullopt; // no folder to stay inside
    std::string out = folder;
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        // A ".." anywhere rejects the whole name, even one such as "a/../b" that would end up
        // inside.
        if (part == "..") return std::nullopt;
        if (!part.empty() && part != ".") {
            if (out.back() != '/') out += '/';
            out += part;
        }
        start = end + 1;
    }
    return out;
}

// weakly_canonical resolves links in the existing prefix and normalises the rest. The target is
// inside when each element of the root equals the target's element at the same position. Elements
// are compared whole, so /g holds /g/x but not /gx, and a path equal to the folder counts as
// inside.
bool IsInsideFolder(const std::string& folder, const std::string& path) {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return false;
    fs::path target = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return false;
    auto r = root.begin(), t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (r->empty()) continue; // trailing separator of the root
        if (t == target.end() || *r != *t) return false;
    }
    return true;
}

} // namespace quarrow::platform
