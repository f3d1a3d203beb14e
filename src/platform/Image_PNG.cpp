/*
 * Decodes PNG bytes through libpng's simplified png_image API. Begin-read parses the header, and
 * the size is checked against kMaxPngSide and kMaxDecodedPixels before any pixel buffer exists.
 * Finish-read then converts to BGRA bytes, which are packed into 0xAARRGGBB words. Every failure
 * path frees the image.
 */
#include "platform/Image_PNG.h"

#include <png.h>

#include <cstring>

namespace quarrow::platform {

namespace {

// libpng's own words without the name of its function in front ("png_...: "), which means
// nothing to whoever made the file.
std::string PngMessage(const png_image& image) {
    std::string m = image.message;
    const size_t colon = m.find(": ");
    // Only a prefix shaped like "png_x: " is stripped, so "png_x: y" becomes "y"; other messages
    // stay whole.
    if (m.rfind("png_", 0) == 0 && colon != std::string::npos) m.erase(0, colon + 2);
    return m.empty() ? std::string("damaged data") : m;
}

png_image NewImage() {
    png_image image;
    // The simplified API needs a zeroed struct with its version set before begin-read.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return image;
}

} // namespace

bool DecodePNG(const uint8_t* data, size_t size, RPngImage& out, std::string& error) {
    out = RPngImage{};
    // The simplified API reports failures in the struct and never jumps across our frames.
    png_image image = NewImage();
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        error = "not a PNG image";
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > uint32_t(kMaxPngSide) ||
        image.height > uint32_t(kMaxPngSide) ||
        int64_t(image.width) * int64_t(image.height) > kMaxDecodedPixels) {
        error = "PNG image too large (" + std::to_string(image.width) + "x" +
                std::to_string(image.height) + ")";
        png_image_free(&image);
        return false;
    }
    // Read before the next line overwrites format with the requested output layout.
    bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    bool hasColor = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bytes(size_t(image.width) * image.height * 4);
    // Stride 0 lets libpng derive it from width and format; no background or colormap is given.
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        error = "damaged PNG image (" + PngMessage(image) + ")";
        png_image_free(&image);
        return false;
    }
    out.width = int32_t(image.width);
    out.height = int32_t(image.height);
    out.hasAlpha = hasAlpha;
    out.hasColor = hasColor;
    out.pixels.resize(bytes.size() / 4);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const uint8_t* p = &bytes[i * 4];
        out.pixels[i] =
            uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return true;
}

} // namespace quarrow::platform
