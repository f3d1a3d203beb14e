// The table of every built-in function (name, argument count, family) and how the registry
// is filled from it: in table order, with the handlers the implementing units offer.
#pragma once

#include "script/Code_Function.h"

#include <cstdint>
#include <span>
#include <string>

namespace quarrow {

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

// Units above the language (world, graphics, ...) offer their handlers here before the
// registry is filled; the language's own units are always included. A list that names a
// function missing from the table, or one already implemented, is refused whole: false, with
// the reason in `error`.
bool AddFunctionImplementations(std::span<const RFunctionImpl> impls, std::string* error = nullptr);

// Registers the whole table once, in table order; functions nobody implements are registered
// as not implemented. Later calls do nothing.
void RegisterBuiltInFunctions();

} // namespace quarrow
