#include "graphics/Particle_Form.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

constexpr double kCentre = 32.0;

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Value noise from a fixed hash, smooth between lattice points `cell` pixels apart; the
// game's random generator is not touched, so pictures do not shift a seeded run.
double Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFF) / 65535.0;
}
double Noise(double x, double y, double cell, uint32_t seed) {
    const double fx = x / cell, fy = y / cell;
    const int32_t ix = int32_t(std::floor(fx)), iy = int32_t(std::floor(fy));
    const double tx = fx - ix, ty = fy - iy;
    const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const double a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed);
    const double c = Hash(ix, iy + 1, seed), d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}
// Two octaves, 0 ... 1.
double Turbulence(double x, double y, uint32_t seed) {
    return 0.65 * Noise(x, y, 12, seed) + 0.35 * Noise(x, y, 5, seed + 1);
}

// Rays along both axes, thin and fading towards the picture's edge.
double Rays(double dx, double dy, double width) {
    const double h = std::exp(-std::fabs(dy) / width) * Clamp01(1 - std::fabs(dx) / 32);
    const double v = std::exp(-std::fabs(dx) / width) * Clamp01(1 - std::fabs(dy) / 32);
    return std::max(h, v);
}

// Intensity 0 ... 1 of the pixel whose centre is (dx, dy) from the picture's centre.
double Intensity(int32_t shape, int32_t px, int32_t py) {
    const double dx = px + 0.5 - kCentre, dy = py + 0.5 - kCentre;
    const double d = std::hypot(dx, dy);
    switch (shape) {
    case 0: // pixel: the one pixel at the origin
        return px == 32 && py == 32 ? 1 : 0;
    case 1: // disk
        return Clamp01(28.5 - d);
    case 2: // square: 48 x 48 about the origin
        return px >= 8 && px < 56 && py >= 8 && py < 56 ? 1 : 0;
    case 3: // line: a horizontal streak, brightest in the middle
        return py >= 31 && py <= 32 ? Clamp01(1 - std::fabs(dx) / 32) : 0;
    case 4: // star
        return Clamp01(std::pow(Clamp01(1 - d / 12), 2) + Rays(dx, dy, 1.6));
    case 5: // circle: an outline
        return Clamp01(1 - std::fabs(d - 28) / 1.5);
    case 6: // ring: a soft band
        return std::exp(-std::pow((d - 24) / 5, 2));
    case 7: // sphere: the light a ball lit from the front sends back
        return d < 30 ? std::sqrt(1 - (d / 30) * (d / 30)) : 0;
    case 8: // flare: a glow
        return std::pow(Clamp01(1 - d / 32), 3) + 0.5 * std::pow(Clamp01(1 - d / 8), 2);
    case 9: // spark: a hot core with fine rays
        return Clamp01(std::exp(-d / 3) + 0.8 * Rays(dx, dy, 0.9));
    case 10: // explosion: a ragged ball
        return Clamp01((1 - d / 30) * 1.4 * (0.35 + Turbulence(px, py, 7)));
    case 11: // cloud: soft and broad
        return Clamp01(std::pow(Clamp01(1 - d / 32), 0.8) * (0.3 + 0.8 * Turbulence(px, py, 11)));
    case 12: // smoke: a faint puff
        return Clamp01(std::pow(Clamp01(1 - d / 30), 1.5) * (0.5 + 0.5 * Turbulence(px, py, 13)));
    case 13: { // snow: six arms
        if (d > 28) return 0;
        const double a = std::atan2(dy, dx);
        double best = 1e9;
        for (int k = 0; k < 6; ++k) {
            const double t = a - k * M_PI / 3;
            best = std::min(best, std::fabs(d * std::sin(t)) + (std::cos(t) < 0 ? 1e9 : 0));
        }
        return Clamp01(1.5 - best) + Clamp01(1 - d / 6);
    }
    default:
        return 0;
    }
}

} // namespace

TParticlePicture ParticleForm_Picture(int32_t shape) {
    TParticlePicture p{};
    for (int32_t y = 0; y < kParticleFormSize; ++y)
        for (int32_t x = 0; x < kParticleFormSize; ++x)
            p[size_t(y * kParticleFormSize + x)] =
                uint8_t(std::lround(Clamp01(Intensity(shape, x, y)) * 255));
    return p;
}

} // namespace quarrow
