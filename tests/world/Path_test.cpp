// Paths (the computed polyline, positions along it, the control point edits), following a
// path with each end action, friction and gravity, and the motion functions.
#include "Run_Fixture.h"

#include "world/Path_Main.h"

#include <cmath>

using namespace quarrow;
using namespace quarrow::test;

namespace {

CPath MakePath(std::vector<RPathPoint> points, int kind = 0, bool closed = false,
               int precision = 4) {
    CPath p;
    p.points = std::move(points);
    p.kind = kind;
    p.closed = closed;
    p.precision = precision;
    return p;
}

std::vector<std::pair<double, double>> XY(const CPathCurve& c) {
    std::vector<std::pair<double, double>> out;
    for (const RComputedPoint& p : c.Points()) out.emplace_back(p.x, p.y);
    return out;
}

using XYList = std::vector<std::pair<double, double>>;

TEST(PathCurve, StraightClosedSquare) {
    CPathCurve c(MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, 0, true));
    EXPECT_EQ(XY(c), (XYList{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}));
    EXPECT_DOUBLE_EQ(c.Length(), 400);
    const RPathPoint half = c.Position(0.125);
    EXPECT_DOUBLE_EQ(half.x, 50);
    EXPECT_DOUBLE_EQ(half.y, 0);
    EXPECT_DOUBLE_EQ(c.Position(0.5).x, 100);
    EXPECT_DOUBLE_EQ(c.Position(0.5).y, 100);
    // Out of range fractions land on the ends.
    EXPECT_DOUBLE_EQ(c.Position(-3).x, 0);
    EXPECT_DOUBLE_EQ(c.Position(7).y, 0);
    EXPECT_DOUBLE_EQ(c.Position(std::nan("")).x, 0);
}

TEST(PathCurve, SpeedIsInterpolated) {
    CPathCurve c(MakePath({{0, 0, 50}, {10, 0, 150}}));
    EXPECT_DOUBLE_EQ(c.Position(0.25).speed, 75);
    EXPECT_DOUBLE_EQ(c.Position(1).speed, 150);
}

TEST(PathCurve, SmoothCurves) {
    const std::vector<RPathPoint> three = {{0, 0, 100}, {100, 100, 100}, {200, 0, 100}};
    // Depth 1 adds the curve's midpoint between the end points; depth 0 subdivides nothing.
    EXPECT_EQ(XY(CPathCurve(MakePath(three, 1, false, 1))), (XYList{{0, 0}, {100, 75}, {200, 0}}));
    EXPECT_EQ(XY(CPathCurve(MakePath(three, 1, false, 0))), (XYList{{0, 0}, {200, 0}}));
    // An open path of two points is its end points.
    EXPECT_EQ(XY(CPathCurve(MakePath({{0, 0, 100}, {50, 0, 100}}, 1, false, 8))),
              (XYList{{0, 0}, {50, 0}}));
    // Deeper subdivision adds points on both sides of the midpoint, and a closed curve ends
    // where it started.
    CPathCurve deep(MakePath(three, 1, false, 3));
    EXPECT_EQ(deep.Points().size(), 9u);
    EXPECT_DOUBLE_EQ(deep.Points()[4].x, 100);
    EXPECT_DOUBLE_EQ(deep.Points()[4].y, 75);
    CPathCurve closed(MakePath(three, 1, true, 2));
    ASSERT_GE(closed.Points().size(), 2u);
    EXPECT_EQ(closed.Points().front().x, closed.Points().back().x);
    EXPECT_EQ(closed.Points().front().y, closed.Points().back().y);
    // A stored precision beyond 8 is taken as 8: the point count stays bounded.
    CPathCurve huge(MakePath({{0, 0, 100}, {1e9, 1e9, 100}, {2e9, 0, 100}}, 1, true, 1000));
    EXPECT_LE(huge.Points().size(), 3u * 256u + 2u);
}

TEST(PathCurve, OnePointAndNoPoints) {
    CPathCurve one(MakePath({{7, 8, 30}}, 0, false));
    EXPECT_EQ(one.Length(), 0);
    EXPECT_DOUBLE_EQ(one.Position(0.6).x, 7);
    EXPECT_DOUBLE_EQ(one.Position(0.6).speed, 30);
    CPathCurve none(MakePath({}));
    EXPECT_DOUBLE_EQ(none.Position(0.5).x, 0);
    EXPECT_DOUBLE_EQ(none.Position(0.5).speed, 100);
}

