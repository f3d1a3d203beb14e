/*
 * Builds 4x4 transform matrices for row vectors in a left-handed system: scaling, translation,
 * rotations about the axes or about any axis, a look-at view, and orthographic and perspective
 * projections. Every entry is worked out in double by the small vector helpers and written through
 * Set, which narrows it to float. Each builder returns its matrix by value, so the calls share no
 * state.
 */
#include "graphics/Graphics_D3DX8.h"

#include <cmath>

namespace quarrow {

namespace {

// Entries are computed in double and stored as the float the device takes.
void Set(RMatrix& m, int r, int c, double v) {
    m.m[size_t(r)][size_t(c)] = float(v);
}

RVector3 Sub(const RVector3& a, const RVector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
RVector3 Cross(const RVector3& a, const RVector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const RVector3& a, const RVector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
RVector3 Normal(const RVector3& v) {
    double len = std::sqrt(Dot(v, v));
    // A zero vector comes back unchanged instead of being divided by zero; MatrixRotationAxis
    // tests for that zero to fall back to the identity.
    if (len == 0) return v;
    return {v.x / len, v.y / len, v.z / len};
}

} // namespace

RMatrix MatrixScaling(double sx, double sy, double sz) {
    RMatrix m;
    Set(m, 0, 0, sx);
    Set(m, 1, 1, sy);
    Set(m, 2, 2, sz);
    Set(m, 3, 3, 1);
    return m;
}

RMatrix MatrixTranslation(double x, double y, double z) {
    RMatrix m = RMatrix::Identity();
    Set(m, 3, 0, x);
    Set(m, 3, 1, y);
    Set(m, 3, 2, z);
    return m;
}

RMatrix MatrixRotationX(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    RMatrix m = RMatrix::Identity();
    Set(m, 1, 1, c);
    Set(m, 1, 2, s);
    Set(m, 2, 1, -s);
    Set(m, 2, 2, c);
    return m;
}

RMatrix MatrixRotationY(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    RMatrix m = RMatrix::Identity();
    Set(m, 0, 0, c);
    Set(m, 0, 2, -s);
    Set(m, 2, 0, s);
    Set(m, 2, 2, c);
    return m;
}

RMatrix MatrixRotationZ(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    RMatrix m = RMatrix::Identity();
    Set(m, 0, 0, c);
    Set(m, 0, 1, s);
    Set(m, 1, 0, -s);
    Set(m, 1, 1, c);
    return m;
}

RMatrix MatrixRotationAxis(const RVector3& axis, double angle) {
    RVector3 v = Normal(axis);
    if (Dot(v, v) == 0) return RMatrix::Identity();
    // Axis-angle formula with t = 1 - c, laid out for row vectors: the axis (0, 0, 5) normalises
    // to (0, 0, 1) and yields the same entries as MatrixRotationZ.
    double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    RMatrix m = RMatrix::Identity();
    Set(m, 0, 0, t * v.x * v.x + c);
    Set(m, 0, 1, t * v.x * v.y + s * v.z);
    Set(m, 0, 2, t * v.x * v.z - s * v.y);
    Set(m, 1, 0, t * v.x * v.y - s * v.z);
    Set(m, 1, 1, t * v.y * v.y + c);
    Set(m, 1, 2, t * v.y * v.z + s * v.x);
    Set(m, 2, 0, t * v.x * v.z + s * v.y);
    Set(m, 2, 1, t * v.y * v.z - s * v.x);
    Set(m, 2, 2, t * v.z * v.z + c);
    return m;
}

RMatrix MatrixLookAtLH(const RVector3& eye, const RVector3& at, const RVector3& up) {
    RVector3 z = Normal(Sub(at, eye));
    RVector3 x = Normal(Cross(up, z));
    RVector3 y = Cross(z, x);
    RMatrix m;
    // The camera axes fill the columns, and row 3 holds minus each axis dotted with eye, so eye
    // lands on the origin: eye (0, 0, -5), at the origin and up (0, 1, 0) give x (1, 0, 0), y (0,
    // 1, 0), z (0, 0, 1) and row 3 (0, 0, 5).
    Set(m, 0, 0, x.x), Set(m, 0, 1, y.x), Set(m, 0, 2, z.x);
    Set(m, 1, 0, x.y), Set(m, 1, 1, y.y), Set(m, 1, 2, z.y);
    Set(m, 2, 0, x.z), Set(m, 2, 1, y.z), Set(m, 2, 2, z.z);
    Set(m, 3, 0, -Dot(x, eye)), Set(m, 3, 1, -Dot(y, eye)), Set(m, 3, 2, -Dot(z, eye));
    Set(m, 3, 3, 1);
    return m;
}

RMatrix MatrixOrthoLH(double w, double h, double zNear, double zFar) {
    RMatrix m;
    Set(m, 0, 0, 2 / w);
    Set(m, 1, 1, 2 / h);
    // z maps to (z - zNear) / (zFar - zNear): with planes at 1 and 101, z = 51 lands at 0.5.
    Set(m, 2, 2, 1 / (zFar - zNear));
    Set(m, 3, 2, zNear / (zNear - zFar));
    Set(m, 3, 3, 1);
    return m;
}

RMatrix MatrixPerspectiveLH(double w, double h, double zNear, double zFar) {
    RMatrix m;
    Set(m, 0, 0, 2 * zNear / w);
    Set(m, 1, 1, 2 * zNear / h);
    // Entry (2, 3) copies z into w, so the divide yields zFar (z - zNear) / ((zFar - zNear) z):
    // with zNear 1 and zFar 10, z = 1 gives 0 and z = 10 gives 1.
    Set(m, 2, 2, zFar / (zFar - zNear));
    Set(m, 2, 3, 1);
    Set(m, 3, 2, zNear * zFar / (zNear - zFar));
    return m;
}

RMatrix MatrixPerspectiveFovLH(double fovY, double aspect, double zNear, double zFar) {
    // A fovY of pi/2 gives yScale 1, and an aspect of 2 then gives xScale 0.5.
    double yScale = 1 / std::tan(fovY / 2), xScale = yScale / aspect;
    RMatrix m;
    Set(m, 0, 0, xScale);
    Set(m, 1, 1, yScale);
    Set(m, 2, 2, zFar / (zFar - zNear));
    Set(m, 2, 3, 1);
    Set(m, 3, 2, -zNear * zFar / (zFar - zNear));
    return m;
}

} // namespace quarrow
