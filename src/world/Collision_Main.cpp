/*
 * Decides whether an instance touches a point, rectangle, ellipse, line or another instance. A
 * destroyed instance never touches anything, and the bounding box test always comes first. With
 * `precise`, the sprite mask is then tested through CMaskMapping. CMaskMapping takes the mask,
 * rounded position, origin, scale and angle and answers whether a room pixel falls on a set mask
 * bit. The precise tests walk only the pixels the box shares with the shape, so their cost grows
 * with that area.
 */
#include "world/Collision_Main.h"

#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "world/Instance_Class.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarrow {

namespace {

// An inclusive range of room pixels; empty when lo > hi.
struct RSpan {
    int64_t lo, hi;
    bool Empty() const { return lo > hi; }
};

RSpan Meet(RSpan a, RSpan b) {
    return {std::max(a.lo, b.lo), std::min(a.hi, b.hi)};
}

bool Live(const CInstance& inst) {
    return !inst.destroyed;
}

// The boxes' overlap rule for a span given by reals: the box's columns left..right reach
// [lo, hi] when right + 1 > lo and left <= hi.
bool BoxReaches(int32_t first, int32_t last, double lo, double hi) {
    // Box 10..12 spans the real columns [10, 13). It reaches a span starting at 12.9 but not one
    // starting at 13.
    return double(last) + 1 > lo && double(first) <= hi;
}

bool BoxMeetsRectangle(const CInstance& i, double x1, double y1, double x2, double y2) {
    return BoxReaches(i.bbox_left, i.bbox_right, std::min(x1, x2), std::max(x1, x2)) &&
           BoxReaches(i.bbox_top, i.bbox_bottom, std::min(y1, y2), std::max(y1, y2));
}

// The room pixels of the instance's box that also lie in the rounded rectangle.
void BoxAndRounded(const CInstance& i, double x1, double y1, double x2, double y2, RSpan& xs,
                   RSpan& ys) {
    // Example: x1 3.6 and x2 9.2 round to 4..9, which against box columns 5..20 leave pixels 5..9.
    const int64_t ax = RoundToInt64(x1), bx = RoundToInt64(x2);
    const int64_t ay = RoundToInt64(y1), by = RoundToInt64(y2);
    xs = Meet({i.bbox_left, i.bbox_right}, {std::min(ax, bx), std::max(ax, bx)});
    ys = Meet({i.bbox_top, i.bbox_bottom}, {std::min(ay, by), std::max(ay, by)});
}

// The first pixel of the spans that passes `inside` and is covered by the mask.
template <class F> bool AnyCovered(const CMaskMapping& map, RSpan xs, RSpan ys, F inside) {
    if (!map.Valid() || xs.Empty() || ys.Empty()) return false;
    for (int64_t px = xs.lo; px <= xs.hi; ++px)
        for (int64_t py = ys.lo; py <= ys.hi; ++py)
            if (inside(px, py) && map.Covers(px, py)) return true;
    return false;
}

bool PreciseRectangle(const CInstance& i, double x1, double y1, double x2, double y2) {
    RSpan xs, ys;
    BoxAndRounded(i, x1, y1, x2, y2, xs, ys);
    return AnyCovered(CMaskMapping(i), xs, ys, [](int64_t, int64_t) { return true; });
}

} // namespace

const TMask* Instance_Mask(const CInstance& inst, const CSprite** sprite) {
    const CSprite* s = inst.MaskSprite();
    // The sprite is reported even when the answer is null.
    if (sprite) *sprite = s;
    if (!s || s->ImageCount() == 0 || s->masks.empty()) return nullptr;
    size_t index = 0;
    // The image is floor(image_index) wrapped into 0..count-1. Index -1.5 with 4 images floors to
    // -2, fmod keeps -2, and adding 4 gives mask 2. An infinite or NaN index gives mask 0, and
    // without separate masks mask 0 serves every image.
    if (s->separateMasks) {
        const double n = s->ImageCount();
        double r = std::fmod(std::floor(inst.image_index), n);
        if (!std::isfinite(r)) r = 0;
        if (r < 0) r += n;
        index = size_t(r);
    }
    return index < s->masks.size() ? &s->masks[index] : nullptr;
}

