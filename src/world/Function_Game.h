// The world's script functions: creating, copying, changing, destroying, finding, counting,
// deactivating and activating instances, performing events from code, motion and paths, room
// changes and the game's end and restart.
#pragma once

#include "script/Function_Table.h"

#include <cstdint>
#include <span>
#include <string>

namespace quarrow {

class CInstance;

// The handlers of this unit: instances and events; motion and paths; rooms and the game.
std::span<const RFunctionImpl> GameFunctions();
std::span<const RFunctionImpl> MotionFunctions();
std::span<const RFunctionImpl> RoomFunctions();

// The number of instances, not destroyed, that obj names: self or other (1 or 0), all, an
// object with its descendants, or an id.
int32_t Instance_Number(CInstance* self, CInstance* other, int32_t obj);

} // namespace quarrow
