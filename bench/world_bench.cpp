// A whole game run headless without pacing: N instances that each move with a speed and a
// direction and run a step event of a few statements. Prints steps per second and the cost of
// one instance for one step, for N = 1000, 10000 and 50000 (or the counts given).
#include "Bench_Format.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_Game.h"
#include "script/Script_State.h"
#include "world/Event_Action.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace quarrow;
using quarrow::bench::Fixed;

namespace {

CGameData MakeGame(int instances) {
    CGameData game;
    auto obj = std::make_unique<CObject>();
    obj->GetEvent(0, 0)->actions.push_back(
        CreateCodeAction("direction = random(360); speed = 1 + random(3); laps = 0"));
    obj->GetEvent(3, 0)->actions.push_back(CreateCodeAction(
        "if (x < 0) { x += room_width; laps += 1 } else if (x > room_width) { x -= room_width; "
        "laps += 1 }\r\n"
        "if (y < 0) y += room_height else if (y > room_height) y -= room_height;\r\n"
        "if (laps > 3) { direction += 90; laps = 0 }"));
    game.objects.Append(std::move(obj), "mover");
    auto room = std::make_unique<CRoom>();
    room->width = 4000;
    room->height = 4000;
    room->speed = 60;
    room->creationCode = "repeat (" + std::to_string(instances) +
                         ") instance_create(random(room_width), random(room_height), mover)";
    game.rooms.Append(std::move(room), "arena");
    game.roomOrder = {0};
    return game;
}

// A game run in a script state of its own.
int RunGame(CGameData& game, const RGameRun& run) {
    CScriptState script(Runner_FunctionFamilies());
    return Runner_RunGame(game, run);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts = {1000, 10000, 50000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) {
            int n = 0;
            std::from_chars(argv[i], argv[i] + std::strlen(argv[i]), n);
            if (n > 0) counts.push_back(n);
        }
    }
    for (int n : counts) {
        // Enough steps for about 10 million instance-steps, at least 20.
        const int64_t steps = std::max<int64_t>(20, 10000000 / std::max(n, 1));
        CGameData game = MakeGame(n);
        RGameRun run;
        run.headless = true;
        run.seed = 1;
        // The room's set-up (creating the instances) is timed apart: one run of one step.
        run.steps = 1;
        auto t0 = std::chrono::steady_clock::now();
        if (RunGame(game, run) != 0) return 1;
        auto t1 = std::chrono::steady_clock::now();
        CGameData again = MakeGame(n);
        run.steps = steps + 1;
        if (RunGame(again, run) != 0) return 1;
        auto t2 = std::chrono::steady_clock::now();
        const double once = std::chrono::duration<double>(t1 - t0).count();
        const double total = std::chrono::duration<double>(t2 - t1).count();
        const double stepping = std::max(total - once, 1e-9);
        std::cout << n << " instances, " << steps << " steps: " << Fixed(steps / stepping, 1)
                  << " steps/s, " << Fixed(stepping / double(steps) / n * 1e9, 1)
                  << " ns per instance-step (room start " << Fixed(once, 3) << " s)\n";
    }
    return 0;
}
