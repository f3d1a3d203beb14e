// Functions of native libraries called from the game: the table of defined functions, where a
// library is looked for, the calls with their argument and result types, and the built-in
// functions over them.
#pragma once

#include "script/Function_Table.h"
#include "script/Variable_Class.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

namespace platform {
class CSharedLibrary;
}

constexpr int kMaxExternalArguments = 16;
// Strings can be passed only to functions of at most this many arguments.
constexpr int kMaxExternalStringArguments = 4;

enum ExternalType : int32_t { kExternalReal = 0, kExternalString = 1 };

struct RExternalFunction {
    std::string dll; // as the game named it
    std::string name;
    // Null once the library was freed.
    std::shared_ptr<platform::CSharedLibrary> library;
    void* proc = nullptr;
    // 0 cdecl, 1 stdcall: both are the platform's own convention here.
    int32_t convention = 0;
    int32_t argCount = 0;
    std::array<int32_t, kMaxExternalArguments> argTypes{};
    int32_t resultType = kExternalReal;
};

// The functions defined so far; an id is an index. Secure mode refuses the built-in functions
// (the runner sets it from the run's secure mode).
struct RExternalTable {
    std::vector<RExternalFunction> functions;
    bool secure = false;
};

// Defines a function of the library `dll` (a game path). A name ending in ".dll" is tried as the
// same name ending in ".so" first; a name without a folder is looked for in the current folder
// (the game's) and then in the system's library path. Answers the id, or -1 when the library
// or its entry point is missing (nothing is added then).
int32_t External_Define(std::string_view dll, std::string_view name, int32_t convention,
                        int32_t resultType, std::span<const int32_t> argTypes);
// Calls function `id` with `argc` arguments. False, with the real 0 as result and nothing
// called, when the id names no function, the count differs from the defined one or the
// library was freed.
bool External_Call(int32_t id, const RValue* args, int argc, RValue& result);
// Frees the library once; every function defined from it (names compared without regard to
// ASCII case) can no longer be called.
void External_Free(std::string_view dll);

// The handlers of this unit.
std::span<const RFunctionImpl> DllFunctions();

} // namespace quarrow
