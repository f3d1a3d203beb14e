#include "graphics/Graphics_Capture.h"

#include "data/BM32_PNG.h"
#include "graphics/BM32_File.h"
#include "graphics/Graphics_D3D.h"
#include "platform/Image_BMP.h"
#include "platform/Support_File.h"

namespace quarrow {

bool Screen_Save(const std::string& hostPath, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::optional<TBitmap32> image = Display_GrabImage(x, y, w, h);
    if (!image) return false;
    if (LowerExtension(hostPath) == ".png") {
        for (uint32_t& p : image->pixels) p |= 0xFF000000u;
        return PNG_Save(*image, hostPath);
    }
    const std::vector<uint8_t> bmp =
        platform::EncodeBMP(image->width, image->height, image->pixels.data());
    return !bmp.empty() && platform::WriteFileReplacing(hostPath, bmp.data(), bmp.size());
}

} // namespace quarrow
