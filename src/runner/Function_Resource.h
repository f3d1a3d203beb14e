// The script functions that inspect resources: existence, names and the stored properties of
// sprites, backgrounds, sounds, fonts, paths, scripts, time lines, objects and rooms, and
// running a script by index.
#pragma once

#include "script/Function_Table.h"

#include <span>
#include <string>

namespace quarrow {

// The handlers of this unit.
std::span<const RFunctionImpl> ResourceFunctions();
// Offers them to the registry; call before RegisterBuiltInFunctions. Later calls do nothing.
bool Resource_AddFunctions(std::string* error = nullptr);

} // namespace quarrow
