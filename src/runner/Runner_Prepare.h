// The preparation phase between reading the game data and starting the game: included files
// exported, extension and game constants defined, triggers, scripts and the actions of time
// lines and objects compiled, each step announced to the loading form first.
#pragma once

#include "system/DataNew_Main.h"
#include "data/Game_Data.h"

#include <functional>
#include <string>

namespace quarrow {

struct RPrepareHooks {
    // Load_Progress: the step's percentage and text.
    std::function<void(int percent, const std::string& text)> progress;
    // A step's failure message (a message box).
    std::function<void(const std::string& message)> showMessage;
    RDataFileContext files;
    // Opens the sound device and prepares the preloaded sounds; never fails.
    std::function<void()> sounds;
    // The start-up display configuration; false ends the phase (it showed its own message).
    std::function<bool()> graphics;
};

// Runs the steps in order; false after the failing step's message. The game's scripts enter
// the script table first, so that every code compiled here calls them by name.
bool Runner_Prepare(CGameData& game, const RPrepareHooks& hooks);

} // namespace quarrow
