// The pictures of the particle shapes: 64 x 64 intensities, drawn in code so that they look
// the same on every machine. A particle shape's texture is white with these as its alpha.
#pragma once

#include <array>
#include <cstdint>

namespace quarrow {

inline constexpr int32_t kParticleFormSize = 64;
using TParticlePicture = std::array<uint8_t, kParticleFormSize * kParticleFormSize>;

// The picture of shape 0 ... 13 (pixel, disk, square, line, star, circle, ring, sphere, flare,
// spark, explosion, cloud, smoke, snow), rows from the top; all 0 for any other shape.
TParticlePicture ParticleForm_Picture(int32_t shape);

} // namespace quarrow
