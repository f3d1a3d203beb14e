/*
 * Holds a 32-bit pixel image stored row by row as width times height words. It moves the image in
 * and out of streams in two ways: a versioned raw block (Read and Write) or an optional compressed
 * BMP (ReadBitmap and WriteBitmap). Pixel access outside the image reads 0 and ignores writes.
 */
#include "runner/BM32_Bitmap.h"

#include "platform/Image_BMP.h"

#include <algorithm>
#include <cstdint>

namespace quarrow {

RBox BoxUnion(const RBox& a, const RBox& b) {
    return RBox{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

TBitmap32::TBitmap32(int32_t w, int32_t h) {
    if (w < 1 || h < 1) return;
    width = w;
    height = h;
    pixels.assign(size_t(w) * size_t(h), 0);
}

// If the word count does not match w*h, the result is an empty image. When no word has a nonzero
// top byte, the source is taken as having no alpha and every pixel is made opaque.
TBitmap32 TBitmap32::FromPlatformPixels(int32_t w, int32_t h, std::vector<uint32_t> words) {
    TBitmap32 img;
    if (w < 1 || h < 1 || words.size() != size_t(w) * size_t(h)) return img;
    img.width = w;
    img.height = h;
    img.pixels = std::move(words);
    bool anyAlpha = std::any_of(img.pixels.begin(), img.pixels.end(),
                                [](uint32_t p) { return (p & 0xFF000000u) != 0; });
    if (!anyAlpha)
        for (uint32_t& p : img.pixels) p |= 0xFF000000u;
    return img;
}

uint32_t TBitmap32::PixelAt(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[size_t(y) * size_t(width) + size_t(x)];
}

void TBitmap32::SetPixel(int32_t x, int32_t y, uint32_t word) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[size_t(y) * size_t(width) + size_t(x)] = word;
}

bool TBitmap32::Read(CStream& s) {
    if (s.ReadInteger() != kStreamVersion) return false;
    int32_t w = s.ReadInteger();
    int32_t h = s.ReadInteger();
    // The block follows whenever the product is positive, even for two negative sizes.
    int64_t count = int64_t(w) * int64_t(h);
    TBitmap32 img;
    // A block exists only when w*h is positive. Its byte count is read, with a negative count
    // taken as 0, and the block must hold count words. Pixels are loaded only for two positive
    // sizes, and the stream then skips the whole block. For w=-2 and h=-3 the count is 6, so the
    // block is skipped and the image stays empty.
    if (count >= 1) {
        int32_t n = s.ReadInteger();
        int64_t blockBytes = std::max<int32_t>(n, 0);
        s.CheckCount(blockBytes, 1);
        if (uint64_t(count) > uint64_t(blockBytes) / 4)
            throw StreamError("image pixel block shorter than the image");
        size_t start = s.Position();
        if (w >= 1 && h >= 1) {
            img = TBitmap32(w, h);
            s.ReadBytes(img.pixels.data(), img.pixels.size() * 4);
        }
        s.Seek(start + size_t(blockBytes));
    }
    *this = std::move(img);
    return true;
}

void TBitmap32::Write(CStream& s) const {
    s.WriteInteger(kStreamVersion);
    s.WriteInteger(width);
    s.WriteInteger(height);
    if (Empty()) return;
    // The byte count must fit the 32-bit field.
    if (pixels.size() > size_t(INT32_MAX) / 4) throw StreamError("image too large to store");
    s.WriteInteger(int32_t(pixels.size() * 4));
    s.WriteBytes(pixels.data(), pixels.size() * 4);
}

RBox TBitmap32::AlphaBox(int32_t tolerance) const {
    // The box starts inverted, so when no pixel's alpha exceeds the tolerance, right stays below
    // left. A fully transparent 4x4 image gives {4,4,-1,-1}.
    RBox box{width, height, -1, -1};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (int32_t(pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) <= tolerance) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

std::optional<TBitmap32> ReadBitmap(CStream& s) {
    if (!s.ReadBoolean()) return std::nullopt;
    CStream block = s.ReadCompressedStream();
    platform::RDecodedImage decoded;
    if (!platform::DecodeBMP(block.Bytes().data(), block.Size(), decoded)) return std::nullopt;
    return TBitmap32::FromPlatformPixels(decoded.width, decoded.height, std::move(decoded.pixels));
}

void WriteBitmap(CStream& s, const std::optional<TBitmap32>& image) {
    std::vector<uint8_t> bmp;
    if (image && !image->Empty())
        bmp = platform::EncodeBMP(image->width, image->height, image->pixels.data());
    // A missing or empty image, or an encoder result with no bytes, is stored as the false flag
    // alone.
    if (bmp.empty()) {
        s.WriteBoolean(false);
        return;
    }
    s.WriteBoolean(true);
    s.WriteCompressedStream(CStream(std::move(bmp)));
}

} // namespace quarrow
