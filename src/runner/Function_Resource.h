// The script functions of resources: existence, names and the stored properties of sprites,
// backgrounds, sounds, fonts, paths, scripts, time lines, objects and rooms, running a script
// by index, and making, changing and deleting resources while the game runs.
#pragma once

#include "script/Function_Table.h"

#include <span>
#include <string>

namespace quarrow {

// The handlers of this unit.
std::span<const RFunctionImpl> ResourceFunctions();
// Making, changing, saving and deleting sprites and backgrounds (Function_Resource_Image),
// and the actions that replace them from files (family Function_Action).
std::span<const RFunctionImpl> ImageResourceFunctions();
std::span<const RFunctionImpl> ImageResourceActionFunctions();

} // namespace quarrow
