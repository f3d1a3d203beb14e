// Running a loaded game: the world set up for it, the preparation phase, the main loop until
// the game ends, and the cleanup after it.
#pragma once

#include "data/Game_Data.h"
#include "forms/Forms_Answers.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarrow {

class CInputSession;

struct RGameRun {
    // No window: the clock is virtual and frames are drawn offscreen.
    bool headless = false;
    std::optional<int64_t> steps;
    std::optional<int64_t> seed;
    std::vector<std::pair<int64_t, std::string>> captures; // step, PNG file
    std::string title;                                     // the window's first caption
    // Messages that would be shown in a box: the preparation's failures and run-time errors.
    std::function<void(const std::string&)> showMessage;
    // Load_Progress of the loading form, and Load_Finish, which hides it.
    std::function<void(int percent, const std::string& text)> progress;
    std::function<void()> loadFinish;
    // The game file and the arguments after it, for the game's command line.
    std::vector<std::string> parameters;
    // Headless: the mix is written here as a WAV file.
    std::string audioOut;
    // The input script and record of the run; unset: the window's events only.
    CInputSession* input = nullptr;
    // The answers of the run's dialogs (--answers); inactive: the player or the defaults.
    CAnswers answers;
};

// Answers the exit status: 0 when the game ended, 1 when the preparation failed, 2 when a line
// of the answers file did not fit its dialog (said on standard error), 3 when the game stopped
// on a fatal error. Runs in the current script state, which the caller makes for
// this game (its loading included).
int Runner_RunGame(CGameData& game, const RGameRun& run);

} // namespace quarrow
