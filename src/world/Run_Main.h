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

RRunHooks& RunHooks();
RRunOptions& RunOptions();
// The clock that paces the loop: the options' clock, else the real one.
IRunClock& Run_Clock();

// Makes the game's resource names and trigger constants known to the compiler.
void Run_InstallNames();

// The loop's state (not running, no iterations, when there is no world).
bool Run_Running();
int64_t Run_Iterations();
// The iteration (counted from 1) whose step reads the input that arrives now: the next one,
// or once the current iteration's step has begun, the one after it.
int64_t Run_InputStep();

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

// Draws the room and presents the frame now, as the step's end does.
void Run_Redraw();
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

} // namespace quarrow
