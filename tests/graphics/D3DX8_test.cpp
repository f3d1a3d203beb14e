// The matrix helpers against values worked out by hand.
#include "Device_Fixture.h"

#include <cmath>

namespace quarrow::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A point through a row-vector matrix, divided by w.
RVector3 Apply(const RMatrix& m, RVector3 p) {
    double in[4] = {p.x, p.y, p.z, 1}, out[4] = {};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c] += in[r] * m.m[size_t(r)][size_t(c)];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

void ExpectNear(RVector3 got, RVector3 want, double tol = 1e-5) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(D3DX8, BasicTransformsOfRowVectors) {
    ExpectNear(Apply(MatrixScaling(2, 3, 4), {1, 1, 1}), {2, 3, 4});
    ExpectNear(Apply(MatrixTranslation(5, -6, 7), {1, 1, 1}), {6, -5, 8});
    // Left-handed rotations: x towards y about z, y towards z about x, z towards x about y.
    ExpectNear(Apply(MatrixRotationZ(kPi / 2), {1, 0, 0}), {0, 1, 0});
    ExpectNear(Apply(MatrixRotationX(kPi / 2), {0, 1, 0}), {0, 0, 1});
    ExpectNear(Apply(MatrixRotationY(kPi / 2), {0, 0, 1}), {1, 0, 0});
    // About an axis: the same as the named rotations for the unit axes, any length.
    for (double a : {0.3, -1.2, 2.5}) {
        EXPECT_EQ(MatrixRotationAxis({0, 0, 5}, a), MatrixRotationZ(a));
        ExpectNear(Apply(MatrixRotationAxis({2, 0, 0}, a), {0.3, 0.7, -0.2}),
                   Apply(MatrixRotationX(a), {0.3, 0.7, -0.2}));
    }
    // A third of a full turn about (1, 1, 1) carries x to y.
    ExpectNear(Apply(MatrixRotationAxis({1, 1, 1}, 2 * kPi / 3), {1, 0, 0}), {0, 1, 0});
    EXPECT_EQ(MatrixRotationAxis({0, 0, 0}, 1.0), RMatrix::Identity());
}

TEST(D3DX8, MultiplyAppliesTheLeftMatrixFirst) {
    // Translate by (10, 0, 0), then turn by -90 degrees: (0, 0) goes to (0, -10).
    RMatrix m = MatrixMultiply(MatrixTranslation(10, 0, 0), MatrixRotationZ(-kPi / 2));
    ExpectNear(Apply(m, {0, 0, 0}), {0, -10, 0});
}

TEST(D3DX8, TheRoomViewMapsTheRectangleToClipSpace) {
    // Room rectangle (100, 50, 40, 20): its centre in the middle, its corners at the edges,
    // y downwards; z = 0 lies inside the depth range.
    RMatrix view = MatrixLookAtLH({120, 60, -16000}, {120, 60, 0}, {0, 1, 0});
    RMatrix vp = MatrixMultiply(view, MatrixOrthoLH(40, -20, 1, 32000));
    ExpectNear(Apply(vp, {120, 60, 0}), {0, 0, 15999.0 / 31999.0});
    ExpectNear(Apply(vp, {100, 50, 0}), {-1, 1, 15999.0 / 31999.0});
    ExpectNear(Apply(vp, {140, 70, 0}), {1, -1, 15999.0 / 31999.0});
}

TEST(D3DX8, PerspectiveProjectionsPutTheNearAndFarPlanesAtZeroAndOne) {
    RMatrix p = MatrixPerspectiveLH(2, 1, 1, 100);
    ExpectNear(Apply(p, {1, 0.5, 1}), {1, 1, 0});
    ExpectNear(Apply(p, {0, 0, 100}), {0, 0, 1});
    // The default 3D view of a w x h rectangle: from -w, the plane z = 0 shows it exactly.
    RMatrix view = MatrixLookAtLH({0, 0, -640}, {0, 0, 0}, {0, 1, 0});
    RMatrix vp = MatrixMultiply(view, MatrixPerspectiveLH(1, 480.0 / 640.0, 1, 32000));
    ExpectNear(Apply(vp, {320, 240, 0}), {1, 1, Apply(vp, {0, 0, 0}).z});
    RMatrix fov = MatrixPerspectiveFovLH(kPi / 2, 2, 1, 10);
    ExpectNear(Apply(fov, {2, 1, 1}), {1, 1, 0});
    ExpectNear(Apply(fov, {0, 0, 10}), {0, 0, 1});
}

class RotatedView : public HeadlessTest {};

TEST_F(RotatedView, AQuarterTurnKeepsPixelCentresOnPixelCentres) {
    RestoreDefaults(*d, 8, 8);
    Set2DView(*d, 0, 0, 8, 8, 90);
    d->Clear(kClearTarget, 0xFF000000, 1.0f);
    // Worked out from the look-at with up (sin -90, cos -90, 0): room (x, y) shows at
    // screen (y, 8 - x).
    RVertexColor p[2] = {{6, 1, 0, 0xFFFF0000}, {2, 5, 0, 0xFF00FF00}};
    d->Draw(EPrimitive::PointList, 2, p);
    RImage want = Filled(8, 8, 0xFF000000);
    want.At(1, 2) = 0xFFFF0000;
    want.At(5, 6) = 0xFF00FF00;
    RImage got = ReadAll(*d);
    EXPECT_EQ(got, want) << Diff(got, want);
}

} // namespace
} // namespace quarrow::test
