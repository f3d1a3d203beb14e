// Saved games: the game values, the global variables and every run-time room with its
// instances and tiles in one file; saving through a temporary name, loading checked whole
// before the running game changes; and the script functions and actions that save and load.
#pragma once

#include "script/Function_Table.h"
#include "script/Variable_Class.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quarrow {

class CStream;
class CRunRoom;
struct RRunHooks;

constexpr int32_t kSaveGameVersion = 540;

// A saved game as read from its file, not yet part of the running game.
struct RSavedGame {
    RSavedGame();
    ~RSavedGame();
    RSavedGame(const RSavedGame&) = delete;
    RSavedGame& operator=(const RSavedGame&) = delete;

    int32_t room = -1;
    int32_t transitionKind = 0;
    int32_t score = 0;
    int32_t lives = 0;
    double health = 0;
    int32_t cursorSprite = -1;
    int32_t stepCount = 0;
    bool automaticDraw = true;
    CVariableList globals;
    std::vector<uint8_t> globalMarks;
    std::vector<std::unique_ptr<CRunRoom>> rooms;
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
};

enum class ESaveRead {
    Ok,
    OtherVersion, // the leading version is not ours
    OtherGame,    // saved by a game with another id
    Damaged,      // anything further on does not read, or the file goes on after its end
};

// The current world's game state in the file's form.
void SaveGame_Write(CStream& s);
// Reads the whole stream into `out`; only Ok leaves a complete game there. Nothing of the
// running game changes; `gameId` is the id the file must carry.
ESaveRead SaveGame_Read(CStream& s, int32_t gameId, RSavedGame& out);
// Replaces the current world's state by a saved game that read Ok (its rooms move over), and
// sizes the drawing region to the room it is in.
void SaveGame_Apply(RSavedGame& saved);

// Saves at once; refusals and failures are reported as non-fatal errors.
void Game_Save(const std::string& file);
// Loads at once: a missing file does nothing; a foreign, damaged or unreadable one is
// reported and leaves the game as it was.
void Game_Load(const std::string& file);

// The F5 and F6 keys' work.
void SaveGame_InstallHooks(RRunHooks& hooks);

// game_save and game_load; the actions that save and load.
std::span<const RFunctionImpl> SaveGameFunctions();
std::span<const RFunctionImpl> SaveGameActionFunctions();

} // namespace quarrow
