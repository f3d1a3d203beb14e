/*
 * Turns a path's control points into the polyline it is followed along, and edits control points
 * in place. CPathCurve::Recompute either copies the points (straight kind) or subdivides quadratic
 * curves. Each curve piece uses a point with its neighbours' midpoints as ends, and Recompute then
 * stores each computed point's cumulative length. Position maps a fraction of the length onto that
 * polyline by linear interpolation. The mirror, flip, rotate and scale edits share one helper that
 * changes each point's offset from the bounding-box centre.
 */
#include "world/Path_Class.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

// Cap on the subdivision depth; each level can double the points of one curve piece.
constexpr int kMaxPrecision = 8;

RPathPoint Mid(const RPathPoint& a, const RPathPoint& b) {
    return RPathPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

double SquaredDistance(const RPathPoint& a, const RPathPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

double Radians(double degrees) {
    return degrees * M_PI / 180.0;
}

// Applies f to every control point's offset from the centre.
template <class F> void AboutCentre(CPath& path, F f) {
    double cx, cy;
    // The centre is taken once, before any point moves, so all points transform about the same
    // centre.
    Path_Center(path, cx, cy);
    for (RPathPoint& p : path.points) {
        double dx = p.x - cx, dy = p.y - cy;
        f(dx, dy);
        p.x = cx + dx;
        p.y = cy + dy;
    }
}

} // namespace

void CPathCurve::Subdivide(int depth, const RPathPoint& a, const RPathPoint& b,
                           const RPathPoint& c) {
    if (depth == 0) return;
    // m is the middle of the quadratic curve from a to c with control b; the two halves have
    // controls Mid(a, b) and Mid(b, c).
    const RPathPoint m{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4,
                       (a.speed + 2 * b.speed + c.speed) / 4};
    // A half is split further only while its leg to the control is longer than 4 (squared 16).
    // Emitting the left half, then m, then the right half keeps the points in curve order; the
    // ends a and c are left to the caller.
    if (SquaredDistance(a, b) > 16) Subdivide(depth - 1, a, Mid(a, b), m);
    points_.push_back(RComputedPoint{m.x, m.y, m.speed, 0});
    if (SquaredDistance(b, c) > 16) Subdivide(depth - 1, m, Mid(b, c), c);
}

void CPathCurve::Recompute(const CPath& path) {
    points_.clear();
    length_ = 0;
    const std::vector<RPathPoint>& p = path.points;
    const size_t n = p.size();
    auto add = [&](const RPathPoint& q) {
        points_.push_back(RComputedPoint{q.x, q.y, q.speed, 0});
    };
    if (path.kind == 1) {
        if (n > 0) {
            const int depth = std::clamp(path.precision, 0, kMaxPrecision);
            if (!path.closed) add(p[0]);
            // An open path has n - 2 pieces, one per interior point, from the midpoint before it
            // to the midpoint after it; a closed one has n, wrapping by modulo. Example: open
            // points p0, p1, p2 give p0, the points of the piece around p1, then p2.
            const size_t last = path.closed ? n : (n >= 2 ? n - 2 : 0);
            for (size_t i = 0; i < last; ++i) {
                const RPathPoint& b = p[(i + 1) % n];
                Subdivide(depth, Mid(p[i], b), b, Mid(b, p[(i + 2) % n]));
            }
            if (!path.closed)
                add(p[n - 1]);
            else if (!points_.empty())
                points_.push_back(points_.front());
        }
    } else {
        for (const RPathPoint& q : p) add(q);
        // A closed straight path returns to its first point.
        if (path.closed && n > 0) add(p[0]);
    }
    // Cumulative lengths: the first point keeps 0, and each later one adds its distance from the
    // previous one.
    for (size_t i = 1; i < points_.size(); ++i) {
        const double dx = points_[i].x - points_[i - 1].x;
        const double dy = points_[i].y - points_[i - 1].y;
        length_ += std::sqrt(dx * dx + dy * dy);
        points_[i].length = length_;
    }
}

RPathPoint CPathCurve::Position(double t) const {
    if (points_.empty()) return RPathPoint{0, 0, 100};
    auto at = [&](size_t i) { return RPathPoint{points_[i].x, points_[i].y, points_[i].speed}; };
    if (points_.size() == 1 || length_ == 0) return at(0);
    // Also a NaN fraction lands on the first point.
    if (!(t > 0)) return at(0);
    if (t >= 1) return at(points_.size() - 1);
    const double d = length_ * t;
    size_t i = 0;
    while (i + 2 < points_.size() && d >= points_[i + 1].length) ++i;
    const double seg = points_[i + 1].length - points_[i].length;
    // A zero-length segment returns its start, which avoids dividing by zero.
    if (seg == 0) return at(i);
    const double f = (d - points_[i].length) / seg;
    const RComputedPoint& a = points_[i];
    const RComputedPoint& b = points_[i + 1];
    return RPathPoint{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f,
                      a.speed + (b.speed - a.speed) * f};
}

void Path_SetKind(CPath& path, int32_t kind) {
    path.kind = kind == 1 ? 1 : 0;
}

void Path_SetPrecision(CPath& path, int32_t precision) {
    path.precision = std::clamp(precision, 0, kMaxPrecision);
}

void Path_InsertPoint(CPath& path, int index, const RPathPoint& p) {
    // An index equal to the size appends.
    if (index < 0 || size_t(index) > path.points.size()) return;
    path.points.insert(path.points.begin() + index, p);
}

void Path_ChangePoint(CPath& path, int index, const RPathPoint& p) {
    if (index < 0 || size_t(index) >= path.points.size()) return;
    path.points[size_t(index)] = p;
}

void Path_DeletePoint(CPath& path, int index) {
    if (index < 0 || size_t(index) >= path.points.size()) return;
    path.points.erase(path.points.begin() + index);
}

void Path_Center(const CPath& path, double& cx, double& cy) {
    // With no points, the sentinels average to a centre of (0, 0).
    double minX = 100000000, maxX = -100000000, minY = 100000000, maxY = -100000000;
    for (const RPathPoint& p : path.points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    cx = (minX + maxX) / 2;
    cy = (minY + maxY) / 2;
}

void Path_Reverse(CPath& path) {
    std::reverse(path.points.begin(), path.points.end());
}

void Path_Shift(CPath& path, double dx, double dy) {
    for (RPathPoint& p : path.points) {
        p.x += dx;
        p.y += dy;
    }
}

void Path_Mirror(CPath& path) {
    AboutCentre(path, [](double& dx, double&) { dx = -dx; });
}

void Path_Flip(CPath& path) {
    AboutCentre(path, [](double&, double& dy) { dy = -dy; });
}

void Path_Rotate(CPath& path, double angle) {
    // The sense matches MP_PointDirection, where 90 points towards negative y: rotating offset (1,
    // 0) by 90 gives (0, -1).
    const double c = std::cos(Radians(angle)), s = std::sin(Radians(angle));
    AboutCentre(path, [&](double& dx, double& dy) {
        const double x = c * dx + s * dy;
        const double y = c * dy - s * dx;
        dx = x;
        dy = y;
    });
}

void Path_Scale(CPath& path, double xs, double ys) {
    AboutCentre(path, [&](double& dx, double& dy) {
        // Negative factors mirror as well as scale, about the same centre.
        dx *= xs;
        dy *= ys;
    });
}

} // namespace quarrow
