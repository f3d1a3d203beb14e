// PNG files of TBitmap32 images: eight-bit red, green, blue and alpha, every scan line
// unfiltered, the whole zlib stream in one IDAT chunk.
#pragma once

#include "data/BM32_Bitmap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

// The file's bytes; empty for an empty image or one whose data would not fit a chunk.
std::vector<uint8_t> PNG_Encode(const TBitmap32& image);

// Writes the file in one piece under a temporary name and renames it to `path`; false when
// the image is empty or the file cannot be written.
bool PNG_Save(const TBitmap32& image, const std::string& path);

} // namespace quarrow
