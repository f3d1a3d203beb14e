// Every fixture game of the loader's tests, with all resource kinds, holes and unusual values,
// runs through the whole start-up: preparation, game start, a few steps and game end, without
// a message.
#include "fixtures/Fixture_Game.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_Game.h"
#include "script/Script_State.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quarrow;

namespace {

TEST(FixtureGames, RunToTheirEnd) {
    int index = 0;
    for (CGameData& game : fixtures::AllFixtureGames()) {
        SCOPED_TRACE(index++);
        std::vector<std::string> shown;
        RGameRun run;
        run.headless = true;
        run.steps = 5;
        run.seed = 3;
        run.showMessage = [&](const std::string& m) { shown.push_back(m); };
        int status;
        {
            CScriptState script(Runner_FunctionFamilies()); // the game's own
            status = Runner_RunGame(game, run);
        }
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(shown.empty()) << shown.front();
        EXPECT_FALSE(Run_Running());
    }
}

} // namespace
