// Writes the seed corpus of fuzz_savegame: saved games of a game with id 7, one in its only
// room and one in the second of three slots with instances, variables, tiles and globals.
#include "data/Game_Data.h"
#include "data/Support_Stream.h"
#include "runner/Runner_SaveGame.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <fstream>
#include <memory>
#include <string>

using namespace quarrow;

// SaveGame_Write is passed no world, so it writes the world that main has built by the time Save
// is called; no selector byte comes first.
static void Save(const std::string& path) {
    CStream s;
    SaveGame_Write(s);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(s.Bytes().data()), std::streamsize(s.Size()));
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    CScriptState script;
    CGameData game;
    // Id 7 matches the id that fuzz_savegame passes to SaveGame_Read, so these seeds read there.
    game.gameId = 7;
    RWorld w(game);

    // The first seed is a single empty room that is also the current one.
    w.rooms.resize(1);
    w.rooms[0] = std::make_unique<CRunRoom>();
    w.room = w.rooms[0].get();
    w.roomIndex = 0;
    Save(dir + "/small");

    w.rooms.clear();
    // There are three slots, but only slots 0 and 1 get a room; slot 2 stays empty, so the seed
    // includes a missing room.
    w.rooms.resize(3);
    for (int r : {0, 1}) {
        w.rooms[size_t(r)] = std::make_unique<CRunRoom>();
        CRunRoom& room = *w.rooms[size_t(r)];
        room.caption = "room" + std::to_string(r);
        // Views are on only in room 1.
        room.viewsEnabled = r == 1;
        room.views[2].follow = 100002;
        room.tiles.push_back(
            RTile{1, 2, 0, 3, 4, 5, 6, 7, 10000001 + r, 1.5, 2.5, 255, 0.5, r == 0});
        for (int i = 0; i < 3; ++i) {
            CInstance* inst = room.AddInstance(i, i * 10, 5);
            inst->variables.SetValue(kFirstUserVariable + i, 0, RValue(double(i)));
            inst->variables.SetValue(kFirstUserVariable + 5, 3, RValue("cell"));
            inst->timeline_index = 0;
            inst->path_index = 1;
            inst->path_position = 0.25;
            // Instance 2 of each room is deactivated, and ApplyActivation runs once all three have
            // been added.
            inst->deactivated = i == 2;
        }
        room.ApplyActivation();
    }
    // Room 1, the second slot, becomes current, with its index kept in step.
    w.room = w.rooms[1].get();
    w.roomIndex = 1;
    w.score = 12;
    w.health = 50.5;
    // One global is set to text at 32001, and the next is only declared.
    SetGlobal(kFirstUserVariable, 32001, RValue("global"));
    DeclareGlobalVar(kFirstUserVariable + 1);
    Save(dir + "/rooms");
    return 0;
}
