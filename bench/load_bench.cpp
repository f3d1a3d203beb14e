// Loading large games against zlib inflating the same blocks in the same run:
// - games of 10, 100 and 400 MB of sprites (256x256 with precise masks), backgrounds
//   (512x512) and sounds, their bytes compressible (smooth gradients, repeated sounds) or not
//   (random), written once with the writer into a cache folder and loaded whole from the file;
// - every compressed slot block of the same game inflated by zlib into a buffer of the known
//   size: the least any loader must spend.
// Arguments: megabytes, then 1 for compressible bytes, 0 for random ones.
// With --memory QUARROW it prints instead the peak resident memory of `quarrow --info` loading
// each game (less that of `quarrow --version`), beside the file's size and the bytes the loaded
// resources keep.
#include "data/Game_Data.h"
#include "data/Game_Writer.h"
#include "data/Runner_Load.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

using namespace quarrow;

extern char** environ;

namespace {

constexpr size_t kMB = size_t{1} << 20;

struct RBenchGame {
    std::string path;
    uint64_t fileBytes = 0;
    // The slot blocks as stored, with the size each inflates to.
    std::vector<std::pair<std::vector<uint8_t>, size_t>> blocks;
};

uint32_t Pixel(bool smooth, std::mt19937& random, int x, int y) {
    if (!smooth) return random();
    return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 |
           uint32_t((x ^ y) & 0x3F);
}

TBitmap32 Image(int w, int h, bool smooth, std::mt19937& random) {
    TBitmap32 img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels[size_t(y) * size_t(w) + size_t(x)] = Pixel(smooth, random, x, y);
    return img;
}

// A game of about `mb` megabytes of resource bytes: 60% sprites, 25% backgrounds, 15% sounds.
CGameData MakeGame(int mb, bool smooth) {
    CGameData game;
    std::mt19937 random(uint32_t(mb) * 2 + smooth);
    const size_t total = size_t(mb) * kMB;
    for (size_t bytes = 0; bytes < total * 60 / 100; bytes += 256 * 256 * 4) {
        auto s = std::make_unique<CSprite>();
        s->images.push_back(Image(256, 256, smooth, random));
        RMaskOptions precise;
        precise.tolerance = 128;
        s->MakeMasks(precise);
        game.sprites.Append(std::move(s), "spr" + std::to_string(game.sprites.Count()));
    }
    for (size_t bytes = 0; bytes < total * 25 / 100; bytes += 512 * 512 * 4) {
        auto b = std::make_unique<CBackground>();
        b->image = Image(512, 512, smooth, random);
        game.backgrounds.Append(std::move(b), "bg" + std::to_string(game.backgrounds.Count()));
    }
    for (size_t bytes = 0; bytes < total * 15 / 100; bytes += kMB) {
        auto s = std::make_unique<CSound>();
        s->kind = 0;
        s->fileType = ".wav";
        s->fileName = "s.wav";
        std::vector<uint8_t> data(kMB);
        for (size_t k = 0; k < data.size(); ++k)
            data[k] = smooth ? uint8_t(128 + 100 * ((k / 50) % 2 ? 1 : -1) * ((k % 50) / 50.0))
                             : uint8_t(random());
        s->data = std::move(data);
        game.sounds.Append(std::move(s), "snd" + std::to_string(game.sounds.Count()));
    }
    game.rooms.Append(std::make_unique<CRoom>(), "room");
    game.roomOrder = {0};
    return game;
}

// The slot blocks as the writer stores them.
template <class T> void Blocks(const CResourceList<T>& list, RBenchGame& out) {
    for (int i = 0; i < list.Count(); ++i) {
        CStream slot;
        slot.WriteBoolean(true);
        slot.WriteString(list.Name(i));
        list.Get(i)->Write(slot);
        out.blocks.emplace_back(Deflate(slot.Bytes().data(), slot.Size()), slot.Size());
    }
}

std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / "quarrow-load-bench";
}

std::string GamePath(int mb, bool smooth) {
    return (Folder() / (std::to_string(mb) + (smooth ? "-smooth" : "-random") + ".qgame")).string();
}

void WriteIfMissing(const std::string& path, const CGameData& game) {
    if (std::filesystem::exists(path)) return;
    std::filesystem::create_directories(Folder());
    std::vector<uint8_t> bytes;
    std::string error;
    if (!WriteGameFile(game, {}, bytes, error)) throw std::runtime_error(error);
    CStream(std::move(bytes)).SaveToFile(path);
}

