// The path mapper: games name files the Windows way ("C:\x\y.txt", "data/y.txt", "Z:\home"),
// the host the POSIX way. Drive Z: is the root of the file system and the only drive there
// is; network names ("\\server\share") and other drives name nothing. Both sides are UTF-8
// here; the game's code page is converted above this floor.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarrow::platform {

enum class EPathUse {
    Any,     // the name as given
    Reading, // a missing name may be found again with other letter case (see below)
};

// The absolute host path a game path names, "." and ".." resolved by name as Windows does
// (".." of the root is the root), doubled separators and trailing dots and blanks of each part
// dropped. Relative names count from the current directory, "\x" and "Z:x" likewise from the
// root and the current directory of drive Z:. Nothing when the name is empty, holds a NUL
// byte, is a network or device name, or is on another drive. With EPathUse::Reading, when the
// exact name is missing, each missing part is looked for in its folder without regard to
// ASCII letter case (the first match in byte order, so the answer never depends on how the
// folder happens to be listed).
std::optional<std::string> HostPath(std::string_view gamePath, EPathUse use = EPathUse::Any);

// An absolute host path in the form games see: "Z:" followed by the path with "\" between
// folders; the root is "Z:\". A relative host path counts from the current directory.
std::string GameFormPath(std::string_view hostPath);

// Whether the game path names a folder part (a "\" or "/" in it): the names secure mode lets a
// game write are the ones without.
bool HasFolderPart(std::string_view gamePath);

} // namespace quarrow::platform
