/*
 * Turns the running world into a saved-game byte stream and back. SaveGame_Write fixes the field
 * order, and SaveGame_Read follows it value for value into a separate RSavedGame while returning a
 * verdict. SaveGame_Apply then moves that result into the world, and Game_Load calls it only on an
 * Ok verdict. Game_Save and Game_Load add path checks and error reports around these steps. The
 * run hooks and the script functions both lead to them, and a load from script is deferred through
 * Run_RequestLoad.
 */
#include "runner/Runner_SaveGame.h"

#include "data/Game_Data.h"
#include "data/Game_Path.h"
#include "data/Support_Stream.h"
#include "platform/Support_File.h"
#include "script/Code_Error.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"
#include "world/Run_Hooks.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quarrow {

RSavedGame::RSavedGame() = default;
RSavedGame::~RSavedGame() = default;

void SaveGame_Write(CStream& s) {
    const RWorld& w = World();
    // The version and game id come first, so a reader can reject a foreign file before reading
    // anything else; with no game loaded the id is written as 0.
    s.WriteInteger(kSaveGameVersion);
    s.WriteInteger(w.game ? w.game->gameId : 0);
    s.WriteInteger(w.roomIndex);
    s.WriteInteger(w.transitionKind);
    s.WriteInteger(w.score);
    s.WriteInteger(w.lives);
    s.WriteReal(w.health);
    s.WriteInteger(w.cursorSprite);
    // The step count is 64-bit in the world but stored in 32 bits: 3,000,000,000 steps are saved
    // as 2147483647, and anything below INT32_MIN as INT32_MIN.
    s.WriteInteger(int32_t(std::clamp<int64_t>(w.stepCount, INT32_MIN, INT32_MAX)));
    s.WriteBoolean(w.automaticDraw);
    WriteGlobals(s);
    // Each slot gets a presence flag so empty slots keep their index: rooms {A, null, B} write
    // count 3, then true and A, false, true and B.
    s.WriteInteger(int32_t(w.rooms.size()));
    for (const std::unique_ptr<CRunRoom>& room : w.rooms) {
        s.WriteBoolean(room != nullptr);
        if (room) room->Write(s);
    }
    s.WriteInteger(w.lastInstanceId);
    s.WriteInteger(w.lastTileId);
}

ESaveRead SaveGame_Read(CStream& s, int32_t gameId, RSavedGame& g) {
    try {
        // Fields are read in exactly the order SaveGame_Write wrote them; a StreamError thrown
        // anywhere on the way ends in the catch below as Damaged.
        if (s.ReadInteger() != kSaveGameVersion) return ESaveRead::OtherVersion;
        if (s.ReadInteger() != gameId) return ESaveRead::OtherGame;
        g.room = s.ReadInteger();
        g.transitionKind = s.ReadInteger();
        g.score = s.ReadInteger();
        g.lives = s.ReadInteger();
        g.health = s.ReadReal();
        g.cursorSprite = s.ReadInteger();
        g.stepCount = s.ReadInteger();
        g.automaticDraw = s.ReadBoolean();
        if (!ReadGlobals(s, g.globals, g.globalMarks)) return ESaveRead::Damaged;
        const int32_t n = s.ReadInteger();
        // A negative room count is rejected before the vector is sized from it.
        if (n < 0) return ESaveRead::Damaged;
        s.CheckCount(n, 4);
        g.rooms.clear();
        g.rooms.resize(size_t(n));
        for (std::unique_ptr<CRunRoom>& slot : g.rooms) {
            if (!s.ReadBoolean()) continue;
            slot = std::make_unique<CRunRoom>();
            if (!slot->Read(s)) return ESaveRead::Damaged;
        }
        g.lastInstanceId = s.ReadInteger();
        g.lastTileId = s.ReadInteger();
        // A game is always in a room; and bytes after the end mean the file is not what it
        // claims to be.
        if (s.Remaining() != 0) return ESaveRead::Damaged;
        // With a count of 3, a room index of 3, a negative one, or one whose slot was written as
        // absent all make the file Damaged.
        if (g.room < 0 || g.room >= n || !g.rooms[size_t(g.room)]) return ESaveRead::Damaged;
        return ESaveRead::Ok;
    } catch (const StreamError&) {
        return ESaveRead::Damaged;
    }
}

