// Actions and events: preparing an action (its code and arguments compiled), running an
// action list with applies-to, relative, questions, blocks, else, repeat and exit, and
// performing an event or a time line moment for an instance with the event variables set.
#pragma once

#include "script/Code_Main.h"
#include "script/Variable_Class.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CAction;
class CEvent;
class CInstance;

// Actions pass at most this many arguments; further ones of a record are ignored.
constexpr int kMaxActionArguments = 7;
// Deepest nesting of events (an event performed from inside another) and of blocks and
// questions inside one action list; beyond it the run stops with a reported error.
constexpr int kMaxEventDepth = 1000;
constexpr size_t kMaxEventStack = size_t{3} << 20;
constexpr int kMaxActionNesting = 512;

// A prepared action: everything running it needs, fixed at preparation.
struct RActionCode {
    int32_t kind = 0; // after preparation: 0 normal, 1 begin, 2 end, 3 else, 4 exit, 5 repeat
    bool mayBeRelative = false;
    bool isQuestion = false;
    bool hasTarget = false;
    bool relative = false;
    bool invert = false;
    int32_t executionType = 0;
    int32_t functionIndex = -1;
    int32_t appliesTo = -1;
    int32_t argumentCount = 0;                                     // 0..kMaxActionArguments
    std::unique_ptr<CCode> code;                                   // execution type 2
    std::array<RValue, kMaxActionArguments> values;                // constant arguments
    std::array<std::unique_ptr<CCode>, kMaxActionArguments> codes; // or their expressions
};

// Prepares an action once (later calls answer true): variable and code actions become code,
// code is compiled, arguments become constants or compiled expressions. A compile error is
// reported as a fatal error ("COMPILATION ERROR in code action", "COMPILATION ERROR in
// argument " + i) with the event variables as they are, and answers false.
bool Action_Prepare(CAction& action);
// What preparing compiles: the action's program (a code or variable action's, or the code it
// executes; empty when it has none) and whether an argument of `kind` is an expression.
std::string Action_ProgramText(const CAction& action);
bool Action_ArgumentIsCode(int32_t kind, std::string_view text);
// Prepares every action of an event with the event variables naming it (object or time line
// index, type or 100000 for a moment, number or step, action position), so that errors say
// where; stops at the first failure. The variables are restored afterwards.
bool Event_PrepareActions(CEvent& event, int32_t owner, int32_t type, int32_t number);
// Every action of every existing object, then of every time line; false at the first
// failure.
bool Objects_PrepareActions();
bool TimeLines_PrepareActions();
// A code action made from a string: kind 7, execution kind 2, no flags.
CAction CreateCodeAction(std::string_view code);

// The library initialization codes, once at game start: each non-empty one is compiled (a
// failure shows the fatal "COMPILATION ERROR in library initialization code" error and the
// rest are still taken) and run for a temporary instance with every field zero. False when
// one did not compile.
bool RunLibraryInitCode(const std::vector<std::string>& codes);

// Runs event (type, number) of self's object (found through its parents) for self and other;
// nothing when a room change is pending or self is null.
void Event_Perform(CInstance* self, CInstance* other, int32_t type, int32_t number);
// The same starting the search at `object`, whatever self's object is.
void Event_PerformObject(CInstance* self, CInstance* other, int32_t object, int32_t type,
                         int32_t number);
// The event for every active instance that is not destroyed, each as its own other; the
// count is taken first.
void Event_PerformAll(int32_t type, int32_t number);
// Moment `moment` (an index into the time line's moments) of a time line for an instance.
void Event_PerformMoment(CInstance* self, CInstance* other, int32_t timeLine, int32_t moment);

// `lives` and `health` with their events: when the old value was above 0 and the new one is
// 0 or less, "No More Lives" or "No More Health" runs for all instances.
void Event_SetLives(int32_t value);
void Event_SetHealth(double value);

// Nesting depth of events now running (0 outside any).
int Event_Depth();

} // namespace quarrow
