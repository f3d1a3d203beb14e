// Windows BMP files in memory: decoding to 0xAARRGGBB words and writing 32-bit files.
#pragma once

#include "platform/Image_Decoded.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarrow::platform {

// False for anything that is not a BMP we can decode (including images above the limit).
// Sources without an alpha channel decode opaque; a 32-bit source keeps its alpha bytes
// unless all of them are 0.
bool DecodeBMP(const uint8_t* data, size_t size, RDecodedImage& out);

// A 32-bit uncompressed BMP (bottom-up rows, blue, green, red, alpha bytes). Returns an empty
// vector when w or h is below 1 or the file would exceed 2 GiB.
std::vector<uint8_t> EncodeBMP(int32_t w, int32_t h, const uint32_t* pixels);

} // namespace quarrow::platform
