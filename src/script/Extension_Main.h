// Extension packages at run time: their constants and functions made ready in the preparation
// phase, their initialisation and finalisation functions, and calls of their functions (the
// function ids from kFirstExtensionFunction on).
#pragma once

#include "data/Extension_Class.h"
#include "script/Code_Main.h"
#include "script/Variable_Class.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarrow {

class CInstance;

// Function ids of packages from 0 below this; larger ones are left undefined.
constexpr int32_t kMaxExtensionFunctions = 100000;

// One function, at the place of its id.
struct RExtensionSlot {
    bool used = false;
    std::string name;
    int32_t argCount = 0;        // -1: any number
    bool script = false;         // script code, otherwise a function of a library
    int32_t external = -1;       // the library function's id; -1 when it could not be defined
    std::unique_ptr<CCode> code; // null for a script function without code
};

struct RExtensionFileRun {
    std::string package;
    std::string init;
    std::string final;
    std::vector<std::pair<std::string, int32_t>> functions; // name and id, in file order
};

struct RExtensionTable {
    std::vector<RExtensionSlot> slots;
    std::vector<RExtensionFileRun> files; // in package and file order
};

// A script file cut into functions: each line beginning with "#define" starts one named by
// the rest of the line; its code is the lines up to the next such line, joined with CR LF.
// Lines before the first are ignored; lines end at CR and line feeds are dropped.
std::vector<std::pair<std::string, std::string>> SplitExtensionScript(std::string_view text);

// Defines the packages' constants (for `temporary`) and functions: a library file's functions
// through the library in its package folder below `tempFolder` (a host path; none in secure
// mode), a script file's compiled. Installs the extension seam of the function registry. False when
// a constant is refused (its message in `message`) or a function does not compile (shown as a fatal
// error, `message` empty).
bool Extensions_Prepare(const std::vector<CExtensionPackage>& packages,
                        const std::string& tempFolder, CInstance* temporary, std::string& message);
// Run the initialisation (finalisation) functions of every file in order, for `temporary`;
// the first that is missing or fails is shown and stops the rest. False then, or in secure
// mode when there is one to run.
bool Extensions_Initialize(CInstance* temporary);
bool Extensions_Finalize(CInstance* temporary);

// The first function of that exact name in package and file order, or -1.
int32_t Extension_Find(std::string_view name);
// The declared argument count, kNoSuchFunction when no function has the index.
int32_t Extension_ArgCount(int32_t index);
std::string Extension_Name(int32_t index);
// Calls a function with `argc` arguments; false, with the recorded error, when it failed or
// the index names no function.
bool Extension_Call(int32_t index, CInstance* self, CInstance* other, const RValue* args, int argc,
                    RValue& result);

} // namespace quarrow
