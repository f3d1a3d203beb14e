// PNG files in memory: decoding to 0xAARRGGBB words.
#pragma once

#include "platform/Image_Decoded.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow::platform {

struct RPngImage : RDecodedImage {
    bool hasAlpha = false; // the file carries transparency (alpha channel or tRNS)
    bool hasColor = false; // the file is not grayscale
};

// Longest side decoded; the pixel count is capped by kMaxDecodedPixels.
inline constexpr int32_t kMaxPngSide = 32768;

// False with `error` set when the data is not a PNG, is damaged or exceeds the limits.
bool DecodePNG(const uint8_t* data, size_t size, RPngImage& out, std::string& error);

} // namespace quarrow::platform
