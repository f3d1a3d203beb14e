// The temporary folder: created at process start, removed at exit and when SIGINT or SIGTERM
// would end the process. Every file the runner writes for its own use goes there.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow::platform {

inline constexpr const char* kTempDirFailedMessage =
    "Failed to create temp dir. This can cause serious problems with sounds, etc.";

// Base folders in the order they are tried: the first line of "tempdir.txt" in `gameFolder`
// (a game path; a relative line counts from that folder, one on another drive is passed
// over), then the non-empty values of $TMPDIR, $temp and
// $tmp, then /tmp and the current folder.
std::vector<std::string> TempDir_Bases(const std::string& gameFolder);

// Creates base + "/quarrow_ttt_" + a random number in 0..99999 (mode 0700, missing parents
// too) in the first base where that works. When every base fails, `showMessage` gets
// kTempDirFailedMessage, false is returned and TempDir_Path names a folder that does not exist.
// A folder made by an earlier call is removed first. The first success installs the removal
// at exit (atexit) and on SIGINT/SIGTERM; signals that were ignored stay ignored, and a signal
// that already had a handler goes to that handler instead (the program then ends through its
// normal exit, which removes the folder).
bool TempDir_CreateIn(const std::vector<std::string>& bases,
                      const std::function<void(const std::string&)>& showMessage);
bool TempDir_Create(const std::string& gameFolder,
                    const std::function<void(const std::string&)>& showMessage);

// Deletes everything inside the folder and the folder itself. Links inside are removed as
// links, never followed, so nothing outside the folder is touched. The walk uses only
// async-signal-safe calls (open/openat, getdents64, fstatat, unlinkat) on a path copied into a
// static buffer at creation, so the signal handlers run the very same code. Folders nested
// deeper than 48 levels are left in place (the walk's stack stays bounded).
void TempDir_Remove();

// Absolute host path of the folder, without a trailing separator.
const std::string& TempDir_Path();

// TempDir_Path() + "/a" + a random number in 0..99999 + `ext`, naming nothing that exists yet
// (the file is not created). Empty when no such name is free.
std::string TempDir_UniqueName(std::string_view ext);

// `name` (taken from game data; both '/' and '\' separate folders) joined below `folder`, or
// nothing when it could leave the folder: an absolute name, a drive letter, a ".." part, a
// NUL byte, or an empty `folder`. "." parts and doubled separators are dropped.
std::optional<std::string> JoinInside(const std::string& folder, std::string_view name);

// Writes the bytes to a new file beside `path` and renames it to `path`, so the previous file
// stays whole until the new one is complete. False, with nothing left behind, when writing
// fails.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size);

// Whether `path`, after resolving links of its existing part, still lies inside `folder`.
bool IsInsideFolder(const std::string& folder, const std::string& path);

} // namespace quarrow::platform
