// Saving part of the drawing region as an image file.
#pragma once

#include <cstdint>
#include <string>

namespace quarrow {

// Grabs the rectangle (clamped to the drawing region) and writes it to `hostPath`: a PNG
// with every pixel opaque when the extension is ".png" in any case, a 32-bit BMP otherwise.
// The file is written under a temporary name and renamed. False when there is nothing to
// grab or the file cannot be written.
bool Screen_Save(const std::string& hostPath, int32_t x, int32_t y, int32_t w, int32_t h);

} // namespace quarrow
