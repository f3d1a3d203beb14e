// The registry of built-in functions, function ids, the argument slots and the seam to
// extension functions.
#pragma once

#include "script/Variable_Class.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quarrow {

class CInstance;
class CScriptState;

constexpr int kMaxArguments = 16;
constexpr int32_t kFirstScriptFunction = 100000;
constexpr int32_t kFirstExtensionFunction = 500000;
// DeclaredArgCount of an id outside the registry.
constexpr int32_t kNoSuchFunction = -100;

// Every built-in function: the caller has set `result` to the real 0 and the first `argc` of
// the 16 arguments. A handler never stops the calling code: it reports its own errors.
using FunctionHandler = void (*)(CInstance* self, CInstance* other, int argc, RValue& result,
                                 RValue* args);

struct RFunction {
    std::string name;
    FunctionHandler handler = nullptr;
    int32_t argc = 0; // -1: any number from 0 to 16
    bool implemented = true;
};

// Appends to the registry of the current state (or of `state`); the id is the position.
int32_t RegisterFunction(std::string_view name, FunctionHandler handler, int32_t argc,
                         bool implemented = true);
int32_t RegisterFunction(CScriptState& state, std::string_view name, FunctionHandler handler,
                         int32_t argc, bool implemented = true);
int FunctionCount();
const RFunction* Function(int32_t id);

// Scripts first, then extension functions, then built-in functions; -1 when none matches.
int32_t FindFunction(std::string_view name);
// The registry index of the first built-in function with this name, or -1.
int32_t FindBuiltInFunction(std::string_view name);
int32_t DeclaredArgCount(int32_t id);

// Extension functions are provided by the extension packages.
struct RExtensionHooks {
    std::function<int(std::string_view name)> find; // index or -1
    std::function<int(int index)> argCount;
    std::function<bool(int index, CInstance* self, CInstance* other, int argc, RValue* args,
                       RValue& result)>
        call;
};
RExtensionHooks& ExtensionHooks();

// The 16 argument slots (`argument0` .. `argument15`) and the relative flag of the running
// action.
RValue* BaseArgumentSlots();
RValue* ArgumentSlots();
// Makes `slots` (16 values) the argument slots and answers the previous ones: a script call
// runs on its own array and the caller's slots come back untouched.
RValue* SwapArgumentSlots(RValue* slots);
bool& ArgumentRelative();

} // namespace quarrow
