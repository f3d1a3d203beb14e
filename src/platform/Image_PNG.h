// PNG files in memory: decoding to 0xAARRGGBB words and writing them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::platform {

struct RPngImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows from the top
    bool hasAlpha = false;        // the file carries transparency (alpha channel or tRNS)
    bool hasColor = false;        // the file is not grayscale
};

// Largest image decoded, so a hostile header cannot make us allocate without bound.
inline constexpr int32_t kMaxPngSide = 32768;
inline constexpr int64_t kMaxPngPixels = int64_t{1} << 26;

// False with `error` set when the data is not a PNG, is damaged or exceeds the limits.
bool DecodePNG(const uint8_t* data, size_t size, RPngImage& out, std::string& error);

// A PNG file with an alpha channel; empty when w or h is below 1 or above the limits.
std::vector<uint8_t> EncodePNG(int32_t w, int32_t h, const uint32_t* pixels);

} // namespace quarrow::platform
