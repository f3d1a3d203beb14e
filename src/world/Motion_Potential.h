// Finding a way to a goal without a grid: stepping straight at it (linear), or stepping while
// turning away from obstacles (potential). A step moves the instance; a path search writes
// the steps into a path and leaves the instance where it was.
#pragma once

#include "script/Function_Table.h"

#include <cstdint>
#include <span>

namespace quarrow {

class CInstance;
class CPath;

// The potential planner's settings, one set for the whole game (held by the world).
struct RPotentialSettings {
    double maxrot = 30;  // largest turn in one step, degrees
    double rotstep = 10; // angle increment of the search for a free direction
    double ahead = 3;    // steps ahead a direction must be free
    bool onspot = true;  // turn on the spot when no direction works
};

// Whether the instance placed at (x, y) is free: with `obj` all, of solid instances
// (`checkall` false) or of any instance; otherwise of the instances named by obj.
bool MP_Free(CInstance& inst, int32_t obj, bool checkall, double x, double y);
// Direction from the first point to the second, in [0, 360).
double MP_PointDirection(double x1, double y1, double x2, double y2);
// The smaller angle between two directions, 0 to 180.
double MP_AngleDifference(double a, double b);

// One step of at most `step` towards the goal; true when the goal was within reach (also when
// its place was not free and the instance stayed).
bool MP_LinearStep(CInstance& inst, int32_t obj, bool checkall, double gx, double gy, double step);
bool MP_PotentialStep(CInstance& inst, int32_t obj, bool checkall, double gx, double gy,
                      double step);
// The steps into `path` (straight, open) from the instance's position; true when the goal was
// reached, which is then the last point. The instance keeps its position and direction.
bool MP_LinearPath(CInstance& inst, CPath& path, int32_t obj, bool checkall, double gx, double gy,
                   double step);
// Fails once the path grows longer than `factor` times the straight distance, and also after
// a full turn on the spot without moving or kMaxPlanSteps steps.
bool MP_PotentialPath(CInstance& inst, CPath& path, int32_t obj, bool checkall, double gx,
                      double gy, double step, double factor);

// The most steps one path search takes before it gives up.
constexpr int64_t kMaxPlanSteps = 1000000;

// The linear and potential functions of the scripts.
std::span<const RFunctionImpl> PlannerFunctions();

} // namespace quarrow