CMaskMapping::CMaskMapping(const CInstance& inst) {
    const CSprite* s = nullptr;
    mask_ = Instance_Mask(inst, &s);
    if (!mask_) return;
    // Rounded to whole pixels, so a sub-pixel offset does not shift which mask pixels are tested.
    ix_ = double(RoundToInt64(inst.x));
    iy_ = double(RoundToInt64(inst.y));
    ox_ = s->xOrigin;
    oy_ = s->yOrigin;
    sx_ = inst.image_xscale;
    sy_ = inst.image_yscale;
    rotated_ = inst.image_angle != 0;
    if (rotated_) {
        const double a = -inst.image_angle * std::numbers::pi / 180.0;
        c_ = std::cos(a);
        s_ = std::sin(a);
    }
}

bool CMaskMapping::Covers(int64_t px, int64_t py) const {
    const double dx = double(px) - ix_, dy = double(py) - iy_;
    double mx, my;
    if (rotated_) {
        // Each room offset is rotated by the negated angle before the scale is undone.
        mx = std::floor((dx * c_ + dy * s_) / sx_ + ox_);
        my = std::floor((dy * c_ - dx * s_) / sy_ + oy_);
    } else {
        // Example: an instance at x 100 with origin 8 and scale 2 maps pixel 104 to 4 / 2 + 8 =
        // mask column 10. A negative scale mirrors about the origin.
        mx = std::floor(dx / sx_ + ox_);
        my = std::floor(dy / sy_ + oy_);
    }
    // Compared as reals first: a zero scale gives infinities or NaN, which cover nothing.
    if (!(mx >= 0 && mx < mask_->width && my >= 0 && my < mask_->height)) return false;
    return mask_->Bit(int32_t(mx), int32_t(my));
}

bool Instance_CollidePoint(const CInstance& inst, double px, double py, bool precise) {
    if (!Live(inst)) return false;
    // The real point must lie in [left, right + 1) by [top, bottom + 1). Only the mask test uses
    // the rounded point.
    if (!(inst.bbox_left <= px && px < double(inst.bbox_right) + 1 && inst.bbox_top <= py &&
          py < double(inst.bbox_bottom) + 1))
        return false;
    if (!precise) return true;
    const CMaskMapping map(inst);
    return map.Valid() && map.Covers(RoundToInt64(px), RoundToInt64(py));
}

bool Instance_CollideRectangle(const CInstance& inst, double x1, double y1, double x2, double y2,
                               bool precise) {
    if (!Live(inst) || !BoxMeetsRectangle(inst, x1, y1, x2, y2)) return false;
    return !precise || PreciseRectangle(inst, x1, y1, x2, y2);
}

bool Instance_CollideEllipse(const CInstance& inst, double x1, double y1, double x2, double y2,
                             bool precise) {
    if (!Live(inst) || !BoxMeetsRectangle(inst, x1, y1, x2, y2)) return false;
    // When the rounded corners share a column or row, the ellipse is tested as its rectangle.
    if (RoundToInt64(x1) == RoundToInt64(x2) || RoundToInt64(y1) == RoundToInt64(y2))
        return Instance_CollideRectangle(inst, x1, y1, x2, y2, precise);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    auto inside = [&](double px, double py) {
        const double u = (px - cx) / rx, v = (py - cy) / ry;
        return u * u + v * v <= 1;
    };
    const bool centreInColumns = inst.bbox_left <= cx && cx <= inst.bbox_right;
    const bool centreInRows = inst.bbox_top <= cy && cy <= inst.bbox_bottom;
    // With the centre outside both the box's columns and its rows, the box lies diagonally off the
    // centre, so the test is whether the ellipse holds one of the box's corners.
    if (!centreInColumns && !centreInRows &&
        !(inside(inst.bbox_left, inst.bbox_top) || inside(inst.bbox_right, inst.bbox_top) ||
          inside(inst.bbox_left, inst.bbox_bottom) || inside(inst.bbox_right, inst.bbox_bottom)))
        return false;
    if (!precise) return true;
    RSpan xs, ys;
    BoxAndRounded(inst, x1, y1, x2, y2, xs, ys);
    // Pixels are tested by their integer coordinates against the unrounded centre and radii.
    return AnyCovered(CMaskMapping(inst), xs, ys,
                      [&](int64_t px, int64_t py) { return inside(double(px), double(py)); });
}