TEST(PathEdits, CentreAndTransforms) {
    CPath p = MakePath({{0, 0, 100}, {100, 0, 100}, {100, 50, 100}});
    double cx, cy;
    Path_Center(p, cx, cy);
    EXPECT_EQ(cx, 50);
    EXPECT_EQ(cy, 25);
    Path_Rotate(p, 90);
    // Offsets turn as (c x + s y, c y - s x) about the centre.
    EXPECT_NEAR(p.points[0].x, 50 + (-25), 1e-9);
    EXPECT_NEAR(p.points[0].y, 25 + 50, 1e-9);
    Path_Mirror(p);
    Path_Flip(p);
    Path_Scale(p, 2, 3);
    Path_Shift(p, 1, 1);
    Path_Reverse(p);
    EXPECT_EQ(p.points.size(), 3u);
    Path_SetKind(p, 7);
    EXPECT_EQ(p.kind, 0);
    Path_SetPrecision(p, 12);
    EXPECT_EQ(p.precision, 8);
    Path_InsertPoint(p, 4, {1, 1, 1}); // beyond count: nothing
    Path_DeletePoint(p, -1);
    Path_ChangePoint(p, 3, {1, 1, 1});
    EXPECT_EQ(p.points.size(), 3u);
    Path_InsertPoint(p, 3, {9, 9, 9});
    EXPECT_EQ(p.points.back().x, 9);
}

class Following : public RunTest {
  protected:
    // A straight path of length 100 along x, and an instance of an object without sprite.
    void SetUp() override {
        RunTest::SetUp();
        line = AddPath({{0, 0, 100}, {100, 0, 100}});
        square = AddPath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, 0, true);
        obj = AddObject("obj");
        Start();
        inst = Place(obj, 10, 20);
    }
    int line = 0, square = 0, obj = 0;
    CInstance* inst = nullptr;
};

TEST_F(Following, AbsoluteAndRelativeStarts) {
    Instance_StartPath(*inst, line, 4, 0, false, 1, 0);
    EXPECT_EQ(inst->x, 0); // on the first point
    EXPECT_EQ(inst->path_index, line);
    EXPECT_FALSE(Instance_PathStep(*inst));
    EXPECT_DOUBLE_EQ(inst->x, 4);
    EXPECT_DOUBLE_EQ(inst->path_position, 0.04);
    // The own motion is cancelled and the direction shows the travel.
    EXPECT_EQ(inst->speed, 0);
    EXPECT_EQ(inst->hspeed, 0);

    inst->SetPosition(50, 50);
    Instance_StartPath(*inst, square, 10, 0, true, 1, 0);
    EXPECT_EQ(inst->x, 50);
    Instance_PathStep(*inst);
    EXPECT_DOUBLE_EQ(inst->x, 60);
    EXPECT_DOUBLE_EQ(inst->y, 50);

    // Negative speed starts at the end; an absolute start puts the instance on the last point.
    Instance_StartPath(*inst, line, -5, 0, false, 1, 0);
    EXPECT_EQ(inst->path_position, 1);
    EXPECT_EQ(inst->x, 100);
}

TEST_F(Following, RefusedStarts) {
    const int onePoint = AddPath({{5, 5, 100}});
    Instance_StartPath(*inst, onePoint, 4, 0, false, 1, 0);
    EXPECT_EQ(inst->path_index, -1);
    Instance_StartPath(*inst, 99, 4, 0, false, 1, 0);
    EXPECT_EQ(inst->path_index, -1);
    Instance_StartPath(*inst, line, 4, 0, false, -1, 0);
    EXPECT_EQ(inst->path_index, -1);
    EXPECT_FALSE(Instance_PathStep(*inst));
}

TEST_F(Following, OrientationAndScale) {
    Instance_StartPath(*inst, line, 10, 0, true, 2, 90);
    Instance_PathStep(*inst);
    // Along the path by 10 * 2 scaled, turned a quarter: upwards on screen.
    EXPECT_NEAR(inst->x, 10, 1e-9);
    EXPECT_NEAR(inst->y, 20 - 10, 1e-9);
    EXPECT_NEAR(inst->path_position, 0.05, 1e-12);
    EXPECT_NEAR(inst->direction, 90, 1e-9);
}

