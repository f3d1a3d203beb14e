/*
 * Moves an instance towards a goal point without a grid, either straight or by searching for a
 * nearby free heading, and makes both available to scripts. Single steps (MP_LinearStep,
 * MP_PotentialStep) change the instance's position and direction in place. The path searches
 * repeat those steps on the real instance and record each position as a point of a straight open
 * path. A CKeepPlace guard then puts the instance back when the search returns. Free places are
 * checked through MP_Free, and the potential search reads its turn limits from the world's shared
 * RPotentialSettings, which mp_potential_settings writes.
 */
#include "world/Motion_Potential.h"

#include "data/Path_Class.h"
#include "data/Support_Real.h"
#include "script/Code_Main.h"
#include "script/Function_Args.h"
#include "world/Instance_Class.h"
#include "world/Motion_Grid.h"
#include "world/Motion_Move.h"
#include "world/Path_Main.h"
#include "world/Run_Global.h"

#include <cmath>

namespace quarrow {

bool MP_Free(CInstance& inst, int32_t obj, bool checkall, double x, double y) {
    // kInstAll selects the general place test, where checkall picks solid or all instances; any
    // other value is passed on as the object to avoid, and free then means no meeting with it.
    if (obj == kInstAll) return Place_Test(inst, checkall, x, y);
    return !Place_Meeting(inst, x, y, obj);
}

double MP_PointDirection(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    // Vertical moves get an exact 90 or 270, and coinciding points get 0.
    if (dx == 0) return dy > 0 ? 270 : dy < 0 ? 90 : 0;
    // Directions grow counterclockwise with negative y as up, so the atan2 angle is negated into
    // [0, 360): (1, -1) gives -45 and returns 45, (1, 1) gives 45 and returns 315, and (-1, 0)
    // gives 180 and stays 180.
    const double a = std::atan2(dy, dx) * 180 / M_PI;
    return a > 0 ? 360 - a : -a;
}

namespace {

// Into [0, 360), as adding or subtracting whole turns would.
double Turn(double a) {
    if (a >= 0 && a < 360) return a;
    // Example: -30 gives -30 - 360 * floor(-0.083) = -30 + 360 = 330.
    const double r = a - 360 * std::floor(a / 360);
    // A tiny negative angle can round to exactly 360 here, so it is folded back to 0 to keep the
    // range half-open.
    return r >= 360 ? 0 : r;
}

bool At(const CInstance& inst, double x, double y) {
    // Exact comparison: a position that differs by any rounding counts as elsewhere.
    return inst.x == x && inst.y == y;
}

} // namespace

double MP_AngleDifference(double a, double b) {
    // Both angles are first brought into [0, 360), so the gap is below 360; above 180 the other
    // way round is shorter. Example: 350 and 10 give 340, then 20.
    double d = std::fabs(Turn(b) - Turn(a));
    if (d > 180) d = 360 - d;
    return d;
}

bool MP_LinearStep(CInstance& inst, int32_t obj, bool checkall, double gx, double gy, double step) {
    if (At(inst, gx, gy)) return true;
    // Example: from (0, 0) towards (6, 8) with step 5, d is 10 and the target is (3, 4); with a
    // step of 10 or more the target is the goal itself.
    const double d = std::hypot(gx - inst.x, gy - inst.y);
    const bool reached = d <= step;
    double tx = gx, ty = gy;
    if (!reached) {
        tx = inst.x + (gx - inst.x) * step / d;
        ty = inst.y + (gy - inst.y) * step / d;
    }
    // When the target is not free, the instance neither moves nor turns, yet a goal within reach
    // still returns true, so callers compare positions to see whether it moved.
    if (MP_Free(inst, obj, checkall, tx, ty)) {
        inst.SetDirection(MP_PointDirection(inst.x, inst.y, tx, ty));
        inst.SetPosition(tx, ty);
    }
    return reached;
}

namespace {

// A step of `step` in direction `dir` when the turn is small enough and the way is free
// `ahead` steps on.
bool TryDirection(CInstance& inst, int32_t obj, bool checkall, double step, double dir) {
    const RPotentialSettings& s = World().potential;
    if (MP_AngleDifference(inst.direction, dir) > s.maxrot) return false;
    // The y component is subtracted because negative y is up, as in MP_PointDirection.
    const double c = std::cos(dir * M_PI / 180), n = std::sin(dir * M_PI / 180);
    // The point `ahead` steps on is tested before the step itself, so headings that run into a
    // nearby obstacle are dropped early; only these two points are tested, not the way between
    // them.
    if (!MP_Free(inst, obj, checkall, inst.x + c * step * s.ahead, inst.y - n * step * s.ahead))
        return false;
    const double x = inst.x + c * step, y = inst.y - n * step;
    if (!MP_Free(inst, obj, checkall, x, y)) return false;
    // The direction passed can lie outside [0, 360), since g - offset can be negative.
    inst.SetDirection(dir);
    inst.SetPosition(x, y);
    return true;
}

} // namespace

bool MP_PotentialStep(CInstance& inst, int32_t obj, bool checkall, double gx, double gy,
                      double step) {
    if (At(inst, gx, gy)) return true;
    const double d = std::hypot(gx - inst.x, gy - inst.y);
    // Within one step, the instance jumps onto the goal if its place is free; either way the goal
    // counts as reached.
    if (d <= step) {
        if (MP_Free(inst, obj, checkall, gx, gy)) {
            inst.SetDirection(MP_PointDirection(inst.x, inst.y, gx, gy));
            inst.SetPosition(gx, gy);
        }
        return true;
    }
    const RPotentialSettings& s = World().potential;
    const double g = MP_PointDirection(inst.x, inst.y, gx, gy);
    // The settings keep rotstep at 1 or more, so this ends.
    for (double offset = 0; offset < 180; offset += s.rotstep) {
        // Offsets grow from 0 by rotstep, trying the lower side and then the higher side of the
        // goal direction; at offset 0 both tries are the goal direction itself. The first heading
        // within the turn limit that is free is taken, and false is returned because the goal is
        // still more than a step away.
        if (TryDirection(inst, obj, checkall, step, g - offset)) return false;
        if (TryDirection(inst, obj, checkall, step, g + offset)) return false;
    }
    // With no heading found, onspot turns by maxrot without moving, so the next call's turn window
    // reaches new directions; without onspot the instance stays exactly as it was.
    if (s.onspot) inst.SetDirection(inst.direction + s.maxrot);
    return false;
}

namespace {

void StartPath(CPath& path, const CInstance& inst) {
    // Resets the target to a straight open path whose first point is the instance's start at speed
    // 100; the searches then append one point per step.
    path.points.clear();
    Path_SetKind(path, 0);
    path.closed = false;
    path.points.push_back(RPathPoint{inst.x, inst.y, 100});
}

// Keeps the instance's position and motion across a search: the steps turn it, which also
// changes its motion components.
class CKeepPlace {
  public:
    explicit CKeepPlace(CInstance& inst)
        : inst_(inst), x_(inst.x), y_(inst.y), direction_(inst.direction), speed_(inst.speed),
          hspeed_(inst.hspeed), vspeed_(inst.vspeed) {}
    // Runs on every return from a search; the motion fields are assigned directly rather than
    // through a setter, so direction, speed and both components get back exactly their saved
    // values.
    ~CKeepPlace() {
        inst_.SetPosition(x_, y_);
        inst_.direction = direction_;
        inst_.speed = speed_;
        inst_.hspeed = hspeed_;
        inst_.vspeed = vspeed_;
    }
    CKeepPlace(const CKeepPlace&) = delete;
    CKeepPlace& operator=(const CKeepPlace&) = delete;

