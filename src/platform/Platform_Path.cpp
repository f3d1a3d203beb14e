/*
 * Maps Windows-style game paths to absolute host paths and back. AddParts splits and normalizes
 * names into a list of parts, and Join turns that list into a "/" path. HostPath seeds the list
 * with the current directory for relative names, and when reading it falls back to a case-blind
 * search, one part at a time, through FindIgnoringCase. GameFormPath does the same splitting on a
 * host path and joins the parts with "\" after "Z:".
 */
#include "platform/Platform_Path.h"

#include "platform/Platform_File.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace quarrow::platform {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// Splits a game path at either separator (a host path at "/" only), dropping empty parts and
// "." and resolving "..".
void AddParts(std::string_view path, std::vector<std::string>& parts, bool game) {
    size_t i = 0;
    // The <= lets the part after the last separator, or an empty path, go through the body once; i
    // = end + 1 then passes the size and ends the loop.
    while (i <= path.size()) {
        size_t end = i;
        while (end < path.size() && !(game ? IsSeparator(path[end]) : path[end] == '/')) ++end;
        std::string part(path.substr(i, end - i));
        // A part such as "..." trims down to empty and is dropped, so it never climbs a folder.
        if (game && part != "." && part != "..") {
            // Windows drops trailing dots and blanks of a name ("a.txt." is "a.txt").
            while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.pop_back();
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = end + 1;
    }
}

std::string Join(const std::vector<std::string>& parts, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) out += "/" + parts[i];
    // When no parts are left, for example after ".." climbed past everything, the answer is the
    // root.
    return out.empty() ? "/" : out;
}

bool Exists(const std::string& path) {
    struct stat st;
    // Uses lstat, so a symbolic link counts as existing even when its target is missing.
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` equal to `name` but for ASCII case, the first in byte order.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view entry(e->d_name);
        // Keeping the smallest match means "Data" beats "data" whatever order readdir gives.
        if (SameIgnoringCase(entry, name) && (!best || entry < *best)) best = std::string(entry);
    }
    ::closedir(dir);
    return best;
}

} // namespace

bool HasFolderPart(std::string_view gamePath) {
    return gamePath.find_first_of("\\/") != std::string_view::npos;
}

std::optional<std::string> HostPath(std::string_view gamePath, EPathUse use) {
    if (gamePath.empty() || gamePath.find('\0') != std::string_view::npos) return std::nullopt;
    // "\\server\share", "\\?\C:\x", "\\.\COM1": nothing of the kind exists here.
    if (gamePath.size() >= 2 && IsSeparator(gamePath[0]) && IsSeparator(gamePath[1]))
        return std::nullopt;
    std::vector<std::string> parts;
    std::string_view rest = gamePath;
    bool fromRoot = false;
    // "Z:x" and "z:\x" keep what follows the drive, and any other drive letter names nothing.
    if (rest.size() >= 2 && rest[1] == ':') {
        const char drive = rest[0];
        if (drive != 'Z' && drive != 'z') return std::nullopt;
        rest.remove_prefix(2);
    }
    if (!rest.empty() && IsSeparator(rest[0])) fromRoot = true;
    if (!fromRoot) {
        const std::string cwd = CurrentDirectory();
        if (cwd.empty()) return std::nullopt;
        AddParts(cwd, parts, false);
    }
    AddParts(rest, parts, true);
    std::string exact = Join(parts, parts.size());
    // Only reading falls back to the search; any other use, or an exact name that exists, gets the
    // exact path.
    if (use != EPathUse::Reading || Exists(exact)) return exact;
    // Keep the longest existing start, then find each missing part without regard to case.
    size_t known = parts.size();
    while (known > 0 && !Exists(Join(parts, known))) --known;
    // Example: for /home/u/Data/Save.txt when only /home/u/data/save.txt exists, known stops at 2
    // (/home/u), and then "data" and "save.txt" are found in turn.
    for (size_t i = known; i < parts.size(); ++i) {
        std::optional<std::string> found = FindIgnoringCase(Join(parts, i), parts[i]);
        // If one part has no match even ignoring case, the search gives up and returns the exact
        // path, which is missing.
        if (!found) return exact;
        parts[i] = *found;
    }
    return Join(parts, parts.size());
}

std::string GameFormPath(std::string_view hostPath) {
    std::vector<std::string> parts;
    if (hostPath.empty() || hostPath[0] != '/') AddParts(CurrentDirectory(), parts, false);
    AddParts(hostPath, parts, false);
    std::string out = "Z:";
    for (const std::string& p : parts) out += "\\" + p;
    if (parts.empty()) out += "\\";
    return out;
}

} // namespace quarrow::platform