void SaveGame_Apply(RSavedGame& g) {
    RWorld& w = World();
    w.transitionKind = g.transitionKind;
    w.score = g.score;
    w.lives = g.lives;
    w.health = g.health;
    w.cursorSprite = g.cursorSprite;
    w.stepCount = g.stepCount;
    w.automaticDraw = g.automaticDraw;
    CScriptState& script = ScriptState();
    // Precondition: `g` read Ok. Its globals and rooms are moved out, so afterwards `g` no longer
    // holds them.
    script.globals = std::move(g.globals);
    script.globalVarMarks = std::move(g.globalMarks);
    // The old rooms go with their instances; nothing may point into them afterwards.
    w.room = nullptr;
    w.loop.carried.clear();
    w.rooms = std::move(g.rooms);
    g.rooms.clear();
    w.roomIndex = g.room;
    // Relies on SaveGame_Read's Ok verdict that the index names a present slot; any other index
    // would be out of range or null here.
    w.room = w.rooms[size_t(g.room)].get();
    w.lastInstanceId = g.lastInstanceId;
    w.lastTileId = g.lastTileId;
    if (w.hooks.roomRegion) w.hooks.roomRegion(false);
}

namespace {

void Error(const std::string& message) {
    ReportRuntimeError(message, false);
}

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

void Game_Save(const std::string& file) {
    const RWorld& w = World();
    // In secure mode only bare file names pass; a name with any folder part is refused before
    // anything is written.
    if (w.secureMode && platform::HasFolderPart(file)) {
        Error("In secure mode you cannot save game to file " + file);
        return;
    }
    CStream s;
    SaveGame_Write(s);
    // A name GameHostPath cannot map and a failed write give the same report.
    const std::optional<std::string> path = GameHostPath(file);
    if (!path || !platform::WriteFileReplacing(*path, s.Bytes().data(), s.Size()))
        Error("Failed to save game to file " + file);
}

void Game_Load(const std::string& file) {
    const RWorld& w = World();
    const std::optional<std::string> path = GameHostPath(file, platform::EPathUse::Reading);
    // A name that cannot be mapped, or a path that is not a regular file (a directory, say),
    // returns without any report.
    if (!path || !IsRegularFile(*path)) return;
    CStream s;
    if (!s.LoadFromFile(*path)) {
        Error("Failed to load game from file " + file);
        return;
    }
    RSavedGame saved;
    // The file's id must match the running game's id, or 0 when no game is loaded, the same
    // default SaveGame_Write uses.
    switch (SaveGame_Read(s, w.game ? w.game->gameId : 0, saved)) {
    case ESaveRead::Ok:
        SaveGame_Apply(saved);
        return;
    case ESaveRead::OtherVersion:
        Error("Cannot load game saved with other version.");
        return;
    case ESaveRead::OtherGame:
        Error("This is a save file for a different game!");
        return;
    case ESaveRead::Damaged:
        Error("Failed to load game from file " + file);
        return;
    }
}

void SaveGame_InstallHooks(RRunHooks& hooks) {
    hooks.saveGame = Game_Save;
    hooks.loadGame = Game_Load;
}

namespace {

// The first script argument is taken as the file name.
std::string Name(const RValue* a) {
    return std::string(a[0].Str());
}

void F_game_save(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Game_Save(Name(a));
}
// Loading replaces every instance, the running ones included, so it waits for the step's end.
void F_game_load(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Run_RequestLoad(Name(a));
}

constexpr RFunctionImpl kSaveGameFunctions[] = {
    {"game_load", F_game_load},
    {"game_save", F_game_save},
};
// The actions share the functions' implementations, so action_load_game is deferred exactly like
// game_load.
constexpr RFunctionImpl kSaveGameActions[] = {
    {"action_load_game", F_game_load},
    {"action_save_game", F_game_save},
};

} // namespace

std::span<const RFunctionImpl> SaveGameFunctions() {
    return kSaveGameFunctions;
}

std::span<const RFunctionImpl> SaveGameActionFunctions() {
    return kSaveGameActions;
}

} // namespace quarrow
