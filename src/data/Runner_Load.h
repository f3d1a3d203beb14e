// Finding and reading the game data: the probe offsets, the header, the scrambled body and
// its sixteen chunks in their fixed order.
#pragma once

#include "data/Game_Data.h"
#include "data/Support_Stream.h"

#include <functional>
#include <string>

namespace quarrow {

inline constexpr int32_t kGameSignature = 1234321;
inline constexpr size_t kFirstProbeOffset = 697344;
inline constexpr size_t kProbeStep = 10000;

// The messages of a failed load, as the player sees them.
inline constexpr const char* kMsgCannotRead = "Error: Cannot read the game file.";
inline constexpr const char* kMsgNotValid = "Error: Not a valid game file.";
inline constexpr const char* kMsgWrongVersion = "Error: Wrong version number.";
inline constexpr const char* kMsgResourceError = "Error: Error in resource data.";
inline constexpr const char* kMsgCorrupted = "Failed to load the game data. File seems corrupted.";

struct LoadHooks {
    std::function<void(bool debug)> setup;                         // Load_Setup
    std::function<void(int percent, const std::string&)> progress; // Load_Progress
    std::function<void(const std::string&)> showMessage;           // messages while loading
    // Registry index of a built-in function, -1 when there is none by that name.
    std::function<int(const std::string&)> builtinFunction;
    std::string tempDir; // host path of the temporary folder
};

// Position just after the signature, or -1 when no probe offset holds it.
int64_t Runner_LocateGameData(const CStream& file);

// Reads the game data from a whole file's bytes. On failure returns false and sets `message`
// to the one message the player must see; messages shown on the way went to hooks.showMessage.
// The body is decoded in the stream's own buffer: afterwards the stream holds nothing useful.
bool Runner_LoadGameData(CStream& file, CGameData& game, const LoadHooks& hooks,
                         std::string& message);
// The same, for a stream positioned just after the signature.
bool Runner_ReadGameData(CStream& file, CGameData& game, const LoadHooks& hooks,
                         std::string& message);
// Reads the unscrambled resource body; false when a chunk fails. Throws StreamError on
// truncated or malformed data.
bool Runner_ReadBody(CStream& body, CGameData& game, const LoadHooks& hooks);
// Reads the game file at `path` (see above).
bool Runner_LoadGameFile(const std::string& path, CGameData& game, const LoadHooks& hooks,
                         std::string& message);

// The function id for an action's function name: scripts, then extension functions, then
// built-ins; -1 when none.
int ResolveActionFunction(const CGameData& game, const LoadHooks& hooks, const std::string& name);

} // namespace quarrow
