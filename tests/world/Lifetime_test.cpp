// The world's lifetime: each game run has its own world, a restart starts the game afresh in
// it, and whatever escapes an iteration of the loop ends the game as a fatal error does.
#include "Run_Fixture.h"

#include "runner/Runner_Game.h"
#include "script/Function_Misc.h"
#include "script/Variable_Main.h"

#include <stdexcept>

using namespace quarrow;
using namespace quarrow::test;

namespace {

class Lifetime : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        DebugMessageHook() = [this](const std::string& m) { said.push_back(m); };
    }
    void TearDown() override {
        DebugMessageHook() = nullptr;
        RunTest::TearDown();
    }

    // A probe placed in the first room says what it finds there (a global, the score, the
    // lives, persistent extras, the room) and then leaves its own traces: the global, a
    // score, a life count and a persistent extra; its step goes to the second room, where
    // the extra restarts the game.
    void BuildProbeGame() {
        // Reading a global that was never set gives 0 then.
        game.settings.UninitializedAsZero = true;
        SetTreatUninitializedAsZero(true);
        const int extra = AddObject("extra");
        game.objects.Get(extra)->persistent = true;
        const int probe = AddObject("probe");
        AddCode(probe, kEvCreate, 0,
                "show_debug_message(\"start global=\" + string(global.mark) + "
                "\" score=\" + string(score) + \" lives=\" + string(lives) + \" extras=\" + "
                "string(instance_number(extra)) + \" room=\" + string(room));"
                "global.mark = 1; score = 50; lives = 2;"
                "show_debug_message(\"made \" + string(instance_create(0, 0, extra)))");
        AddCode(probe, kEvStep, kStepNormal, "room_goto_next()");
        AddCode(extra, kEvStep, kStepNormal, "if (room == 1) game_restart()");
        AddRoom("room1");
        PlaceIn(0, probe, 0, 0, 100001);
    }

    std::vector<std::string> said;
};

TEST_F(Lifetime, ARestartCarriesNothingButTheInstanceIdCounter) {
    BuildProbeGame();
    ASSERT_TRUE(Prepare());
    // Step 1 goes to room1 with the extra (which takes an id on arrival), step 2 restarts,
    // steps 3 and 4 do the same again, step 5 ends the game.
    RunGame(5);
    const std::vector<std::string> expected = {
        "start global=0 score=0 lives=-1 extras=0 room=0", "made 100501",
        "start global=0 score=0 lives=-1 extras=0 room=0", "made 100503",
        "start global=0 score=0 lives=-1 extras=0 room=0", "made 100505",
    };
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Lifetime, TwoGamesInOneProcessShareNothing) {
    BuildProbeGame();
    RGameRun run;
    run.headless = true;
    run.seed = 1;
    run.steps = 1;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        said.clear();
        ASSERT_EQ(Runner_RunGame(game, run), 0);
        // The second run starts as the first did: even the instance id counter is the game's.
        const std::vector<std::string> expected = {
            "start global=0 score=0 lives=-1 extras=0 room=0", "made 100501"};
        EXPECT_EQ(said, expected);
        // The run's world is gone; the one current before it is current again.
        EXPECT_EQ(&World(), world.get());
        EXPECT_EQ(World().room, nullptr);
        EXPECT_EQ(World().score, 0);
    }
}

TEST_F(Lifetime, AnExceptionInAnIterationIsAFatalError) {
    struct Case {
        const char* name;
        std::function<void()> thrower;
        const char* message;
    };
    const Case cases[] = {
        {"standard", [] { throw std::runtime_error("device lost"); }, "device lost"},
        {"other", [] { throw 42; }, "unknown exception"},
    };
    AddTraceScript();
    const int o = AddObject("o");
    AddCode(o, kEvStep, kStepNormal, "t(\"step;\")");
    AddCode(o, kEvOther, kOtherGameEnd, "t(\"gameend;\")");
    PlaceIn(0, o, 0, 0, 100001);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        ResetErrorState();
        ASSERT_TRUE(Prepare());
        World().hooks.processMessages = [&c] {
            if (Run_Iterations() == 2) c.thrower();
        };
        RunGame(10);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].substr(0, 11), "FATAL ERROR");
        EXPECT_EQ(errors[0].substr(errors[0].rfind('|') + 1),
                  std::string("Unexpected error: ") + c.message);
        EXPECT_TRUE(Aborting());
        EXPECT_EQ(Run_Iterations(), 2);
        // The game ends as after any fatal error: its end events run.
        EXPECT_EQ(Trace(), "step;step;gameend;");
    }
}

} // namespace
