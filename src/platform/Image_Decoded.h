// What every image decoder of the platform layer gives back.
#pragma once

#include <cstdint>
#include <vector>

namespace quarrow::platform {

struct RDecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows from the top
};

// Largest image decoded, in pixels: a small file must not make us allocate without bound.
inline constexpr int64_t kMaxDecodedPixels = int64_t{1} << 26;

} // namespace quarrow::platform
