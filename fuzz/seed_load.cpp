// Writes the seed corpus of fuzz_load: writer output of the fixture games, in both entries.
#include "fixtures/Fixture_Game.h"
#include "data/Game_Writer.h"

#include <fstream>
#include <string>

using namespace quarrow;

// The mode byte picks fuzz_load's entry: 0, being even, is the game data after the signature, and
// 1, being odd, is a bare body.
static void Save(const std::string& path, uint8_t mode, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.put(char(mode));
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string dir = argv[1];
    int n = 0;
    for (const CGameData& game : fixtures::AllFixtureGames()) {
        CStream data = WriteGameData(game);
        // The first 4 bytes are dropped, because the even entry starts right after the signature.
        std::vector<uint8_t> afterSignature(data.Bytes().begin() + 4, data.Bytes().end());
        Save(dir + "/seed_game_" + std::to_string(n), 0, afterSignature);
        // Each game gets a fresh generator seeded with 1, so every body is written from the same
        // starting state.
        std::mt19937 rng(1);
        Save(dir + "/seed_body_" + std::to_string(n), 1, WriteGameBody(game, rng).Bytes());
        ++n;
    }
    return 0;
}
