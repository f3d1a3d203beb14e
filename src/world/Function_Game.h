// The world's script functions: creating, copying, changing, destroying, finding, counting,
// deactivating and activating instances, and performing events from code.
#pragma once

#include "script/Function_Table.h"

#include <span>
#include <string>

namespace quarrow {

// The handlers of this unit.
std::span<const RFunctionImpl> GameFunctions();
// Offers the world's handlers to the registry; call before RegisterBuiltInFunctions. Later
// calls do nothing. False, with the reason, when the table refuses them.
bool World_AddFunctions(std::string* error = nullptr);

} // namespace quarrow
