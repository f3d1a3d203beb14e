// The whole load path on arbitrary bytes. The first byte picks the entry: even, the game data
// right after the signature (header, settings, scrambled body); odd, an unscrambled resource
// body, so that mutations reach every chunk reader directly.
#include "data/Runner_Load.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using namespace quarrow;

namespace {

// Extension files are unpacked here; removed at exit. Kept in a plain buffer so that it
// outlives the static destructors that run before the exit handler.
char g_tempDir[64];

const char* FuzzTempDir() {
    if (!g_tempDir[0]) {
        std::strcpy(g_tempDir, "/tmp/quarrow_fuzz_XXXXXX");
        if (!mkdtemp(g_tempDir))
            std::strcpy(g_tempDir, "/tmp");
        else
            std::atexit([] { std::filesystem::remove_all(g_tempDir); });
    }
    return g_tempDir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CStream s(std::vector<uint8_t>(data + 1, data + size));
    CGameData game;
    LoadHooks hooks;
    hooks.tempDir = FuzzTempDir();
    if ((data[0] & 1) == 0) {
        std::string message;
        Runner_ReadGameData(s, game, hooks, message);
    } else {
        try {
            Runner_ReadBody(s, game, hooks);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
