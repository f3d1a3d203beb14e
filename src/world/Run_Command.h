// The commands that scripts and actions use to create, copy, destroy and change instances,
// with the events they run and the messages of their failures.
#pragma once

#include <cstdint>

namespace quarrow {

class CInstance;

// A new instance of `object` at (x, y) in the current room, with its create event run (the
// instance as its own other). A missing object reports "Creating instance for non-existing
// object: " + number (non-fatal); null then, and also when no room is current.
CInstance* Command_Create(int32_t object, double x, double y);
// A copy of `source` with its own new id; its create event runs when `performEvent`. Answers
// the new instance (null when no room is current).
CInstance* Command_Copy(CInstance* source, bool performEvent);
// The destroy event (the instance as its own other), then the destroyed flag.
void Command_Destroy(CInstance* inst);
// Changes `inst` into `object`: with `performEvent` the old instance's destroy event runs, a
// new instance takes over every field (its id included) with sprite, mask, depth and flags
// from the new object, the old one is marked destroyed and, with `performEvent`, the new one
// gets its create event. A missing object reports "Asking to change into non-existing
// object: " + number and changes nothing. Answers the new instance or null.
CInstance* Command_Change(CInstance* inst, int32_t object, bool performEvent);
// "Setting instance to non-existing sprite: " + number when the sprite does not exist.
void Command_SetSprite(CInstance* inst, int32_t sprite);
// Destroys (changes into `object`) every active instance, the count taken first, whose
// precise point test at (x, y) succeeds when it is reached. The object is checked once first,
// with the message of Command_Change.
void Command_PositionDestroy(double x, double y);
void Command_PositionChange(double x, double y, int32_t object, bool performEvent);

} // namespace quarrow
