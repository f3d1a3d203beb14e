// PNG files in memory: decoding to 0xAARRGGBB words and writing them back.
#pragma once

#include "platform/Image_Decoded.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::platform {

struct RPngImage : RDecodedImage {
    bool hasAlpha = false;        // the file carries transparency (alpha channel or tRNS)
    bool hasColor = false;        // the file is not grayscale
};

// Longest side decoded; the pixel count is capped by kMaxDecodedPixels.
inline constexpr int32_t kMaxPngSide = 32768;

// False with `error` set when the data is not a PNG, is damaged or exceeds the limits.
bool DecodePNG(const uint8_t* data, size_t size, RPngImage& out, std::string& error);

// A PNG file with an alpha channel; empty when w or h is below 1 or above the limits.
std::vector<uint8_t> EncodePNG(int32_t w, int32_t h, const uint32_t* pixels);

} // namespace quarrow::platform