TEST_F(Following, EndActions) {
    struct Case {
        int action;
        double position;
        double speed;
        double x;
        int index;
    };
    // From 0.98 at speed 4 on a path of length 100 the end is reached.
    const Case cases[] = {
        {0, 1, 4, 100, 0},    // stop on the end point
        {1, 0.02, 4, 2, 0},   // continue from the start
        {2, 0.02, 4, 102, 0}, // continue from here: the origin moves by the path
        {3, 0.98, -4, 98, 0}, // reverse
        {42, 1, 4, 100, 0},   // others stop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Instance_StartPath(*inst, line, 4, c.action, false, 1, 0);
        inst->path_position = 0.98;
        EXPECT_TRUE(Instance_PathStep(*inst));
        EXPECT_NEAR(inst->path_position, c.position, 1e-9);
        EXPECT_DOUBLE_EQ(inst->path_speed, c.speed);
        EXPECT_NEAR(inst->x, c.x, 1e-9);
        EXPECT_EQ(inst->path_index, c.action == 0 || c.action == 42 ? -1 : line);
    }
    // Backwards past the start with "continue from here": the origin moves back.
    Instance_StartPath(*inst, line, -4, 2, false, 1, 0);
    inst->path_position = 0.02;
    EXPECT_TRUE(Instance_PathStep(*inst));
    EXPECT_NEAR(inst->path_position, 0.98, 1e-9);
    EXPECT_NEAR(inst->x, 98, 1e-9); // was followed 100 further on: origin at the last point
}

TEST_F(Following, FirstPointOfSpeedZeroEndsAtOnce) {
    const int stuck = AddPath({{0, 0, 0}, {100, 0, 100}});
    Instance_StartPath(*inst, stuck, 4, 0, false, 1, 0);
    EXPECT_TRUE(Instance_PathStep(*inst));
    EXPECT_EQ(inst->path_index, -1);
}

TEST_F(Following, FrictionNeverReverses) {
    inst->SetSpeed(1.2);
    inst->friction = 0.5;
    std::vector<double> speeds;
    for (int i = 0; i < 4; ++i) {
        Instance_ApplyFriction(*inst);
        speeds.push_back(inst->speed);
    }
    EXPECT_NEAR(speeds[0], 0.7, 1e-12);
    EXPECT_NEAR(speeds[1], 0.2, 1e-12);
    EXPECT_EQ(speeds[2], 0);
    EXPECT_EQ(speeds[3], 0);
}

TEST_F(Following, GravityAccelerates) {
    inst->gravity = 0.5;
    inst->gravity_direction = 270;
    for (double expected : {0.5, 1.0, 1.5}) {
        Instance_ApplyFriction(*inst);
        EXPECT_DOUBLE_EQ(inst->vspeed, expected);
        EXPECT_EQ(inst->direction, 270);
    }
}

TEST_F(Following, MotionAndPathFunctions) {
    Run(inst, "motion_set(90, 5)");
    EXPECT_EQ(inst->hspeed, 0);
    EXPECT_EQ(inst->vspeed, -5);
    Run(inst, "motion_add(0, 5)");
    EXPECT_EQ(inst->hspeed, 5);
    EXPECT_NEAR(inst->direction, 45, 1e-9);
    Run(inst, "path_start(" + std::to_string(line) + ", 3, 1, 1)");
    EXPECT_EQ(inst->path_index, line);
    EXPECT_EQ(inst->path_endaction, 1);
    EXPECT_EQ(inst->x, 0);
    Run(inst, "path_end()");
    EXPECT_EQ(inst->path_index, -1);
    // Relative: starts where it stands.
    inst->SetPosition(30, 30);
    Run(inst, "path_start(" + std::to_string(line) + ", 3, 0, 0)");
    EXPECT_EQ(inst->x, 30);
}

TEST_F(Following, ChangedPathIsRecomputed) {
    Instance_StartPath(*inst, line, 10, 0, false, 1, 0);
    game.paths.Get(line)->points[1].x = 200;
    Path_Changed(line);
    Instance_PathStep(*inst);
    EXPECT_DOUBLE_EQ(inst->path_position, 0.05);
}

} // namespace
