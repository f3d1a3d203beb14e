// Matrix helpers with the results of the Direct3D utility library: left-handed, for row
// vectors (v' = v * M), clip-space z from 0 to 1. Angles are radians.
#pragma once

#include "platform/Device.h"

namespace quarrow {

using platform::RMatrix;

struct RVector3 {
    double x = 0, y = 0, z = 0;
};

RMatrix MatrixScaling(double sx, double sy, double sz);
RMatrix MatrixTranslation(double x, double y, double z);
RMatrix MatrixRotationX(double angle);
RMatrix MatrixRotationY(double angle);
RMatrix MatrixRotationZ(double angle);
// About an axis through the origin; the axis need not be of unit length (a zero axis gives
// the identity).
RMatrix MatrixRotationAxis(const RVector3& axis, double angle);
// a * b: the transformation a, then b.
inline RMatrix MatrixMultiply(const RMatrix& a, const RMatrix& b) {
    return platform::Multiply(a, b);
}
// A camera at `eye` looking at `at`, `up` pointing up.
RMatrix MatrixLookAtLH(const RVector3& eye, const RVector3& at, const RVector3& up);
// Orthographic: w x h of view space fill the viewport; a negative h turns y downwards.
RMatrix MatrixOrthoLH(double w, double h, double zNear, double zFar);
// Perspective: w x h is the view volume's size at the near plane.
RMatrix MatrixPerspectiveLH(double w, double h, double zNear, double zFar);
// Perspective by the vertical field of view and the aspect ratio (width over height).
RMatrix MatrixPerspectiveFovLH(double fovY, double aspect, double zNear, double zFar);

} // namespace quarrow
