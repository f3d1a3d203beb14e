// The game's display at run time: the device made at start (offscreen when headless, else in
// the game window), the loop's drawing hooks, and the frames saved by --capture.
#pragma once

#include "data/Game_Data.h"
#include "platform/Platform_Window.h"
#include "world/Run_Main.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quarrow {

struct RDisplayRun {
    bool headless = false;
    // Frames to save: the one presented after step N (or the next presented) as a PNG file.
    std::vector<std::pair<int64_t, std::string>> captures;
    // The window caption until the game sets its own.
    std::string title;
    std::function<void(const std::string&)> showMessage;
};

// The start-up display configuration: the device and its states, the interpolation setting
// and the textures of the game's pictures. False after the failure was shown.
bool Runner_DisplayStart(const CGameData& game, const RDisplayRun& run);
// Room drawing, the present with the captures, the region at room start.
void Runner_DisplayHooks(RRunHooks& hooks);
// The captures that failed or whose step never came, one sentence each.
std::vector<std::string> Runner_DisplayCaptureFailures();
// Releases the textures and the device.
void Runner_DisplayEnd();
// The window of the run (null before the start and after the end), and the events its pumps
// hand on: the display's own are set, the input's are the input session's to set.
platform::Window* Runner_DisplayWindow();
platform::RWindowEvents& Runner_DisplayEvents();

} // namespace quarrow
