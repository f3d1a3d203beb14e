/*
 * Decodes BMP bytes held in memory into top-down 0xAARRGGBB pixels through SDL, and writes 32-bit
 * uncompressed BMP files. DecodeBMP first screens the header with HeaderPlausible, then lets SDL
 * load the image, converts it to ARGB8888 and copies the rows out. EncodeBMP builds the two
 * headers and the pixel rows with the little-endian Put helpers; the Get helpers serve only the
 * header check.
 */
#include "platform/Image_BMP.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace quarrow::platform {

namespace {

// BMP fields are little-endian, so the first byte is the least significant.
uint32_t Get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Get16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The decoder allocates the whole surface from the header before it reads any pixel, so the
// declared size is checked against the bytes present first.
bool HeaderPlausible(const uint8_t* data, size_t size) {
    // 18 bytes cover the 14-byte file header and the 4-byte size field that opens the info header.
    if (size < 18 || data[0] != 'B' || data[1] != 'M') return false;
    uint32_t infoSize = Get32(data + 14);
    int64_t w, h, bpp;
    uint32_t compression = 0;
    // A 12-byte info header stores width, height and bit count as 16-bit values; larger ones store
    // signed 32-bit sizes and a compression field.
    if (infoSize == 12) {
        if (size < 26) return false;
        w = Get16(data + 18);
        h = Get16(data + 20);
        bpp = Get16(data + 24);
    } else {
        if (size < 34) return false;
        w = int32_t(Get32(data + 18));
        h = int32_t(Get32(data + 22));
        bpp = Get16(data + 28);
        compression = Get32(data + 30);
    }
    // A negative height marks top-down rows; only its magnitude counts for size.
    if (h < 0) h = -h;
    if (w <= 0 || h == 0 || bpp == 0 || bpp > 32) return false;
    // The sizes are 64-bit, so the product cannot overflow before it is compared.
    if (w * h > kMaxDecodedPixels) return false;
    // Run-length data has no fixed length, so only the pixel limit applies to it.
    bool rle = compression == 1 || compression == 2; // BI_RLE8, BI_RLE4
    if (!rle) {
        // Rows are padded to 4 bytes: w=3 at 24 bpp gives (72+31)/32*4 = 12 bytes.
        int64_t stride = (w * bpp + 31) / 32 * 4;
        // The pixel data is taken to start no earlier than the end of the headers, even if the
        // stored offset is smaller.
        int64_t offset = std::max<int64_t>(Get32(data + 10), 14 + int64_t(infoSize));
        if (offset + stride * h > int64_t(size)) return false;
    }
    return true;
}

} // namespace

bool DecodeBMP(const uint8_t* data, size_t size, RDecodedImage& out) {
    if (data == nullptr || !HeaderPlausible(data, size)) return false;
    // SDL_RWFromConstMem takes an int size.
    if (size > size_t(std::numeric_limits<int>::max())) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (!rw) return false;
    // The 1 makes SDL close rw itself, success or not.
    SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
    if (!loaded) return false;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return false;
    bool ok = argb->w > 0 && argb->h > 0 && int64_t(argb->w) * argb->h <= kMaxDecodedPixels;
    if (ok) {
        if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
        RDecodedImage img;
        img.width = argb->w;
        img.height = argb->h;
        img.pixels.resize(size_t(argb->w) * size_t(argb->h));
        const auto* base = static_cast<const uint8_t*>(argb->pixels);
        // Row by row, because the surface pitch may be wider than w*4 bytes.
        for (int y = 0; y < argb->h; ++y)
            std::memcpy(img.pixels.data() + size_t(y) * size_t(argb->w),
                        base + size_t(y) * size_t(argb->pitch), size_t(argb->w) * 4);
        if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
        out = std::move(img);
    }
    SDL_FreeSurface(argb);
    return ok;
}

std::vector<uint8_t> EncodeBMP(int32_t w, int32_t h, const uint32_t* pixels) {
    if (w < 1 || h < 1 || pixels == nullptr) return {};
    uint64_t imageBytes = uint64_t(w) * uint64_t(h) * 4;
    // 54 is the header size; the total must fit the signed 32-bit size field.
    if (imageBytes > uint64_t(std::numeric_limits<int32_t>::max()) - 54) return {};
    std::vector<uint8_t> out;
    out.reserve(54 + size_t(imageBytes));
    // File header.
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(54 + imageBytes));
    Put32(out, 0);
    Put32(out, 54);
    // Info header: 32 bits, uncompressed, rows bottom-up.
    Put32(out, 40);
    Put32(out, uint32_t(w));
    // A positive height declares bottom-up rows.
    Put32(out, uint32_t(h));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, uint32_t(imageBytes));
    // 2835 pixels per metre.
    Put32(out, 2835); // 72 DPI
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    // The last row is written first; each word goes out little-endian, giving the blue, green,
    // red, alpha byte order.
    for (int32_t y = h - 1; y >= 0; --y)
        for (int32_t x = 0; x < w; ++x) Put32(out, pixels[size_t(y) * size_t(w) + size_t(x)]);
    return out;
}

} // namespace quarrow::platform
