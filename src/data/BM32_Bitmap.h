// TBitmap32: the 32-bit image every picture of the game is kept as in main memory, with its
// stream form and the optional-image encoding (a BMP file in a compressed block).
#pragma once

#include "data/Support_Stream.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarrow {

// Inclusive pixel box. An empty box has right < left.
struct RBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool operator==(const RBox&) const = default;
};

// Smallest box holding both (minimum left and top, maximum right and bottom).
RBox BoxUnion(const RBox& a, const RBox& b);

class TBitmap32 {
  public:
    static constexpr int32_t kStreamVersion = 800;

    int32_t width = 0;
    int32_t height = 0;
    // 0xAARRGGBB words, rows from the top; empty when width or height is below 1.
    std::vector<uint32_t> pixels;

    TBitmap32() = default;
    // All pixels transparent black; an empty image when w or h is below 1.
    TBitmap32(int32_t w, int32_t h);

    // An image decoded by the platform. When every alpha byte is 0 the source had no alpha
    // channel, so the image becomes fully opaque.
    static TBitmap32 FromPlatformPixels(int32_t w, int32_t h, std::vector<uint32_t> words);

    bool Empty() const { return pixels.empty(); }
    uint32_t PixelAt(int32_t x, int32_t y) const;
    void SetPixel(int32_t x, int32_t y, uint32_t word);

    // Stream form: version, width, height, and a raw block with the pixels when there are any.
    // A wrong version returns false and leaves the image unchanged; a pixel block shorter
    // than the image throws StreamError.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    // Box of the pixels whose alpha exceeds `tolerance`; (width, height, -1, -1) when none.
    RBox AlphaBox(int32_t tolerance) const;

    // Ignored when w or h is below 1 or the size is unchanged; otherwise the pixels are
    // dropped and the image holds w x h transparent black pixels.
    void SetSize(int32_t w, int32_t h);

    // Fill modes of Fill and FillRect, with colour word c of alpha a:
    // 0 set to c; 1 draw c over the pixel; 2 lower alpha by a; 3 raise alpha by a;
    // 4 take the hue and saturation of c, keep value and alpha; 5 darken and 6 lighten every
    // colour channel by (c >> 28) + 1; 7 raise a non-zero saturation by (c >> 28) + 1.
    // Modes 1 to 7 do nothing when a is 0; other modes do nothing.
    void Fill(uint32_t color, int32_t mode);
    // The same inside the rectangle, clipped to the image.
    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t mode);

    // Box-filtered scaling to w x h: each new pixel averages q x q samples of the old image
    // (q below 1 counts as 1); transparent samples add nothing but still count, so they lower
    // the alpha. Nothing happens for an empty image or a size below 1.
    void Resample(int32_t w, int32_t h, int32_t quality);

    // Puts this image into `dest` with its top-left corner at (x, y), clipped to both. Without
    // blend the words are copied; with blend transparent pixels are skipped, opaque ones
    // copied and the others mixed into the destination, which becomes opaque there.
    void DrawOnto(TBitmap32& dest, int32_t x, int32_t y, bool blend) const;

    bool operator==(const TBitmap32&) const = default;
};

// Optional image: a present flag, then a compressed block holding a BMP file. A BMP that does
// not decode reads as absent; a broken compressed block throws StreamError.
std::optional<TBitmap32> ReadBitmap(CStream& s);
// An empty image cannot be stored as a BMP and is written as absent.
void WriteBitmap(CStream& s, const std::optional<TBitmap32>& image);

} // namespace quarrow
