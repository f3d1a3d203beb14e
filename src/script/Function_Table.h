// The table of every built-in function (name, argument count, family) and how a state's
// registry is filled from it: in table order, with the handlers the implementing units offer.
#pragma once

#include "script/Code_Function.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarrow {

class CScriptState;

struct RFunctionInfo {
    const char* name;
    int32_t argc; // -1: any number from 0 to 16
    const char* family;
};

// Every built-in function, sorted by name (byte order); the registry index of a function is
// its place here when nothing was registered before.
std::span<const RFunctionInfo> BuiltInFunctionTable();

// A handler offered by the unit that implements the function.
struct RFunctionImpl {
    const char* name;
    FunctionHandler handler;
};

// The handlers of one implementing unit, all of the family the table names for them: a
// handler sits in the unit of its function's family.
struct RFunctionUnit {
    const char* family;
    std::span<const RFunctionImpl> handlers;
};

// The handler tables of the implementing units, in the order they are offered.
using RFunctionFamilies = std::vector<RFunctionUnit>;

// The language's own tables (math, misc); a full list of the runner starts with them.
RFunctionFamilies LanguageFunctions();

// Fills the empty registry of `state` with the whole table, in table order: each family's
// handlers are offered in turn, and functions nobody implements are registered as not
// implemented. A family that names a function missing from the table, or one already
// implemented, or one of another family, is refused whole: std::invalid_argument, with the
// reason as its message.
void FillFunctionRegistry(CScriptState& state, std::span<const RFunctionUnit> families);

} // namespace quarrow