  private:
    CInstance& inst_;
    double x_, y_, direction_, speed_, hspeed_, vspeed_;
};

} // namespace

bool MP_LinearPath(CInstance& inst, CPath& path, int32_t obj, bool checkall, double gx, double gy,
                   double step) {
    // Rejects zero, negative and NaN steps before the path is touched, so a refused search leaves
    // the path as it was.
    if (!(step > 0)) return false;
    CKeepPlace keep(inst);
    StartPath(path, inst);
    for (int64_t n = 0; n < kMaxPlanSteps; ++n) {
        const double x = inst.x, y = inst.y;
        if (MP_LinearStep(inst, obj, checkall, gx, gy, step)) {
            // The goal is added as the last point even when its place was taken and the step did
            // not move there, matching the step's own notion of reached.
            path.points.push_back(RPathPoint{gx, gy, 100});
            return true;
        }
        // No movement without reaching the goal means the straight way is blocked; the points
        // gathered so far stay in the path.
        if (At(inst, x, y)) return false;
        path.points.push_back(RPathPoint{inst.x, inst.y, 100});
    }
    return false;
}

bool MP_PotentialPath(CInstance& inst, CPath& path, int32_t obj, bool checkall, double gx,
                      double gy, double step, double factor) {
    // A factor below 1 is refused together with zero, negative and NaN steps, before the path is
    // touched.
    if (factor < 1 || !(step > 0)) return false;
    // Example: from (0, 0) to (30, 40) with factor 2, the budget is 2 * 50 = 100 of actual travel.
    const double maxLength = factor * std::hypot(gx - inst.x, gy - inst.y);
    CKeepPlace keep(inst);
    StartPath(path, inst);
    const RPotentialSettings& s = World().potential;
    // Standing still through a full turn (at once when it does not turn), it never will move.
    const int64_t stillLimit = s.onspot ? int64_t(std::ceil(360 / s.maxrot)) : 0;
    int64_t still = 0;
    double length = 0;
    for (int64_t n = 0; n < kMaxPlanSteps; ++n) {
        const double x = inst.x, y = inst.y;
        if (MP_PotentialStep(inst, obj, checkall, gx, gy, step)) {
            path.points.push_back(RPathPoint{gx, gy, 100});
            return true;
        }
        // Every unfinished step adds a point, even one that only turned on the spot, so repeated
        // positions can appear in the path.
        path.points.push_back(RPathPoint{inst.x, inst.y, 100});
        length += std::hypot(inst.x - x, inst.y - y);
        if (length > maxLength) return false;
        // Any movement resets the count, so only consecutive still steps add up.
        still = At(inst, x, y) ? still + 1 : 0;
        if (still > stillLimit) return false;
    }
    return false;
}

// ---- the script functions ----

namespace {

double Real(const RValue* a, int i) {
    return ArgReal(a, i);
}

template <bool kPotential, bool kObject>
void F_step(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    // With no calling instance, result is left unset.
    if (!self) return;
    // For the _object variants, argument 3 is the object to avoid; otherwise it is the checkall
    // flag and obj is kInstAll.
    const int32_t obj = kObject ? ArgInt(a, 3) : kInstAll;
    const bool checkall = !kObject && ArgFlag(a, 3);
    const bool reached =
        kPotential ? MP_PotentialStep(*self, obj, checkall, Real(a, 0), Real(a, 1), Real(a, 2))
                   : MP_LinearStep(*self, obj, checkall, Real(a, 0), Real(a, 1), Real(a, 2));
    result.SetReal(reached ? 1 : 0);
}

template <bool kObject>
void F_linear_path(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CPath* path = MP_TargetPath(index);
    // When the index names no usable path or there is no calling instance, nothing happens and
    // result stays as it was.
    if (!path || !self) return;
    const int32_t obj = kObject ? ArgInt(a, 4) : kInstAll;
    const bool checkall = !kObject && ArgFlag(a, 4);
    const bool found =
        MP_LinearPath(*self, *path, obj, checkall, Real(a, 1), Real(a, 2), Real(a, 3));
    // The path is reported changed whether or not the goal was found, since a failed search still
    // leaves its partial steps in it.
    Path_Changed(index);
    result.SetReal(found ? 1 : 0);
}

template <bool kObject>
void F_potential_path(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    const int32_t index = ArgInt(a, 0);
    CPath* path = MP_TargetPath(index);
    if (!path || !self) return;
    // Arguments 1 to 4 are goal x, goal y, step and length factor; argument 5 is the object or the
    // checkall flag, as in the linear function.
    const int32_t obj = kObject ? ArgInt(a, 5) : kInstAll;
    const bool checkall = !kObject && ArgFlag(a, 5);
    const bool found = MP_PotentialPath(*self, *path, obj, checkall, Real(a, 1), Real(a, 2),
                                        Real(a, 3), Real(a, 4));
    Path_Changed(index);
    result.SetReal(found ? 1 : 0);
}

void F_mp_potential_settings(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RPotentialSettings& s = World().potential;
    // Not a number counts as below 1 too.
    auto atLeast1 = [](double v) { return v >= 1 ? v : 1; };
    // Example: a maxrot of 0.5 is stored as 1. The floor keeps rotstep positive for the step
    // search and keeps maxrot positive for the division in the still-step limit.
    s.maxrot = atLeast1(Real(a, 0));
    s.rotstep = atLeast1(Real(a, 1));
    s.ahead = atLeast1(Real(a, 2));
    s.onspot = ArgFlag(a, 3);
}

// Maps each script name to a template instance whose arguments choose potential or linear, and
// object or all.
constexpr RFunctionImpl kFunctions[] = {
    {"mp_linear_path", F_linear_path<false>},
    {"mp_linear_path_object", F_linear_path<true>},
    {"mp_linear_step", F_step<false, false>},
    {"mp_linear_step_object", F_step<false, true>},
    {"mp_potential_path", F_potential_path<false>},
    {"mp_potential_path_object", F_potential_path<true>},
    {"mp_potential_settings", F_mp_potential_settings},
    {"mp_potential_step", F_step<true, false>},
    {"mp_potential_step_object", F_step<true, true>},
};

} // namespace

std::span<const RFunctionImpl> PlannerFunctions() {
    // The span views a static table, so it stays valid for the whole run.
    return kFunctions;
}

} // namespace quarrow
