// Fixed-function vertex lighting as Direct3D 8 computes it with software vertex processing:
// per vertex, in camera space, before rasterisation (the rasteriser then interpolates the lit
// colours, or takes the first vertex's when shading is flat). The material is the one a
// device starts with: diffuse colour and alpha from the vertex, no ambient, specular or
// emissive part, so the global ambient adds nothing. Normals are transformed by the inverse
// transpose of world x view and not normalised; light directions are. A point light reaches
// only vertices within its range and falls off as 1 / (a0 + a1 d + a2 d^2).
#pragma once

#include "platform/Device.h"

#include <array>
#include <cstdint>

namespace quarrow::platform {

inline constexpr uint32_t kMaxActiveLights = 8;

// Whether a device takes the light: a point light needs a range from 0 to sqrt(FLT_MAX) and
// finite attenuations; a directional one a direction that is not zero.
bool ValidLight(const RLight& light);

class CVertexLighting {
  public:
    // The lights given in world space; `enabled` says which take part.
    void Prepare(const RMatrix& world, const RMatrix& view,
                 const std::array<RLight, kMaxActiveLights>& lights,
                 const std::array<bool, kMaxActiveLights>& enabled);
    // The lit colour (0xAARRGGBB) of a vertex at (x, y, z) with normal (nx, ny, nz) and
    // diffuse colour `diffuse`.
    uint32_t Light(const RVertexAny& v) const;

  private:
    struct RCameraLight {
        bool point = false;
        float colour[3] = {0, 0, 0};
        float toLight[3] = {0, 0, 0}; // directional: the unit vector towards the light
        float position[3] = {0, 0, 0};
        float range = 0, a0 = 0, a1 = 0, a2 = 0;
    };
    RMatrix worldView_;
    float normal_[3][3] = {}; // inverse transpose of world x view's upper 3 x 3
    std::array<RCameraLight, kMaxActiveLights> lights_{};
    uint32_t count_ = 0;
};

} // namespace quarrow::platform