const RBenchGame& Game(int mb, bool smooth) {
    static std::map<std::pair<int, bool>, RBenchGame> made;
    RBenchGame& g = made[{mb, smooth}];
    if (!g.path.empty()) return g;
    g.path = GamePath(mb, smooth);
    CGameData game = MakeGame(mb, smooth);
    WriteIfMissing(g.path, game);
    g.fileBytes = std::filesystem::file_size(g.path);
    Blocks(game.sounds, g);
    Blocks(game.sprites, g);
    Blocks(game.backgrounds, g);
    return g;
}

void BM_Load(benchmark::State& state) {
    const RBenchGame& g = Game(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        CGameData game;
        std::string message;
        if (!Runner_LoadGameFile(g.path, game, {}, message)) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(game.sprites.Count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.fileBytes));
}

void BM_Inflate(benchmark::State& state) {
    const RBenchGame& g = Game(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        for (const auto& [block, size] : g.blocks) {
            std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
            uLongf len = uLongf(size);
            if (uncompress(out.get(), &len, block.data(), uLong(block.size())) != Z_OK)
                state.SkipWithError("inflate failed");
            benchmark::DoNotOptimize(out.get());
        }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g.fileBytes));
}

// Peak resident kilobytes of one run of the program with these arguments, its standard output
// going to `out`. The child starts as a copy of this process, whose pages count until it
// execs: the caller keeps itself small.
long PeakKB(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss;
}

uint64_t KeptBytes(const std::string& path) {
    CGameData game;
    std::string message;
    if (!Runner_LoadGameFile(path, game, {}, message)) return 0;
    uint64_t kept = 0;
    for (int i = 0; i < game.sprites.Count(); ++i) {
        for (const TBitmap32& img : game.sprites.Get(i)->images) kept += img.pixels.size() * 4;
        for (const TMask& m : game.sprites.Get(i)->masks) kept += m.bits.size();
    }
    for (int i = 0; i < game.backgrounds.Count(); ++i)
        kept += game.backgrounds.Get(i)->image.pixels.size() * 4;
    for (int i = 0; i < game.sounds.Count(); ++i)
        if (game.sounds.Get(i)->data) kept += game.sounds.Get(i)->data->size();
    return kept;
}

// Everything that grows is done in children (making the games, counting what a load keeps),
// so that this process stays small while it measures.
int Memory(const std::string& self, const std::string& quarrow) {
    const long base = PeakKB({quarrow, "--version"});
    const std::string keptFile = (Folder() / "kept.txt").string();
    std::printf("%-8s %-7s %10s %10s %10s %10s\n", "MB", "bytes", "file MB", "kept MB", "peak MB",
                "peak/(file+kept)");
    for (int mb : {10, 100, 400})
        for (bool smooth : {true, false}) {
            const std::string path = GamePath(mb, smooth);
            PeakKB({self, "--make", std::to_string(mb), smooth ? "1" : "0"});
            const double peak = double(PeakKB({quarrow, "--info", path}) - base) / 1024;
            PeakKB({self, "--kept", path}, keptFile);
            std::ifstream in(keptFile);
            uint64_t keptBytes = 0;
            in >> keptBytes;
            const double file = double(std::filesystem::file_size(path)) / kMB;
            const double kept = double(keptBytes) / kMB;
            std::printf("%-8d %-7s %10.1f %10.1f %10.1f %10.2f\n", mb, smooth ? "smooth" : "random",
                        file, kept, peak, peak / (file + kept));
        }
    return 0;
}

} // namespace

BENCHMARK(BM_Load)->ArgsProduct({{10, 100, 400}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inflate)->ArgsProduct({{10, 100, 400}, {1, 0}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 3 && mode == "--memory") return Memory(argv[0], argv[2]);
    if (argc == 4 && mode == "--make") {
        const int mb = std::atoi(argv[2]);
        const bool smooth = std::string(argv[3]) == "1";
        WriteIfMissing(GamePath(mb, smooth), MakeGame(mb, smooth));
        return 0;
    }
    if (argc == 3 && mode == "--kept") {
        std::printf("%llu\n", static_cast<unsigned long long>(KeptBytes(argv[2])));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
