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
// Offers the world's handlers to the registry; call before RegisterBuiltInFunctions. Later
// calls do nothing. False, with the reason, when the table refuses them.
bool World_AddFunctions(std::string* error = nullptr);

} // namespace quarrow
