/*
 * Edits TBitmap32 pixel words in place for transparency. It replaces colour keys, masks alpha by
 * another image's brightness, softens alpha around fully transparent pixels, and copies colours
 * into transparent pixels. MakeTransparent is a preset of ReplaceColor. SmoothEdges and ColorBleed
 * both treat alpha-0 pixels as the places they act around, scanning rows from the top.
 */
#include "data/BM32_Effect.h"

#include <algorithm>
#include <cstdlib>

namespace quarrow {

namespace {

// A negative tolerance matches nothing, so ReplaceColor then changes no pixel.
bool Near(uint32_t a, uint32_t b, int shift, int32_t tolerance) {
    return std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) <= tolerance;
}

} // namespace

void ReplaceColor(TBitmap32& img, uint32_t from, uint32_t to, int32_t tolerance, bool compareAlpha,
                  bool setAlpha) {
    for (uint32_t& p : img.pixels) {
        if (!Near(p, from, 16, tolerance) || !Near(p, from, 8, tolerance) ||
            !Near(p, from, 0, tolerance))
            continue;
        if (compareAlpha && !Near(p, from, 24, tolerance)) continue;
        // The colour bytes always come from `to`; only the alpha source depends on setAlpha.
        uint32_t alpha = setAlpha ? (to & 0xFF000000u) : (p & 0xFF000000u);
        p = alpha | (to & 0x00FFFFFFu);
    }
}

void AlphaFromImage(TBitmap32& img, const TBitmap32& other) {
    const int32_t w = std::min(img.width, other.width), h = std::min(img.height, other.height);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = img.pixels[size_t(y) * size_t(img.width) + size_t(x)];
            const uint32_t o = other.pixels[size_t(y) * size_t(other.width) + size_t(x)];
            const uint32_t sum = (o >> 16 & 0xFF) + (o >> 8 & 0xFF) + (o & 0xFF);
            // For example, alpha 200 and a mask pixel (255, 255, 0) with sum 510 give 200 * 510 /
            // 765 = 133. The largest product, 255 * 765, fits in 32 bits.
            p = (p & 0x00FFFFFFu) | (p >> 24) * sum / 765 << 24;
        }
}

void MakeTransparent(TBitmap32& img, int32_t tolerance) {
    if (img.Empty()) return;
    // The key is the bottom-left pixel, in the last row and column 0.
    uint32_t key = img.PixelAt(0, img.height - 1);
    // Alpha is not compared, and `to` has alpha 0, so every matching pixel becomes the key colour
    // with alpha 0.
    ReplaceColor(img, key, key & 0x00FFFFFFu, tolerance, false, true);
}

void SmoothEdges(TBitmap32& img) {
    const int32_t w = img.width, h = img.height;
    auto at = [&](int32_t x, int32_t y) -> uint32_t& {
        return img.pixels[size_t(y) * size_t(w) + size_t(x)];
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Alpha is lowered in place. A pixel brought from 32 to 0 before the scan reaches it
            // then acts as a seed itself, while one already passed does not.
            if ((at(x, y) >> 24) != 0) continue;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny)
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    uint32_t& q = at(nx, ny);
                    // Subtracting 32 << 24 touches only the alpha byte, because that byte is at
                    // least 32. The seed itself has alpha 0 and is skipped.
                    if ((q >> 24) >= 32) q -= 32u << 24;
                }
        }
}

void ColorBleed(TBitmap32& img) {
    const int32_t w = img.width, h = img.height;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t& p = img.pixels[size_t(y) * size_t(w) + size_t(x)];
            // A filled pixel keeps alpha 0, so it never serves as a source, and colour spreads
            // only one pixel from visible ones.
            if ((p >> 24) != 0) continue;
            // Outside pixels read as 0, which is never visible.
            for (uint32_t n : {img.PixelAt(x - 1, y), img.PixelAt(x + 1, y), img.PixelAt(x, y - 1),
                               img.PixelAt(x, y + 1)}) {
                if ((n >> 24) != 0) {
                    p = n & 0x00FFFFFFu;
                    break;
                }
            }
        }
}

} // namespace quarrow
