// The world's script functions: creating, copying, changing, destroying, finding, counting,
// deactivating and activating instances, performing events from code, motion and paths, room
// changes and the game's end and restart.
#pragma once

#include "script/Function_Table.h"

#include <span>
#include <string>

namespace quarrow {

// The handlers of this unit: instances and events; motion and paths; rooms and the game.
std::span<const RFunctionImpl> GameFunctions();
std::span<const RFunctionImpl> MotionFunctions();
std::span<const RFunctionImpl> RoomFunctions();

} // namespace quarrow
