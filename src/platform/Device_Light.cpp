/*
 * Turns the device's light settings into per-vertex colours. Prepare builds world x view, the
 * matrix for normals and camera-space copies of the enabled lights, and Light reads only that
 * stored state, so Prepare must run again whenever the transforms or lights change. ValidLight is
 * separate and decides which light settings are acceptable in the first place.
 */
#include "platform/Device_Light.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace quarrow::platform {

namespace {

bool Finite3(const std::array<float, 3>& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

uint32_t Byte(float f) {
    // The negated test sends NaN as well as negatives to 0; values are clamped at 1 and rounded,
    // so 0.5 gives 127.5 + 0.5 = 128.
    if (!(f > 0)) return 0;
    return uint32_t(std::min(f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

bool ValidLight(const RLight& l) {
    for (float c : l.diffuse)
        if (!std::isfinite(c)) return false;
    if (l.type == ELight::Directional)
        return Finite3(l.direction) &&
               (l.direction[0] != 0 || l.direction[1] != 0 || l.direction[2] != 0);
    // Any type other than Directional or Point is refused.
    if (l.type != ELight::Point) return false;
    return Finite3(l.position) && l.range >= 0 && l.range <= std::sqrt(FLT_MAX) &&
           std::isfinite(l.attenuation0) && std::isfinite(l.attenuation1) &&
           std::isfinite(l.attenuation2) && l.attenuation0 >= 0 && l.attenuation1 >= 0 &&
           l.attenuation2 >= 0;
}

void CVertexLighting::Prepare(const RMatrix& world, const RMatrix& view,
                              const std::array<RLight, kMaxActiveLights>& lights,
                              const std::array<bool, kMaxActiveLights>& enabled) {
    worldView_ = Multiply(world, view);
    // Row vectors: n' = n (M^-1)^T, and (M^-1)^T is the cofactor matrix over the determinant.
    const auto& m = worldView_.m;
    double cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            // Cyclic indices give the signed cofactor directly: for r = 0, c = 1 this is m[1][2]
            // m[2][0] - m[1][0] m[2][2], already negated.
            cof[r][c] = double(m[r1][c1]) * m[r2][c2] - double(m[r1][c2]) * m[r2][c1];
        }
    // Expansion along row 0. For a singular matrix every normal becomes zero, so no light passes
    // the dot > 0 test.
    const double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) normal_[r][c] = det != 0 ? float(cof[r][c] / det) : 0.0f;
    count_ = 0;
    for (uint32_t i = 0; i < kMaxActiveLights; ++i) {
        if (!enabled[i]) continue;
        const RLight& l = lights[i];
        RCameraLight c;
        c.point = l.type == ELight::Point;
        for (int k = 0; k < 3; ++k) c.colour[k] = l.diffuse[size_t(k)];
        const auto& v = view.m;
        // Positions take the view's translation row; directions use only the upper 3 x 3.
        if (c.point) {
            for (int k = 0; k < 3; ++k)
                c.position[k] = l.position[0] * v[0][k] + l.position[1] * v[1][k] +
                                l.position[2] * v[2][k] + v[3][k];
            c.range = l.range;
            c.a0 = l.attenuation0, c.a1 = l.attenuation1, c.a2 = l.attenuation2;
        } else {
            float d[3];
            for (int k = 0; k < 3; ++k)
                d[k] =
                    l.direction[0] * v[0][k] + l.direction[1] * v[1][k] + l.direction[2] * v[2][k];
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // A zero, infinite or NaN direction is dropped, so count_ holds only usable lights,
            // packed from index 0.
            if (!(len > 0)) continue;
            // Negated because the light's direction points away from it and the dot product needs
            // the way towards it.
            for (int k = 0; k < 3; ++k) c.toLight[k] = -d[k] / len;
        }
        lights_[count_++] = c;
    }
}

uint32_t CVertexLighting::Light(const RVertexAny& v) const {
    const auto& m = worldView_.m;
    float p[3], n[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = v.x * m[0][k] + v.y * m[1][k] + v.z * m[2][k] + m[3][k];
        n[k] = v.nx * normal_[0][k] + v.ny * normal_[1][k] + v.nz * normal_[2][k];
    }
    float sum[3] = {0, 0, 0};
    for (uint32_t i = 0; i < count_; ++i) {
        const RCameraLight& l = lights_[i];
        float dot, atten = 1.0f;
        if (l.point) {
            const float d[3] = {l.position[0] - p[0], l.position[1] - p[1], l.position[2] - p[2]};
            const float dist = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            // Written so that a NaN distance is skipped too. A vertex exactly at the light is
            // skipped, which also avoids dividing by zero below.
            if (!(dist <= l.range) || dist == 0) continue;
            const float denom = l.a0 + l.a1 * dist + l.a2 * dist * dist;
            // All three attenuations at 0 make denom 0; such a light adds nothing.
            if (!(denom > 0)) continue;
            atten = 1.0f / denom;
            // Only d is normalised here; n keeps whatever length the transform gives it, so scaled
            // normals brighten or dim the result.
            dot = (n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / dist;
        } else {
            dot = n[0] * l.toLight[0] + n[1] * l.toLight[1] + n[2] * l.toLight[2];
        }
        if (!(dot > 0)) continue;
        for (int k = 0; k < 3; ++k) sum[k] += atten * dot * l.colour[k];
    }
    // The summed light scales each diffuse channel and the vertex's alpha is kept. Example:
    // 0x80FF8000 with sum 0.5 in every channel gives red 128, green 0.502 x 0.5 x 255 + 0.5 =
    // 64.5, so 64, and blue 0, making 0x80804000.
    const float r = float((v.color >> 16) & 0xFF) / 255.0f;
    const float g = float((v.color >> 8) & 0xFF) / 255.0f;
    const float b = float(v.color & 0xFF) / 255.0f;
    return (v.color & 0xFF000000u) | Byte(r * sum[0]) << 16 | Byte(g * sum[1]) << 8 |
           Byte(b * sum[2]);
}

} // namespace quarrow::platform
