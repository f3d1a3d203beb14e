// The collision events of a step: every collision pair of objects, every instance of the
// first with every instance of the second, in list order, with the solid rule (both put back
// before the events, advanced again after them and put back once more when they still meet).
#pragma once

namespace quarrow {

void Run_CollisionEvents();

} // namespace quarrow
