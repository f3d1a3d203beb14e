// The world's script functions: creating, copying, changing, destroying, finding, counting,
// deactivating and activating instances, and performing events from code.
#pragma once

#include "script/Function_Table.h"

#include <span>
#include <string>

namespace quarrow {

// The handlers of this unit.
std::span<const RFunctionImpl> GameFunctions();

} // namespace quarrow
