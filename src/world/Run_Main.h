// The main loop: game start and end, entering and leaving rooms, one step in its exact order,
// frame pacing to the room speed, the pending room change, the special keys, view following
// and the room functions of the scripts.
#pragma once

#include "script/Function_Table.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace quarrow {

class CInstance;

// What the loop asks of the subsystems around it (display, window, input, forms, saved games,
// particles, collisions). An unset hook does nothing (or answers the default noted).
struct RRunHooks {
    // Room drawing: view updates, the depth sort and the draw events.
    std::function<void()> drawRoom;
    // Presents the drawn frame and opens the next scene.
    std::function<void()> presentFrame;
    // Pending window messages; input arrives here.
    std::function<void()> processMessages;
    std::function<void()> clearInput;
    // Clears the pressed and released flags of keys and buttons and the wheel flags.
    std::function<void()> clearPressed;
    // Unset: the window is active, no form is showing.
    std::function<bool()> windowActive;
    std::function<bool()> formShowing;
    // Events of the input devices and of collisions, in their places in the step.
    std::function<void()> keyboardEvents;
    std::function<void()> joystickEvents;
    std::function<void()> mouseEvents;
    std::function<void()> collisionEvents;
    std::function<void()> particleStep;
    std::function<void()> removeEffects;
    // Room start: sizes the drawing region (and, first, shows the window).
    std::function<void(bool first)> roomRegion;
    // Transitions: prepared from the current screen at room end, performed at room start.
    std::function<void()> prepareTransition;
    std::function<void(int32_t kind)> performTransition;
    std::function<void(bool show)> setCursor;
    std::function<void()> debugUpdate;
    // The special keys' work.
    std::function<void()> showGameInfo;
    std::function<void()> toggleFullScreen;
    std::function<void(const std::string& file)> saveGame;
    std::function<void(const std::string& file)> loadGame;
    std::function<void(const std::string& file)> saveScreenshot;
    // Whether a file exists (screen shot names); unset: asks the file system.
    std::function<bool(const std::string& file)> fileExists;
};
RRunHooks& RunHooks();

// The clock that paces frames, in microseconds.
class IRunClock {
  public:
    virtual ~IRunClock() = default;
    virtual int64_t Now() = 0;
    // Waits `us` microseconds (nothing for 0 or less); window messages go on meanwhile.
    virtual void Wait(int64_t us) = 0;
};
// Time that passes only by waiting: a headless run never sleeps and its steps last exactly
// one frame each.
class CVirtualClock final : public IRunClock {
  public:
    int64_t Now() override { return now_; }
    void Wait(int64_t us) override {
        if (us > 0) now_ += us;
    }

  private:
    int64_t now_ = 0;
};
// The process's monotonic clock; waits sleep all but the last millisecond and spin the rest.
class CRealClock final : public IRunClock {
  public:
    CRealClock();
    int64_t Now() override;
    void Wait(int64_t us) override;

  private:
    int64_t base_;
};

struct RRunOptions {
    // End the game, as game_end would, after this many iterations of the loop since the
    // start (restarts do not reset the count).
    std::optional<int64_t> steps;
    // Seed of the random generator at every game start, in place of the clock.
    std::optional<uint32_t> seed;
    // Unset: a real clock.
    IRunClock* clock = nullptr;
};
RRunOptions& RunOptions();

// Makes the game's resource names and trigger constants known to the compiler.
void Run_InstallNames();

// The loop's state.
bool Run_Running();
int64_t Run_Iterations();

void Run_GameStart();
void Run_GameEnd();
void Run_RoomStart(int32_t room, bool first);
void Run_RoomEnd(bool last);
void Run_GotoRoom(int32_t room);
// Performs the pending room change as the loop does after a step.
void Run_HandlePendingChange();
void Run_Step();
void Run_Loop();
// Game start (unless running), the loop, and game end once the loop stopped the game.
void Run_Start();
void Run_Stop();
void Run_Pause();
void Run_SingleStep();
// Back to idle: no game running, no carried instances, iteration count 0.
void Run_Reset();

// The time lines of the active instances advance one step.
void Run_TimeLines();
// View following in the current room.
void Views_Update();
// Remembers the file and records the pending load (-300), which the loop performs after the
// step; nothing after a fatal error.
void Run_RequestLoad(const std::string& file);
// The name the F5 and F6 keys save to and load from.
std::string Run_SaveFileName();

// Every instance of the objects with event (type, number), object by object in increasing
// index and each object's instances in list order; the count of each object's list is taken
// before its instances are visited and destroyed ones are skipped. The object list is looked
// up again for every object, since events may rebuild it.
template <class F> void Run_ForEachWithEvent(int32_t type, int32_t number, F visit) {
    for (size_t k = 0; k < ObjectLists_Get(type, number).size(); ++k) {
        const int32_t object = ObjectLists_Get(type, number)[k];
        const CRunRoom* room = World().room;
        const int n = room ? room->InstanceCount(object) : 0;
        for (int i = 0; i < n; ++i) {
            room = World().room;
            CInstance* inst = room ? room->InstanceAt(object, i) : nullptr;
            if (inst && !inst->destroyed) visit(inst);
        }
    }
}

// The handlers of the room functions.
std::span<const RFunctionImpl> RoomFunctions();

} // namespace quarrow
