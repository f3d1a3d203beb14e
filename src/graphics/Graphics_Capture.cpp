/*
 * Saves a clamped rectangle of the drawing region by grabbing it from the back buffer and handing
 * the image to SaveImageFile.
 */
#include "graphics/Graphics_Capture.h"

#include "graphics/BM32_File.h"
#include "graphics/Graphics_D3D.h"

namespace quarrow {

bool Screen_Save(const std::string& hostPath, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::optional<TBitmap32> image = Display_GrabImage(x, y, w, h);
    if (!image) return false;
    return SaveImageFile(*image, hostPath);
}

} // namespace quarrow
