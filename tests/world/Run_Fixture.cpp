/*
 * Builds whole games in code for the loop tests and runs them. The Add helpers append resources to
 * `game` and answer their new index. Prepare hands that game to a new world and runs the
 * preparation, with hooks that record its progress and messages in the fixture's vectors. RunGame
 * then starts the loop on the fixture's virtual clock. So everything must be built before Prepare,
 * since Prepare starts a fresh world from `game`, and Prepare must run before RunGame.
 */
#include "Run_Fixture.h"

#include "graphics/Graphics_Window.h"
#include "runner/Runner_Prepare.h"
#include "runner/Runner_Scripts.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"

namespace quarrow::test {

void RunTest::SetUp() {
    WorldTest::SetUp();
    Window_Init(nullptr);
}

void RunTest::TearDown() {
    // Installs an empty script list before the base teardown, so no scripts from this test stay
    // installed for the next fixture.
    Runner_InstallScripts({});
    WorldTest::TearDown();
}

int RunTest::AddRoom(const std::string& name, bool persistent) {
    auto r = std::make_unique<CRoom>();
    r->persistent = persistent;
    // The count is read before Append, so it is the new room's index. Pushing it onto roomOrder
    // lets room_goto_next and room_next reach it; a test can reorder roomOrder afterwards.
    const int index = game.rooms.Count();
    game.rooms.Append(std::move(r), name);
    game.roomOrder.push_back(index);
    return index;
}

void RunTest::PlaceIn(int room, int object, int x, int y, int id, const std::string& code) {
    RoomResource(room).instances.push_back(RRoomInstance{x, y, object, id, code});
}

int RunTest::AddPath(const std::vector<RPathPoint>& points, int kind, bool closed, int precision) {
    auto p = std::make_unique<CPath>();
    p->points = points;
    p->kind = kind;
    p->closed = closed;
    p->precision = precision;
    const int index = game.paths.Count();
    // Paths get generated names from their index, such as "path0" for the first one.
    game.paths.Append(std::move(p), "path" + std::to_string(index));
    return index;
}

int RunTest::AddTimeLine(const std::string& name,
                         const std::vector<std::pair<int, std::string>>& moments) {
    auto t = std::make_unique<CTimeLine>();
    // Each moment becomes one code action, and moments stay in the order given rather than sorted
    // by step; the time line test relies on this with steps 4 then 3.
    for (const auto& [step, code] : moments) {
        RMoment m;
        m.step = step;
        m.event.actions.push_back(CreateCodeAction(code));
        t->moments.push_back(std::move(m));
    }
    const int index = game.timelines.Count();
    game.timelines.Append(std::move(t), name);
    return index;
}

int RunTest::AddTrigger(const std::string& name, const std::string& condition, int moment,
                        const std::string& constant) {
    auto t = std::make_unique<CTrigger>();
    t->name = name;
    t->condition = condition;
    t->moment = moment;
    t->constantName = constant;
    game.triggers.push_back(std::move(t));
    // The answer is the trigger's slot in game.triggers. It is also the index used with
    // kEvTrigger, and a slot may later be reset to null by a test.
    return int(game.triggers.size()) - 1;
}

void RunTest::AddTraceScript() {
    auto s = std::make_unique<CScript>();
    // The script is named "t", so game code calls t("...") to append; the library code empties
    // global.trace whenever the game starts.
    s->text = "global.trace += argument0";
    game.scripts.Append(std::move(s), "t");
    game.libraryCode.push_back("global.trace = \"\"");
}

void RunTest::AppendTrace(const std::string& text) {
    RValue v;
    GetGlobal(IdOfName("trace"), 0, v);
    // A trace that is unset or not a string counts as empty, so the first append starts a fresh
    // string rather than adding to a number.
    SetGlobal(IdOfName("trace"), 0, RValue(std::string(v.IsString() ? v.Str() : "") + text));
}

bool RunTest::Prepare() {
    NewWorld();
    Run_InstallNames();
    RPrepareHooks hooks;
    hooks.progress = [this](int percent, const std::string& text) {
        // Each step is recorded as the percent, a space and the step text.
        progress.push_back(std::to_string(percent) + " " + text);
    };
    hooks.showMessage = [this](const std::string& m) { messages.push_back(m); };
    hooks.graphics = graphicsStep;
    hooks.files.tempFolder = tempFolder;
    return Runner_Prepare(game, hooks);
}

void RunTest::RunGame(int64_t iterations) {
    RunOptions().clock = &clock;
    RunOptions().steps = iterations;
    // A fixed seed makes random functions give the same results on every run.
    RunOptions().seed = 1;
    RunHooks().roomRegion = [](bool) { Room_SetRegion(); };
    RunHooks().drawRoom = [this] { Room_Draw(device, painter); };
    // The virtual clock counts microseconds and the world wants milliseconds, so 1299987 us reads
    // as 1299.
    World().milliseconds = [this] { return clock.Now() / 1000; };
    Run_Start();
}

} // namespace quarrow::test
