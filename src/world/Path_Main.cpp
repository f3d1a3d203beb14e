/*
 * Moves instances by friction and gravity and along paths. Path_Curve keeps one computed curve per
 * path index in the world's cache and rebuilds it when the game, the path object, or its kind,
 * closed flag, precision or point count differs from what the entry recorded, or after
 * Path_Changed clears the entry's flag. Instance_StartPath stores speed, scale, orientation, end
 * action and an origin on the instance. Each Instance_PathStep then advances path_position by the
 * curve's local speed, applies the end action, and places the instance at the curve point, rotated
 * and scaled about that origin.
 */
#include "world/Path_Main.h"

#include "data/Game_Data.h"
#include "data/Support_Real.h"
#include "world/Instance_Class.h"
#include "world/Run_Global.h"

#include <cmath>
#include <vector>

namespace quarrow {

namespace {

const CPath* GamePath(int32_t index) {
    return GamePaths().Get(index);
}

// Rotation of an offset by the path's orientation.
void Rotate(double angle, double dx, double dy, double& rx, double& ry) {
    // The angle is in degrees. With angle 90, c is 0 and s is 1, so the offset (1, 0) becomes (0,
    // -1): y turns opposite to the textbook rotation.
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    rx = c * dx + s * dy;
    ry = c * dy - s * dx;
}

// Where the instance stands at fraction t of its path.
void FollowedPosition(const CInstance& inst, const CPathCurve& curve, double t, double& x,
                      double& y) {
    const RPathPoint p = curve.Position(t);
    // Offsets are taken from the curve's first point, so t = 0 always maps to the stored origin
    // whatever the path's absolute coordinates.
    const RPathPoint start = curve.Position(0);
    double rx, ry;
    Rotate(inst.path_orientation, p.x - start.x, p.y - start.y, rx, ry);
    // Scaling comes after rotation. With scale 2 and a rotated offset of (3, 4), the instance
    // stands at origin + (6, 8).
    x = inst.pathOriginX + rx * inst.path_scale;
    y = inst.pathOriginY + ry * inst.path_scale;
}

} // namespace

const CPathCurve* Path_Curve(int32_t index) {
    const CPath* path = GamePath(index);
    if (!path) return nullptr;
    std::vector<RCurveCacheEntry>& curves = World().curves;
    // Grows the cache so that any existing path index has a slot; indices without a path returned
    // null above and never grow it.
    if (size_t(index) >= curves.size()) curves.resize(size_t(index) + 1);
    RCurveCacheEntry& e = curves[size_t(index)];
    // Comparing the source pointer catches a path replaced at the same index. A control point
    // moved without changing the count passes every check, so only Path_Changed forces a rebuild
    // then.
    if (!e.valid || e.game != World().game || e.source != path || e.kind != path->kind ||
        e.closed != path->closed || e.precision != path->precision ||
        e.count != path->points.size()) {
        e.curve.Recompute(*path);
        e.game = World().game;
        e.source = path;
        e.kind = path->kind;
        e.closed = path->closed;
        e.precision = path->precision;
        e.count = path->points.size();
        e.valid = true;
    }
    return &e.curve;
}

void Path_Changed(int32_t index) {
    std::vector<RCurveCacheEntry>& curves = World().curves;
    // A negative or never-cached index is ignored; the next Path_Curve call rebuilds a cleared
    // entry.
    if (index >= 0 && size_t(index) < curves.size()) curves[size_t(index)].valid = false;
}

void Instance_ApplyFriction(CInstance& inst) {
    if (inst.friction != 0) {
        // Friction moves speed toward zero. With speed 3 and friction 5, n is -2; that crosses
        // zero, so speed becomes 0. With speed 0, nothing is set at all.
        const double n = inst.speed > 0 ? inst.speed - inst.friction : inst.speed + inst.friction;
        if ((inst.speed > 0 && n < 0) || (inst.speed < 0 && n > 0))
            inst.SetSpeed(0);
        else if (inst.speed != 0)
            inst.SetSpeed(n);
    }
    // Gravity comes after friction, so the pull added this step is not reduced by this step's
    // friction.
    if (inst.gravity != 0) inst.AddMotion(inst.gravity_direction, inst.gravity);
}

void Instance_StartPath(CInstance& inst, int32_t path, double speed, int32_t endAction,
                        bool relative, double scale, double orientation) {
    // Stored before any check, so a negative path ends following, and every rejection below
    // overwrites it with -1.
    inst.path_index = path;
    if (path < 0) return;
    const CPathCurve* curve = Path_Curve(path);
    // The negated comparison also rejects a length that is not a number.
    if (!curve || !(curve->Length() > 0)) {
        inst.path_index = -1;
        return;
    }
    inst.path_speed = speed;
    // A negative speed starts at the end (1) and runs backward.
    inst.path_position = speed >= 0 ? 0 : 1;
    inst.path_positionprevious = inst.path_position;
    inst.path_scale = scale;
    if (scale < 0) {
        inst.path_index = -1;
        return;
    }
    inst.path_orientation = orientation;
    inst.path_endaction = endAction;
    // Without relative, the instance jumps to the curve's starting point in room coordinates; with
    // relative it stays put and the path is drawn from there.
    if (!relative) {
        const RPathPoint p = curve->Position(speed >= 0 ? 0 : 1);
        inst.SetPosition(p.x, p.y);
    }
    inst.pathOriginX = inst.x;
    inst.pathOriginY = inst.y;
}

bool Instance_PathStep(CInstance& inst) {
    const CPathCurve* curve = Path_Curve(inst.path_index);
    if (!curve || !(curve->Length() > 0) || inst.path_speed == 0) return false;
    const double s = curve->Position(inst.path_position).speed;
    // Example: path_speed 4, local speed 100, scale 1, length 200 gives 4 * 100 / 100 / 200 = 0.02
    // per step, so 50 steps from 0 to 1.
    inst.path_position += inst.path_speed * s / (100 * inst.path_scale) / curve->Length();
    bool reached = false;
    // Landing exactly on 0 or 1 also counts as reaching the end.
    if (inst.path_position >= 1 || inst.path_position <= 0) {
        reached = true;
        switch (inst.path_endaction) {
        case 1:
            // Wrap: 1.02 becomes 0.02 and -0.02 becomes 0.98.
            inst.path_position += inst.path_position < 0 ? 1 : -1;
            break;
        case 2: {
            const RPathPoint first = curve->Position(0);
            const RPathPoint last = curve->Position(1);
            double rx, ry;
            // Continue: the origin moves by the rotated, scaled start-to-end vector, so the next
            // lap begins where this one ended; 1.02 becomes 0.02.
            Rotate(inst.path_orientation, last.x - first.x, last.y - first.y, rx, ry);
            const double sign = inst.path_position < 0 ? -1 : 1;
            inst.pathOriginX += sign * rx * inst.path_scale;
            inst.pathOriginY += sign * ry * inst.path_scale;
            inst.path_position -= sign;
            break;
        }
        case 3:
            if (inst.path_position < 0) {
                // Reverse: -0.02 becomes 0.02 with speed made positive, and 1.02 becomes 0.98 with
                // speed made negative.
                inst.path_position = -inst.path_position;
                inst.path_speed = std::fabs(inst.path_speed);
            } else {
                inst.path_position = 2 - inst.path_position;
                inst.path_speed = -std::fabs(inst.path_speed);
            }
            break;
        default:
            // Any other action holds at 1 and stops following; the placement below still runs this
            // step with the curve fetched above.
            inst.path_position = 1;
            inst.path_index = -1;
            break;
        }
    }
    double nx, ny;
    FollowedPosition(inst, *curve, inst.path_position, nx, ny);
    // The step's displacement is set as hspeed and vspeed before the position itself changes.
    inst.SetHspeed(nx - inst.x);
    inst.SetVspeed(ny - inst.y);
    inst.SetSpeed(0);
    inst.SetPosition(nx, ny);
    return reached;
}

} // namespace quarrow
