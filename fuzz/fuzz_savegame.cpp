// The saved-game reader on arbitrary bytes, against a world of a game with id 7: a file that
// reads goes into the world, and what the world then writes must read again and write back
// to the same bytes.
#include "data/Game_Data.h"
#include "data/Support_Stream.h"
#include "runner/Runner_SaveGame.h"
#include "script/Script_State.h"
#include "world/Run_Global.h"

#include <cstdlib>
#include <memory>

using namespace quarrow;

namespace {

constexpr int32_t kGameId = 7;

struct RFuzzWorld {
    RFuzzWorld() {
        game.gameId = kGameId;
        world = std::make_unique<RWorld>(game);
    }
    CScriptState script;
    CGameData game;
    std::unique_ptr<RWorld> world;
};

std::vector<uint8_t> WriteWorld() {
    CStream s;
    SaveGame_Write(s);
    return s.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RFuzzWorld fuzz;
    CStream s(std::vector<uint8_t>(data, data + size));
    RSavedGame saved;
    if (SaveGame_Read(s, kGameId, saved) != ESaveRead::Ok) return 0;
    SaveGame_Apply(saved);
    const std::vector<uint8_t> out = WriteWorld();
    CStream again(out);
    RSavedGame copy;
    if (SaveGame_Read(again, kGameId, copy) != ESaveRead::Ok) std::abort();
    SaveGame_Apply(copy);
    if (WriteWorld() != out) std::abort();
    return 0;
}
