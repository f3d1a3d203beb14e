// Motion of instances on their own: friction and gravity, and following a path.
#pragma once

#include "world/Path_Class.h"

#include <cstdint>

namespace quarrow {

class CInstance;

// The computed curve of path `index`, made on first use and kept until the path changes;
// null when the path does not exist. Code that edits a path's control points, kind, closed
// flag or precision calls Path_Changed for it.
const CPathCurve* Path_Curve(int32_t index);
void Path_Changed(int32_t index);

// Friction, then gravity.
void Instance_ApplyFriction(CInstance& inst);
// Starts following `path` (-1 ends following); a path that does not exist or has no length,
// or a negative scale, leaves `path_index` at -1.
void Instance_StartPath(CInstance& inst, int32_t path, double speed, int32_t endAction,
                        bool relative, double scale, double orientation);
// One step along the path; true when its end was reached in this step.
bool Instance_PathStep(CInstance& inst);

} // namespace quarrow
