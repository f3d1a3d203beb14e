// Date and time functions on date values: reals whose whole part counts days since 30 December
// 1899 and whose fraction is the time of day.
#pragma once

#include "script/Function_Table.h"

#include <span>

namespace quarrow {

// The handlers of this unit.
std::span<const RFunctionImpl> DateFunctions();

} // namespace quarrow
