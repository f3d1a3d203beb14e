#include "platform/Image_PNG.h"

#include <png.h>

#include <cstring>

namespace quarrow::platform {

namespace {

std::string PngMessage(const png_image& image) {
    return image.message[0] ? std::string(image.message) : std::string("damaged PNG data");
}

png_image NewImage() {
    png_image image;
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
        error = "not a PNG file (" + PngMessage(image) + ")";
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
    bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    bool hasColor = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bytes(size_t(image.width) * image.height * 4);
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        error = "damaged PNG file (" + PngMessage(image) + ")";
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

std::vector<uint8_t> EncodePNG(int32_t w, int32_t h, const uint32_t* pixels) {
    if (w < 1 || h < 1 || w > kMaxPngSide || h > kMaxPngSide) return {};
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) {
        uint32_t v = pixels[i];
        bytes[i * 4 + 0] = uint8_t(v);
        bytes[i * 4 + 1] = uint8_t(v >> 8);
        bytes[i * 4 + 2] = uint8_t(v >> 16);
        bytes[i * 4 + 3] = uint8_t(v >> 24);
    }
    png_image image = NewImage();
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t length = 0;
    if (!png_image_write_to_memory(&image, nullptr, &length, 0, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    std::vector<uint8_t> out(length);
    if (!png_image_write_to_memory(&image, out.data(), &length, 0, bytes.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    out.resize(length);
    return out;
}

} // namespace quarrow::platform