bool Instance_CollideLine(const CInstance& inst, double x1, double y1, double x2, double y2,
                          bool precise) {
    if (!Live(inst) || !BoxMeetsRectangle(inst, x1, y1, x2, y2)) return false;
    // The line clipped to the box's columns must pass through its rows.
    double ya = y1, yb = y2;
    // A vertical line keeps its whole y range. Any other line takes its y values at the box's real
    // columns [left, right + 1), clamped to the line's own x extent.
    if (x1 != x2) {
        const double left = inst.bbox_left, right = double(inst.bbox_right) + 1;
        const double xa = std::max(std::min(x1, x2), left);
        const double xb = std::min(std::max(x1, x2), right);
        const double slope = (y2 - y1) / (x2 - x1);
        ya = y1 + (xa - x1) * slope;
        yb = y1 + (xb - x1) * slope;
    }
    if (!BoxReaches(inst.bbox_top, inst.bbox_bottom, std::min(ya, yb), std::max(ya, yb)))
        return false;
    if (!precise) return true;
    const int64_t ax = RoundToInt64(x1), ay = RoundToInt64(y1);
    const int64_t bx = RoundToInt64(x2), by = RoundToInt64(y2);
    // A rounded line along one row or column is tested as the rectangle of its pixels.
    if (ax == bx || ay == by) return PreciseRectangle(inst, x1, y1, x2, y2);
    const CMaskMapping map(inst);
    if (!map.Valid()) return false;
    const RSpan boxX{inst.bbox_left, inst.bbox_right}, boxY{inst.bbox_top, inst.bbox_bottom};
    const double dx = double(bx - ax), dy = double(by - ay);
    // One pixel per column (or per row for steep lines), on the nearest pixel of the line.
    if (std::fabs(dx) >= std::fabs(dy)) {
        const RSpan xs = Meet(boxX, {std::min(ax, bx), std::max(ax, bx)});
        for (int64_t px = xs.lo; px <= xs.hi; ++px) {
            const int64_t py = RoundToInt64(double(ay) + double(px - ax) * dy / dx);
            if (py >= boxY.lo && py <= boxY.hi && map.Covers(px, py)) return true;
        }
    } else {
        const RSpan ys = Meet(boxY, {std::min(ay, by), std::max(ay, by)});
        for (int64_t py = ys.lo; py <= ys.hi; ++py) {
            const int64_t px = RoundToInt64(double(ax) + double(py - ay) * dx / dy);
            if (px >= boxX.lo && px <= boxX.hi && map.Covers(px, py)) return true;
        }
    }
    return false;
}

bool Instance_CollideInstance(const CInstance& a, const CInstance& b, bool precise) {
    if (&a == &b || !Live(a) || !Live(b)) return false;
    // Real extents end at right + 1; widening to 64 bits keeps a side at INT32_MAX from
    // overflowing.
    if (!(int64_t(a.bbox_right) + 1 > b.bbox_left && int64_t(b.bbox_right) + 1 > a.bbox_left &&
          int64_t(a.bbox_bottom) + 1 > b.bbox_top && int64_t(b.bbox_bottom) + 1 > a.bbox_top))
        return false;
    if (!precise) return true;
    const CMaskMapping ma(a), mb(b);
    // An instance without a mask never collides precisely, even when the boxes overlap.
    if (!ma.Valid() || !mb.Valid()) return false;
    const RSpan xs = Meet({a.bbox_left, a.bbox_right}, {b.bbox_left, b.bbox_right});
    const RSpan ys = Meet({a.bbox_top, a.bbox_bottom}, {b.bbox_top, b.bbox_bottom});
    // Seeks a pixel, among those the boxes share, that both masks cover.
    return AnyCovered(ma, xs, ys, [&](int64_t px, int64_t py) { return mb.Covers(px, py); });
}

} // namespace quarrow
