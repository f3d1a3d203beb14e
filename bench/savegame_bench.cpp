// Saving and loading a game of 10000 instances (each with a real, a string and an array of
// four), beside writing and reading the same number of bytes with plain file calls. Saving
// covers building the stream and writing it through a temporary name; loading covers reading,
// checking the whole file and putting the rooms in place of the old ones.
#include "Bench_Format.h"

#include "data/Game_Data.h"
#include "data/Support_Stream.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_SaveGame.h"
#include "script/Code_Error.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quarrow;

namespace {

// The median of `runs` timings of f, in milliseconds.
double MedianMs(int runs, const std::function<void()>& f) {
    // Every timing is kept so that the median, not the mean, is reported, and one slow run does
    // not move the result.
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // After sorting, index size/2 is the middle value for an odd count: with 15 runs it is element
    // 7, the eighth fastest. For an even count it is the upper of the two middle values. runs must
    // be at least 1, or ms stays empty and the index is out of range.
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

bool PlainWrite(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    // The whole buffer goes out in one write call, and a short write counts as failure.
    const bool ok = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    // close is the left operand, so it runs whether or not the write succeeded.
    return ::close(fd) == 0 && ok;
}

bool PlainRead(const std::string& path, std::vector<uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    // Reads into the caller's buffer, which must already be sized to the expected length; a single
    // read that returns fewer bytes counts as failure.
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    return n == ssize_t(bytes.size());
}

} // namespace

int main() {
    constexpr int kInstances = 10000;
    constexpr int kRuns = 15;
    CScriptState script(Runner_FunctionFamilies());
    // Errors raised while saving or loading are printed to standard error through this hook.
    ErrorHooks().show = [](const std::string& text, bool) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    };
    CGameData game;
    game.gameId = 1;
    game.objects.Append(std::make_unique<CObject>(), "thing");
    game.rooms.Append(std::make_unique<CRoom>(), "room");
    RWorld w(game);
    // One run room at index 0 is made current, so AddInstance puts every instance there and the
    // save sees them.
    w.rooms.resize(1);
    w.rooms[0] = std::make_unique<CRunRoom>();
    w.room = w.rooms[0].get();
    w.roomIndex = 0;
    const int32_t real = IdOfName("speedup"), text = IdOfName("label"), list = IdOfName("list");
    for (int i = 0; i < kInstances; ++i) {
        // Positions wrap every 640: instance 1000 sits at (360, 1).
        CInstance* inst = w.room->AddInstance(0, i % 640, i / 640);
        inst->variables.SetValue(real, 0, RValue(i * 0.5));
        inst->variables.SetValue(text, 0, RValue("instance " + std::to_string(i)));
        for (int k = 0; k < 4; ++k) inst->variables.SetValue(list, k, RValue(double(k)));
    }

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quarrow_save_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string save = (folder / "game.sav").string();
    const std::string plain = (folder / "plain.bin").string();

    // One stream built up front gives the exact bytes a save produces, so the plain write and read
    // move the same number of bytes; readBack is sized to match for PlainRead.
    CStream stream;
    SaveGame_Write(stream);
    const std::vector<uint8_t> bytes = stream.Bytes();
    std::vector<uint8_t> readBack(bytes.size());

    // Saving is timed before loading so the file exists, and the plain write comes before the
    // plain read for the same reason.
    const double saveMs = MedianMs(kRuns, [&] { Game_Save(save); });
    const double writeMs = MedianMs(kRuns, [&] { PlainWrite(plain, bytes); });
    const double streamMs = MedianMs(kRuns, [&] {
        CStream s;
        SaveGame_Write(s);
    });
    const double loadMs = MedianMs(kRuns, [&] { Game_Load(save); });
    const double readMs = MedianMs(kRuns, [&] { PlainRead(plain, readBack); });
    // After the loads the room must still hold every instance and the plain read must return the
    // bytes written; otherwise the timings describe a broken run and nothing is printed.
    if (w.room->ActiveCount() != kInstances || readBack != bytes) {
        std::fprintf(stderr, "the game did not come back whole\n");
        return 1;
    }
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing.
    std::filesystem::remove_all(folder, ec);

    using bench::Fixed;
    std::printf("saved game of %d instances: %s MB (median of %d runs)\n", kInstances,
                Fixed(double(bytes.size()) / (1024 * 1024), 2).c_str(), kRuns);
    std::printf("%-28s %10s %10s %8s\n", "", "ms", "plain ms", "ratio");
    std::printf("%-28s %10s %10s %8s\n", "save (stream + temp/rename)", Fixed(saveMs, 2).c_str(),
                Fixed(writeMs, 2).c_str(), Fixed(saveMs / writeMs, 1).c_str());
    std::printf("%-28s %10s %10s %8s\n", "  of which the stream", Fixed(streamMs, 2).c_str(), "",
                "");
    std::printf("%-28s %10s %10s %8s\n", "load (read, check, apply)", Fixed(loadMs, 2).c_str(),
                Fixed(readMs, 2).c_str(), Fixed(loadMs / readMs, 1).c_str());
    return 0;
}
