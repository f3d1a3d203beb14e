// What the file, INI and registry functions keep between calls: the binary and text file
// slots, the search, the open INI file, the registry root and the open settings store.
#pragma once

#include "platform/Platform_Registry.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarrow {

struct CDataFile;

inline constexpr int kFileSlots = 32;

enum class ETextMode { Closed = 0, Read = 1, Write = 2 };

struct RTextSlot {
    std::FILE* file = nullptr;
    ETextMode mode = ETextMode::Closed;
};

struct RFileState {
    RFileState() { binary.fill(-1); }
    RFileState(const RFileState&) = delete;
    RFileState& operator=(const RFileState&) = delete;
    // Closes every file still open.
    ~RFileState();

    // Descriptors of the binary files, 1 .. 32 (-1 free); [0] is not used.
    std::array<int, kFileSlots + 1> binary;
    // Text files 1 .. 32 and, in slot 0, the single file of the file_ functions.
    std::array<RTextSlot, kFileSlots + 1> text{};

    // The matches of the active search, in the order they are handed out.
    bool searching = false;
    std::vector<std::string> found;
    size_t nextFound = 0;

    // The open INI file's host path.
    std::optional<std::string> iniPath;

    int32_t registryRoot = 0; // of the _ext functions: 0 HKEY_CURRENT_USER .. 3 HKEY_USERS
    std::unique_ptr<platform::CRegistryStore> registry; // opened on first use
    bool registryFailed = false;
    // The program and its arguments as the game was started; [0] is the game file.
    std::vector<std::string> parameters;
    // Programs started without waiting, reaped once they end.
    std::vector<int> started;
    // The files this run created by exporting included files, each with the included file it
    // came from, so that removal finds them also after the working directory changed.
    struct RCreatedFile {
        const CDataFile* file;
        std::string path;
    };
    std::vector<RCreatedFile> createdFiles;
};

} // namespace quarrow
