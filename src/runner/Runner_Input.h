// The input of a game run: the input script that feeds it (--input), the record it writes
// (--record), the joysticks, and the window's input events wired to the world's input state.
// Script events are posted to the window, so they reach the game the way the desktop's do.
#pragma once

#include "platform/Platform_Window.h"

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

namespace platform {
class Joysticks;
}
struct RRunHooks;

struct RInputScriptLine {
    int64_t step = 1; // the iteration whose step reads it, from 1
    int32_t line = 0; // in the file, from 1
    platform::RInputEvent event;
};

// Parses an input script; lines come out ordered by step, in file order within a step. False
// with `error` set to "FILE:LINE: message" at the first line that does not parse.
bool InputScript_Parse(std::string_view text, const std::string& file,
                       std::vector<RInputScriptLine>& out, std::string& error);
// Reads and parses the file; a file that cannot be read gives "FILE: cannot read the file".
bool InputScript_Load(const std::string& file, std::vector<RInputScriptLine>& out,
                      std::string& error);
// One line of the script (without its line end).
std::string InputScript_Format(int64_t step, const platform::RInputEvent& e);

struct RInputRun {
    bool headless = false;
    // Set when the run is fed by a script (possibly empty).
    bool scripted = false;
    std::vector<RInputScriptLine> script;
    std::string recordFile; // empty: no record
};

class CInputSession {
  public:
    explicit CInputSession(RInputRun run);
    ~CInputSession();
    CInputSession(const CInputSession&) = delete;
    CInputSession& operator=(const CInputSession&) = delete;

    // Opens the record and the joysticks; false with `error` set when the record cannot be
    // written.
    bool Open(std::string& error);
    // Wires the window's input events to the current world's input state (and the record),
    // posts the script's events before each pump, and gives the world its devices.
    void Install(platform::Window& window, platform::RWindowEvents& events, RRunHooks& hooks);
    // Takes the devices back from the current world.
    void Uninstall();

  private:
    void PostDue(int64_t upTo);
    bool WaitNext();
    void Record(const platform::RInputEvent& e);

    RInputRun run_;
    size_t next_ = 0; // the first script line not posted yet
    platform::Window* window_ = nullptr;
    std::unique_ptr<platform::Joysticks> joysticks_;
    std::ofstream record_;
};

} // namespace quarrow
