// Collisions at scale, the room's grid beside the plain walk in the same run:
// - steps of a world of N moving instances (1000, 10000, 50000) spread evenly over a room that
//   grows with N, every one with a collision event for its own object (the whole step runs:
//   motion, the collision step and the events); the grid's cost per instance-step should stay
//   flat as N grows, the walk's grows with N;
// - place_meeting of one instance at random places against M walls (10 to 10000) spread over a
//   room that grows with M: the cost of one test.
// - the same steps with no collision event at all: the rest of the step, whose cost per
//   instance grows with N too (the instances outgrow the caches), to set the others against;
// - the same steps with solid instances, whose collisions move them back: each such collision
//   changes the room, so the pairs found at the step's start no longer hold and the grid is
//   asked instance by instance for the rest of the step.
// Arguments: the count, then 0 for the grid, 1 for the plain walk, 2 for no collisions, 3 for
// the grid with solid instances.
#include "data/Game_Data.h"
#include "runner/Runner_Functions.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"
#include "world/Motion_Move.h"
#include "world/Room_Class.h"
#include "world/Run_Main.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

using namespace quarrow;

namespace {

// Each instance has about this many square pixels of room to itself.
constexpr double kAreaPerInstance = 40 * 40;

int BoxSprite(CGameData& game, int side) {
    auto s = std::make_unique<CSprite>();
    s->images.emplace_back(side, side);
    RMaskOptions full;
    full.shape = kMaskRectangle;
    full.boxKind = kBoxFullImage;
    s->MakeMasks(full);
    const int index = game.sprites.Count();
    game.sprites.Append(std::move(s), "box" + std::to_string(index));
    return index;
}

// A game, its script state and its world with one current room of the given side.
struct RBenchWorld {
    CGameData game;
    std::unique_ptr<CScriptState> script;
    std::unique_ptr<RWorld> world;
    CRunRoom* room = nullptr;

    void Start(int side, bool walk) {
        game.rooms.Append(std::make_unique<CRoom>(), "arena");
        game.roomOrder = {0};
        script = std::make_unique<CScriptState>(Runner_FunctionFamilies());
        world = std::make_unique<RWorld>(game);
        world->rooms.push_back(CRunRoom::FromResource(*game.rooms.Get(0)));
        room = world->rooms.back().get();
        world->room = room;
        world->roomIndex = 0;
        world->options.bruteForceCollisions = walk;
        room->width = side;
        room->height = side;
    }
    ~RBenchWorld() {
        room = nullptr;
        world.reset();
        script.reset();
    }
};

int SideFor(int64_t count) {
    return int(std::ceil(std::sqrt(double(count) * kAreaPerInstance)));
}

void BM_CollisionStep(benchmark::State& state) {
    const int64_t n = state.range(0);
    const bool walk = state.range(1) == 1;
    RBenchWorld w;
    const int spr = BoxSprite(w.game, 12);
    auto mover = std::make_unique<CObject>();
    mover->sprite = spr;
    mover->solid = state.range(1) == 3;
    if (state.range(1) != 2)
        mover->GetEvent(kEvCollision, 0)->actions.push_back(CreateCodeAction("hits += 1"));
    w.game.objects.Append(std::move(mover), "mover");
    const int side = SideFor(n);
    w.Start(side, walk);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> where(0, side), dir(0, 360);
    for (int64_t i = 0; i < n; ++i) {
        CInstance* inst = w.room->AddInstance(0, where(random), where(random));
        inst->variables.SetValue(IdOfName("hits"), 0, RValue(0.0));
        inst->SetDirection(dir(random));
        inst->SetSpeed(1);
    }
    int64_t steps = 0;
    for (auto _ : state) {
        Run_Step();
        // Wrapped around the room, so the spread stays even however long the run.
        for (int i = 0; i < w.room->ActiveCount(); ++i) {
            CInstance* inst = w.room->ActiveAt(i);
            if (inst->x < 0 || inst->x > side || inst->y < 0 || inst->y > side)
                Move_WrapMargin(*inst, true, true, 0);
        }
        ++steps;
    }
    state.SetItemsProcessed(steps * n);
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    // Seconds per instance-step, printed with its prefix (n for nanoseconds).
    state.counters["s/inst-step"] = benchmark::Counter(
        double(steps * n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlaceMeeting(benchmark::State& state) {
    const int64_t m = state.range(0);
    const bool walk = state.range(1) != 0;
    RBenchWorld w;
    const int wallSprite = BoxSprite(w.game, 16);
    const int callerSprite = BoxSprite(w.game, 12);
    auto wall = std::make_unique<CObject>();
    wall->sprite = wallSprite;
    wall->solid = true;
    w.game.objects.Append(std::move(wall), "wall");
    auto caller = std::make_unique<CObject>();
    caller->sprite = callerSprite;
    w.game.objects.Append(std::move(caller), "caller");
    const int side = SideFor(m);
    w.Start(side, walk);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> where(0, side);
    for (int64_t i = 0; i < m; ++i) w.room->AddInstance(0, where(random), where(random));
    CInstance* self = w.room->AddInstance(1, 0, 0);
    std::vector<std::pair<double, double>> places(4096);
    for (auto& p : places) p = {where(random), where(random)};
    size_t k = 0;
    int64_t met = 0;
    for (auto _ : state) {
        const auto& [x, y] = places[k++ & 4095];
        met += Place_Meeting(*self, x, y, 0);
    }
    benchmark::DoNotOptimize(met);
    state.SetItemsProcessed(state.iterations());
    state.counters["met"] = double(met) / double(std::max<int64_t>(state.iterations(), 1));
}

} // namespace

BENCHMARK(BM_CollisionStep)
    ->ArgsProduct({{1000, 10000, 50000}, {0, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);
// The walk compares every pair: a step of 50000 takes seconds, so few steps are timed.
BENCHMARK(BM_CollisionStep)
    ->ArgsProduct({{1000, 10000, 50000}, {1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PlaceMeeting)
    ->ArgsProduct({{10, 100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
