/*
 * Collision searches, place tests, shared movement operations and distance queries over the
 * instances of the current room. Every search funnels through FindFirst: it looks up an id
 * directly, or asks the room's grid for candidates inside the whole-pixel region the shape can
 * reach and sorts them back into active-list order, or walks the list when the grid cannot help.
 * Place tests move the instance with PlacedAt, ask AnyCollides and move it back. The movement
 * operations are built from these place tests. Distance and nearness queries walk the named
 * instances through ForEachNamed. All of them read World().room, and do nothing or answer null or
 * 1000000 when there is none.
 */
#include "world/Motion_Move.h"

#include "data/Support_Real.h"
#include "script/Code_Main.h"
#include "script/Function_Math.h"
#include "world/Collision_Main.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace quarrow {

namespace {

// Directions are in degrees. The movement code negates the sine, so direction 90 steps toward
// smaller y.
constexpr double kDegToRad = std::numbers::pi / 180.0;
// Lists this short are walked: asking the grid would cost more.
constexpr int kWalkBelow = 8;
// The answer of the distance queries when no instance counts; the header documents it as 1000000.
constexpr double kFar = 1000000;

// The room pixels a search's shape can reach, for the grid: an instance passes a box test
// against reals lo..hi only when its box meets floor(lo)..floor(hi). Not usable for shapes
// with a coordinate that is not a number.
struct RRegion {
    // Stays false when any coordinate is NaN; the grid is then skipped and the list walked.
    bool usable = false;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// Rounds toward negative infinity, so -0.5 gives -1 and 3.7 gives 3, which keeps the region
// covering every pixel a real coordinate touches.
int64_t FloorPixel(double v) {
    return RoundToInt64(std::floor(v));
}

// The corners may come in any order. For example, (10.5, 4, 2.2, 8.9) gives left 2, right 10, top
// 4, bottom 8.
RRegion RegionOf(double x1, double y1, double x2, double y2) {
    RRegion r;
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return r;
    r.usable = true;
    r.left = FloorPixel(std::min(x1, x2));
    r.right = FloorPixel(std::max(x1, x2));
    r.top = FloorPixel(std::min(y1, y2));
    r.bottom = FloorPixel(std::max(y1, y2));
    return r;
}

// The box is already in whole pixels, so the region is always usable.
RRegion BoxOf(const CInstance& inst) {
    return {true, inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom};
}

// The list is walked when the world forces brute force or when fewer than 8 instances could be
// named.
bool UseGrid(int listSize) {
    return !World().options.bruteForceCollisions && listSize >= kWalkBelow;
}

// The grid's candidates for the region that `keep` accepts, in active-list order; false when
// the grid cannot help and the list is to be walked.
template <class Keep>
bool GridCandidates(const CRunRoom& room, const RRegion& region, std::vector<CInstance*>& out,
                    Keep keep) {
    // A false answer from the grid's query also sends the caller back to the list walk.
    if (!region.usable ||
        !room.Grid().Query(region.left, region.top, region.right, region.bottom, out))
        return false;
    std::erase_if(out, [&](CInstance* i) { return !keep(i); });
    // Sorting by list order makes the first hit the same one a list walk would find, whichever
    // route was taken.
    std::sort(out.begin(), out.end(), [](const CInstance* a, const CInstance* b) {
        return a->roomLink.order < b->roomLink.order;
    });
    return true;
}

// Whether an active instance is in the family list of `obj`.
bool InFamily(const CInstance* i, int32_t obj) {
    // Only instances with a non-negative exactIndex count, and then only those of the object
    // itself or of one of its descendants.
    return i->roomLink.exactIndex >= 0 &&
           (i->object_index == obj || Object_IsAncestor(i->object_index, obj));
}

// The first instance named by obj, in list order, that lives, is not `skip` and passes
// `test`; only those whose boxes meet `region` can pass.
template <class Test>
CInstance* FindFirst(int32_t obj, const CInstance* skip, const RRegion& region, Test test) {
    CRunRoom* room = World().room;
    if (!room) return nullptr;
    auto passes = [&](CInstance* i) { return i && !i->destroyed && i != skip && test(*i); };
    // An id is looked up on its own. The region is ignored and `passes` still applies.
    if (obj >= kFirstInstanceId) {
        CInstance* inst = room->FindInstance(obj);
        return passes(inst) ? inst : nullptr;
    }
    const bool all = obj == kInstAll;
    // A negative obj other than kInstAll names nothing.
    if (!all && obj < 0) return nullptr;
    const int n = all ? room->ActiveCount() : room->FamilyCount(obj);
    std::vector<CInstance*> candidates;
    // The keep filter already rejects destroyed instances, `skip` and non-family instances, so
    // only `test` remains for the candidates.
    if (UseGrid(n) && GridCandidates(*room, region, candidates, [&](CInstance* i) {
            return !i->destroyed && i != skip && (all || InFamily(i, obj));
        })) {
        for (CInstance* inst : candidates)
            if (test(*inst)) return inst;
        return nullptr;
    }
    for (int i = 0; i < n; ++i) {
        CInstance* inst = all ? room->ActiveAt(i) : room->FamilyAt(obj, i);
        if (passes(inst)) return inst;
    }
    return nullptr;
}

// Whether an active instance (solid ones only unless `all`) collides precisely with `inst`.
bool AnyCollides(const CInstance& inst, bool all) {
    const CRunRoom* room = World().room;
    if (!room) return false;
    // Only the solid ones count unless `all` is set, and the collision is always tested precisely.
    auto hits = [&](const CInstance* other) {
        return (all || other->solid) && Instance_CollideInstance(inst, *other, true);
    };
    const int n = room->ActiveCount();
    std::vector<CInstance*> candidates;
    // The region is the instance's box at its present position, which inside a place test is the
    // trial position.
    if (UseGrid(n) && GridCandidates(*room, BoxOf(inst), candidates, [&](CInstance* i) {
            return !i->destroyed && (all || i->solid);
        })) {
        return std::any_of(candidates.begin(), candidates.end(), hits);
    }
    for (int i = 0; i < n; ++i)
        if (hits(room->ActiveAt(i))) return true;
    return false;
}

// Runs `test` with the instance placed at (x, y), then puts it back.
template <class Test> auto PlacedAt(CInstance& inst, double x, double y, Test test) {
    // The old position is restored after `test`, whatever it answered, so the caller sees no net
    // move.
    const double ox = inst.x, oy = inst.y;
    inst.SetPosition(x, y);
    auto result = test();
    inst.SetPosition(ox, oy);
    return result;
}

int64_t StepCount(double maxdist) {
    // For example, maxdist 0, a negative value or NaN (the comparison fails) gives 1000 steps.
    return maxdist > 0 ? RoundToInt64(maxdist) : 1000;
}

// Instances named by obj (all, an object's family, an id), walked in list order.
template <class F> void ForEachNamed(int32_t obj, F visit) {
    const CRunRoom* room = World().room;
    if (!room) return;
    if (obj >= kFirstInstanceId) {
        if (CInstance* inst = room->FindInstance(obj); inst && !inst->destroyed) visit(inst);
        return;
    }
    const bool all = obj == kInstAll;
    if (!all && obj < 0) return;
    const int n = all ? room->ActiveCount() : room->FamilyCount(obj);
    for (int i = 0; i < n; ++i) {
        CInstance* inst = all ? room->ActiveAt(i) : room->FamilyAt(obj, i);
        if (inst && !inst->destroyed) visit(inst);
    }
}

} // namespace

// ---- searches ----

CInstance* Collision_Point(double x, double y, int32_t obj, bool precise, const CInstance* notMe) {
    // A point search reaches a single pixel, e.g. (3.7, -0.5) gives pixel (3, -1).
    return FindFirst(obj, notMe, RegionOf(x, y, x, y),
                     [&](const CInstance& i) { return Instance_CollidePoint(i, x, y, precise); });
}

CInstance* Collision_Rectangle(double x1, double y1, double x2, double y2, int32_t obj,
                               bool precise, const CInstance* notMe) {
    return FindFirst(obj, notMe, RegionOf(x1, y1, x2, y2), [&](const CInstance& i) {
        return Instance_CollideRectangle(i, x1, y1, x2, y2, precise);
    });
}

CInstance* Collision_Circle(double x, double y, double r, int32_t obj, bool precise,
                            const CInstance* notMe) {
    // The square from (x-r, y-r) to (x+r, y+r) is handed to the ellipse test.
    return Collision_Ellipse(x - r, y - r, x + r, y + r, obj, precise, notMe);
}

CInstance* Collision_Ellipse(double x1, double y1, double x2, double y2, int32_t obj, bool precise,
                             const CInstance* notMe) {
    return FindFirst(obj, notMe, RegionOf(x1, y1, x2, y2), [&](const CInstance& i) {
        return Instance_CollideEllipse(i, x1, y1, x2, y2, precise);
    });
}

CInstance* Collision_Line(double x1, double y1, double x2, double y2, int32_t obj, bool precise,
                          const CInstance* notMe) {
    return FindFirst(obj, notMe, RegionOf(x1, y1, x2, y2), [&](const CInstance& i) {
        return Instance_CollideLine(i, x1, y1, x2, y2, precise);
    });
}

CInstance* Instance_Position(double x, double y, int32_t obj) {
    return Collision_Point(x, y, obj, true, nullptr);
}

// ---- place tests ----

bool Place_Free(CInstance& inst, double x, double y) {
    return Place_Test(inst, false, x, y);
}

bool Place_Empty(CInstance& inst, double x, double y) {
    return Place_Test(inst, true, x, y);
}

bool Place_Test(CInstance& inst, bool all, double x, double y) {
    return PlacedAt(inst, x, y, [&] { return !AnyCollides(inst, all); });
}

CInstance* Place_Instance(CInstance& inst, double x, double y, int32_t obj) {
    return PlacedAt(inst, x, y, [&] {
        // The instance itself is skipped, and candidates come from its box at the trial place.
        return FindFirst(obj, &inst, BoxOf(inst), [&](const CInstance& other) {
            return Instance_CollideInstance(inst, other, true);
        });
    });
}

bool Place_Meeting(CInstance& inst, double x, double y, int32_t obj) {
    return Place_Instance(inst, x, y, obj) != nullptr;
}

// ---- movement ----

void Move_Contact(CInstance& inst, bool all, double dir, double maxdist) {
    // A unit step, e.g. dir 0 gives (1, 0) and dir 90 gives about (0, -1). Each step is tested
    // before it is taken, so the instance stops just short of contact.
    const int64_t n = StepCount(maxdist);
    const double dx = std::cos(dir * kDegToRad), dy = -std::sin(dir * kDegToRad);
    if (!Place_Test(inst, all, inst.x, inst.y)) return;
    for (int64_t k = 0; k < n; ++k) {
        if (!Place_Test(inst, all, inst.x + dx, inst.y + dy)) return;
        inst.SetPosition(inst.x + dx, inst.y + dy);
    }
}

void Move_Outside(CInstance& inst, bool all, double dir, double maxdist) {
    const int64_t n = StepCount(maxdist);
    const double dx = std::cos(dir * kDegToRad), dy = -std::sin(dir * kDegToRad);
    // Here the step is taken first and tested after, so after n steps the instance may still be
    // colliding.
    if (Place_Test(inst, all, inst.x, inst.y)) return;
    for (int64_t k = 0; k < n; ++k) {
        inst.SetPosition(inst.x + dx, inst.y + dy);
        if (Place_Test(inst, all, inst.x, inst.y)) return;
    }
}

void Move_Bounce(CInstance& inst, bool advanced, bool all) {
    bool collided = false;
    // A colliding instance goes back to its previous position before either bounce is worked out.
    if (!Place_Test(inst, all, inst.x, inst.y)) {
        inst.SetPosition(inst.xprevious, inst.yprevious);
        collided = true;
    }
    if (advanced) {
        // The direction is rounded to a multiple of 10, e.g. 47 gives 50. Then a1 sweeps downward
        // and a2 upward in 10-degree steps, up to 35 each, until a place one speed away is free.
        // For example, d0 0 with free directions first at -90 and 90 gives -90 + 90 + 180 - 0 =
        // 180, a reversal. With no blocked step and no earlier collision the direction is
        // unchanged.
        const double d0 = 10 * double(RoundToInt64(inst.direction / 10));
        double a1 = d0, a2 = d0;
        auto freeAt = [&](double a) {
            return Place_Test(inst, all, inst.x + std::cos(a * kDegToRad) * inst.speed,
                              inst.y - std::sin(a * kDegToRad) * inst.speed);
        };
        for (int k = 0; k < 35; ++k) {
            a1 -= 10;
            if (freeAt(a1)) break;
            collided = true;
        }
        for (int k = 0; k < 35; ++k) {
            a2 += 10;
            if (freeAt(a2)) break;
            collided = true;
        }
        if (collided) inst.SetDirection(a1 + a2 + 180 - d0);
        return;
    }
    const bool h = !Place_Test(inst, all, inst.x + inst.hspeed, inst.y);
    const bool v = !Place_Test(inst, all, inst.x, inst.y + inst.vspeed);
    const bool d = !Place_Test(inst, all, inst.x + inst.hspeed, inst.y + inst.vspeed);
    // Both axes blocked, or only the diagonal blocked (a corner), reverses both components. A
    // single blocked axis reverses just that one.
    if ((h && v) || (!h && !v && d)) {
        inst.SetHspeed(-inst.hspeed);
        inst.SetVspeed(-inst.vspeed);
    } else if (h) {
        inst.SetHspeed(-inst.hspeed);
    } else if (v) {
        inst.SetVspeed(-inst.vspeed);
    }
}

bool Place_Snapped(const CInstance& inst, double hsnap, double vsnap) {
    auto off = [](double v, double snap) {
        // A snap of 0 or less never counts as off. For example, x 31.9995 with snap 16 lies 0.0005
        // from 32 and counts as snapped.
        return snap > 0 && std::fabs(v - std::nearbyint(v / snap) * snap) >= 0.001;
    };
    return !off(inst.x, hsnap) && !off(inst.y, vsnap);
}

void Move_Snap(CInstance& inst, double hsnap, double vsnap) {
    double x = inst.x, y = inst.y;
    // Rounds to the nearest multiple. In the default rounding mode ties go to even, so with hsnap
    // 10, 23 gives 20 and 25 gives 20.
    if (hsnap > 0) x = std::nearbyint(x / hsnap) * hsnap;
    if (vsnap > 0) y = std::nearbyint(y / vsnap) * vsnap;
    inst.SetPosition(x, y);
}

void Move_TowardsPoint(CInstance& inst, double x, double y, double sp) {
    // The difference vector sets the direction; SetSpeed then applies speed sp.
    inst.SetHspeed(x - inst.x);
    inst.SetVspeed(y - inst.y);
    inst.SetSpeed(sp);
}

void Move_Random(CInstance& inst, double hsnap, double vsnap) {
    const CRunRoom* room = World().room;
    const double w = room ? room->width : 0, h = room ? room->height : 0;
    double xlo = 0, xhi = w, ylo = 0, yhi = h;
    if (inst.HasShape()) {
        // These bounds keep the box inside the room. For example, x 100, box 92..107 and width 640
        // give xlo 8 and xhi 533. An instance without a shape uses the whole room.
        xlo = double(RoundToInt64(inst.x - inst.bbox_left));
        xhi = double(RoundToInt64(w + inst.x - inst.bbox_right));
        ylo = double(RoundToInt64(inst.y - inst.bbox_top));
        yhi = double(RoundToInt64(h + inst.y - inst.bbox_bottom));
    }
    const int64_t hs = RoundToInt64(hsnap), vs = RoundToInt64(vsnap);
    // The snap here rounds down, unlike Move_Snap. When all 100 tries collide, the instance stays
    // where it was.
    for (int k = 0; k < 100; ++k) {
        double nx = xlo + std::floor(RandomReal() * (xhi - xlo));
        double ny = ylo + std::floor(RandomReal() * (yhi - ylo));
        if (hs > 0) nx = std::floor(nx / double(hs)) * double(hs);
        if (vs > 0) ny = std::floor(ny / double(vs)) * double(vs);
        if (Place_Test(inst, false, nx, ny)) {
            inst.SetPosition(nx, ny);
            return;
        }
    }
}

void Move_WrapMargin(CInstance& inst, bool hor, bool vert, double margin) {
    const CRunRoom* room = World().room;
    const double w = room ? room->width : 0, h = room ? room->height : 0;
    if (hor) {
        // For example, width 640, margin 16 and x -20 give 652, which is not beyond 656, so the
        // second test leaves it there.
        if (inst.x < -margin) inst.SetPosition(inst.x + w + 2 * margin, inst.y);
        if (inst.x > w + margin) inst.SetPosition(inst.x - w - 2 * margin, inst.y);
    }
    if (vert) {
        if (inst.y < -margin) inst.SetPosition(inst.x, inst.y + h + 2 * margin);
        if (inst.y > h + margin) inst.SetPosition(inst.x, inst.y - h - 2 * margin);
    }
}

// ---- distances ----

double Distance_BoxToPoint(const CInstance& inst, double x, double y) {
    // The gap to the nearer edge on each axis, 0 between the edges. For example, box 10..20 and x
    // 25 give dx 5.
    double dx = 0, dy = 0;
    if (inst.bbox_right < x) dx = x - inst.bbox_right;
    if (inst.bbox_left > x) dx = x - inst.bbox_left;
    if (inst.bbox_bottom < y) dy = y - inst.bbox_bottom;
    if (inst.bbox_top > y) dy = y - inst.bbox_top;
    return std::sqrt(dx * dx + dy * dy);
}

namespace {

// Null, the instance itself and destroyed instances give kFar, so they never win a minimum. The
// gaps are taken in int64 so the subtraction of two box edges cannot overflow.
double BoxDistance(const CInstance& self, const CInstance* a) {
    if (!a || a == &self || a->destroyed) return kFar;
    int64_t dx = 0, dy = 0;
    if (self.bbox_right < a->bbox_left)
        dx = int64_t(a->bbox_left) - self.bbox_right;
    else if (self.bbox_left > a->bbox_right)
        dx = int64_t(a->bbox_right) - self.bbox_left;
    if (self.bbox_bottom < a->bbox_top)
        dy = int64_t(a->bbox_top) - self.bbox_bottom;
    else if (self.bbox_top > a->bbox_bottom)
        dy = int64_t(a->bbox_bottom) - self.bbox_top;
    return std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
}

template <class Better> CInstance* ByPosition(double x, double y, int32_t obj, Better better) {
    CInstance* found = nullptr;
    // Ids and negative values other than kInstAll answer null.
    if (obj >= kFirstInstanceId || (obj != kInstAll && obj < 0)) return nullptr;
    double best = better.start;
    ForEachNamed(obj, [&](CInstance* inst) {
        // Squared distances are compared. RNearer starts at 1e10, so an instance 100000 pixels or
        // more away is never nearest. RFurther starts at -1, so any instance qualifies. The strict
        // comparisons keep the first in list order on ties.
        const double d = (inst->x - x) * (inst->x - x) + (inst->y - y) * (inst->y - y);
        if (better(d, best)) {
            best = d;
            found = inst;
        }
    });
    return found;
}

struct RNearer {
    double start = 10000000000.0;
    bool operator()(double d, double best) const { return d < best; }
};
struct RFurther {
    double start = -1;
    bool operator()(double d, double best) const { return d > best; }
};

} // namespace

double Distance_ToObject(const CInstance& inst, CInstance* other, int32_t obj) {
    if (obj == kInstOther) return BoxDistance(inst, other);
    // An id is searched in the active list by each instance's id field, not with FindInstance.
    if (obj >= kFirstInstanceId) {
        const CRunRoom* room = World().room;
        if (!room) return kFar;
        for (int i = 0; i < room->ActiveCount(); ++i)
            if (room->ActiveAt(i)->id == obj) return BoxDistance(inst, room->ActiveAt(i));
        return kFar;
    }
    double best = kFar;
    ForEachNamed(obj, [&](CInstance* a) { best = std::min(best, BoxDistance(inst, a)); });
    return best;
}

CInstance* Instance_Nearest(double x, double y, int32_t obj) {
    return ByPosition(x, y, obj, RNearer{});
}

CInstance* Instance_Furthest(double x, double y, int32_t obj) {
    return ByPosition(x, y, obj, RFurther{});
}

bool Region_Select(const CInstance& i, double left, double top, double width, double height,
                   bool inside) {
    // The edges are inclusive, so an instance touching the region counts as inside. It is selected
    // when `outside` differs from `inside`.
    const bool outside = i.HasShape()
                             ? i.bbox_right < left || i.bbox_left > left + width ||
                                   i.bbox_bottom < top || i.bbox_top > top + height
                             : i.x < left || i.x > left + width || i.y < top || i.y > top + height;
    return outside != inside;
}

} // namespace quarrow
