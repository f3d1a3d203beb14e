// A drawing game run for many steps: balls and short-lived sparks drawn over the room's colour
// with a line of text, a frame and a circle, instances made and destroyed every step. Each run
// is a child process of its own, so that its peak resident memory is its own; prints it for
// 1000, 10000 and 100000 steps (or the counts given). Headless unless --window is given: then
// the game runs in a window (under xvfb-run where there is no desktop), with a room speed so
// high that pacing never waits.
#include "Bench_Format.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_Game.h"
#include "script/Script_State.h"
#include "world/Event_Action.h"
#include "world/Run_Main.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace quarrow;
using quarrow::bench::Fixed;

namespace {

CSprite BallSprite() {
    CSprite sprite;
    for (int frame = 0; frame < 2; ++frame) {
        TBitmap32 image(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int dx = 2 * x - 15, dy = 2 * y - 15;
                if (dx * dx + dy * dy <= 256)
                    image.pixels[size_t(y) * 16 + size_t(x)] = frame ? 0xFFE0C040u : 0xFF40C0E0u;
            }
        sprite.images.push_back(std::move(image));
    }
    sprite.xOrigin = sprite.yOrigin = 8;
    sprite.MakeMasks(RMaskOptions{});
    return sprite;
}

void AddCode(CObject& obj, int type, int number, const char* code) {
    obj.GetEvent(type, number)->actions.push_back(CreateCodeAction(code));
}

CGameData MakeGame() {
    CGameData game;
    game.sprites.Append(std::make_unique<CSprite>(BallSprite()), "ball");
    auto bouncer = std::make_unique<CObject>();
    bouncer->sprite = 0;
    AddCode(*bouncer, 0, 0, "motion_set(random(360), 1 + random(3)); image_speed = 0.25");
    AddCode(*bouncer, 3, 0,
            "if (x < 0 || x > room_width) hspeed = -hspeed;"
            "if (y < 0 || y > room_height) vspeed = -vspeed");
    game.objects.Append(std::move(bouncer), "bouncer");
    auto spark = std::make_unique<CObject>();
    spark->sprite = 0;
    spark->depth = -1;
    AddCode(*spark, 0, 0,
            "alarm[0] = 5 + irandom(20); motion_set(random(360), 4);"
            "image_blend = make_color_hsv(irandom(255), 255, 255)");
    AddCode(*spark, 2, 0, "instance_destroy()");
    game.objects.Append(std::move(spark), "spark");
    auto counter = std::make_unique<CObject>();
    counter->depth = -2;
    AddCode(*counter, 0, 0, "n = 0");
    AddCode(*counter, 3, 0,
            "n += 1; repeat (2) instance_create(random(room_width), random(room_height), spark)");
    AddCode(*counter, 8, 0,
            "draw_set_color(c_white);"
            "draw_text(8, 8, \"step \" + string(n) + \", sparks \" + "
            "string(instance_number(spark)));"
            "draw_rectangle(4, 4, 240, 28, true); draw_circle(320, 240, 20 + n mod 60, false)");
    game.objects.Append(std::move(counter), "counter");
    auto room = std::make_unique<CRoom>();
    room->width = 640;
    room->height = 480;
    room->speed = 1000000;
    room->colour = 0x402010;
    for (int i = 0; i < 20; ++i)
        room->instances.push_back(RRoomInstance{40 + 30 * i, 60 + 20 * (i % 8), 0, 100001 + i, ""});
    room->instances.push_back(RRoomInstance{0, 0, 2, 100100, ""});
    game.rooms.Append(std::move(room), "arena");
    game.roomOrder = {0};
    game.lastInstanceId = 100100;
    return game;
}

// The child's side: the whole run as the runner makes it, from the script state on.
int RunChild(bool window, int64_t steps) {
    CScriptState script(Runner_FunctionFamilies());
    CGameData game = MakeGame();
    RGameRun run;
    run.headless = !window;
    run.seed = 1;
    run.steps = steps;
    run.title = "soak";
    return Runner_RunGame(game, run);
}

} // namespace

int main(int argc, char** argv) {
    bool window = false;
    std::vector<int64_t> counts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
            continue;
        }
        int64_t n = 0;
        std::from_chars(argv[i], argv[i] + std::strlen(argv[i]), n);
        if (n > 0) counts.push_back(n);
    }
    if (counts.empty()) counts = {1000, 10000, 100000};
    std::cout << (window ? "window" : "headless") << "\n";
    for (int64_t n : counts) {
        std::cout.flush();
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid < 0) {
            std::cerr << "cannot start a run\n";
            return 1;
        }
        // exit, not _exit: a sanitizer build checks the child's leaks at its exit.
        if (pid == 0) std::exit(RunChild(window, n));
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid) return 1;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::cerr << n << " steps: the run failed\n";
            return 1;
        }
        std::cout << n << " steps: peak " << Fixed(double(usage.ru_maxrss) / 1024.0, 1) << " MB, "
                  << Fixed(seconds, 1) << " s, " << Fixed(double(n) / seconds, 0) << " steps/s\n";
    }
    return 0;
}
