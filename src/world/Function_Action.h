// The functions behind the library actions that act on the world: motion, paths and motion
// planning, instances, sprites, rooms and the game, timing, questions and code, score, lives,
// health and caption, the cursor. Drawing actions are graphics' own.
#pragma once

#include "script/Function_Table.h"

#include <span>

namespace quarrow {

std::span<const RFunctionImpl> ActionFunctions();

} // namespace quarrow
