// The polyline a path is followed along: the stored control points turned into computed
// points (straight, or a smooth curve subdivided to the path's precision) with cumulative
// lengths, and the point at a fraction of the length. Also the edits of the control points
// that the path functions make.
#pragma once

#include "data/Path_Class.h"

#include <vector>

namespace quarrow {

struct RComputedPoint {
    double x = 0;
    double y = 0;
    double speed = 100;
    double length = 0; // from the first computed point to this one
};

struct RPathPoint;

class CPathCurve {
  public:
    CPathCurve() = default;
    explicit CPathCurve(const CPath& path) { Recompute(path); }

    // Rebuilds the computed points and lengths from the control points. A kind other than 1
    // counts as straight; the precision is taken within 0..8.
    void Recompute(const CPath& path);

    // The point at fraction t (clamped to [0, 1]) of the length; (0, 0, 100) without points.
    RPathPoint Position(double t) const;
    double Length() const { return length_; }
    const std::vector<RComputedPoint>& Points() const { return points_; }

  private:
    void Subdivide(int depth, const RPathPoint& a, const RPathPoint& b, const RPathPoint& c);

    std::vector<RComputedPoint> points_;
    double length_ = 0;
};

struct CGameData;

// A path's curve as the world keeps it, with what it was made from besides the points'
// values: a cheap guard against a path that was replaced or resized without being reported
// changed.
struct RCurveCacheEntry {
    const CGameData* game = nullptr;
    const CPath* source = nullptr;
    int32_t kind = 0;
    bool closed = false;
    int32_t precision = 0;
    size_t count = 0;
    bool valid = false;
    CPathCurve curve;
};

// Edits of the control points. The kind setter stores anything but 1 as 0, the precision one
// clamps to 0..8; indices outside the points do nothing.
void Path_SetKind(CPath& path, int32_t kind);
void Path_SetPrecision(CPath& path, int32_t precision);
void Path_InsertPoint(CPath& path, int index, const RPathPoint& p);
void Path_ChangePoint(CPath& path, int index, const RPathPoint& p);
void Path_DeletePoint(CPath& path, int index);
// Midpoint of the smallest and largest x and of the smallest and largest y.
void Path_Center(const CPath& path, double& cx, double& cy);
void Path_Reverse(CPath& path);
void Path_Shift(CPath& path, double dx, double dy);
// Negates x (mirror) or y (flip) about the centre.
void Path_Mirror(CPath& path);
void Path_Flip(CPath& path);
// Degrees, about the centre: x' = cos x + sin y, y' = cos y - sin x for the offsets.
void Path_Rotate(CPath& path, double angle);
void Path_Scale(CPath& path, double xs, double ys);

} // namespace quarrow
