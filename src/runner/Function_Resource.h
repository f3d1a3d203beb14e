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

} // namespace quarrow
