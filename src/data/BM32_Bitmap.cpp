/*
 * Keeps images as row-major 0xAARRGGBB words and provides bounds-checked pixel access, a versioned
 * raw stream form, rectangle fills in eight modes, box-filtered resampling, drawing onto another
 * image, and the optional-image form that wraps a BMP in a compressed stream block. The methods
 * here that change the size all rebuild the image through the sized constructor, so pixels holds
 * width * height words. The colour-changing fill modes go through the HSV conversions of
 * BM32_Color. ReadBitmap relies on the platform BMP decoder and FromPlatformPixels.
 */
#include "data/BM32_Bitmap.h"

#include "platform/Image_BMP.h"
#include "data/BM32_Color.h"
#include "data/Support_Real.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quarrow {

RBox BoxUnion(const RBox& a, const RBox& b) {
    return RBox{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Sizes below 1 keep width, height and pixels at their empty defaults; the size_t product avoids
// int overflow, so 3 x 2 gives six zero words.
TBitmap32::TBitmap32(int32_t w, int32_t h) {
    if (w < 1 || h < 1) return;
    width = w;
    height = h;
    pixels.assign(size_t(w) * size_t(h), 0);
}

TBitmap32 TBitmap32::FromPlatformPixels(int32_t w, int32_t h, std::vector<uint32_t> words) {
    TBitmap32 img;
    // A word count that does not match w * h gives an empty image rather than one whose buffer is
    // too short for its size.
    if (w < 1 || h < 1 || words.size() != size_t(w) * size_t(h)) return img;
    img.width = w;
    img.height = h;
    img.pixels = std::move(words);
    // A single non-zero alpha byte keeps every word as given, including fully transparent ones;
    // only an all-zero alpha channel is treated as missing.
    bool anyAlpha = std::any_of(img.pixels.begin(), img.pixels.end(),
                                [](uint32_t p) { return (p & 0xFF000000u) != 0; });
    if (!anyAlpha)
        for (uint32_t& p : img.pixels) p |= 0xFF000000u;
    return img;
}

uint32_t TBitmap32::PixelAt(int32_t x, int32_t y) const {
    // Outside reads give 0, transparent black, which ColorBleed relies on at the image border.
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
    if (count >= 1) {
        int32_t n = s.ReadInteger();
        // A negative length counts as 0 bytes, which then fails the size check below because count
        // is at least 1.
        int64_t blockBytes = std::max<int32_t>(n, 0);
        s.CheckCount(blockBytes, 1);
        // Each pixel takes 4 bytes, so 10 x 10 needs at least 400. Dividing the block size, rather
        // than multiplying count by 4, avoids overflow.
        if (uint64_t(count) > uint64_t(blockBytes) / 4)
            throw StreamError("image pixel block shorter than the image");
        size_t start = s.Position();
        if (w >= 1 && h >= 1) {
            img = TBitmap32(w, h);
            s.ReadBytes(img.pixels.data(), img.pixels.size() * 4);
        }
        // Seeking to the end of the whole block skips any bytes beyond w * h * 4, and the unread
        // block of negative sizes, so the next field starts in the right place.
        s.Seek(start + size_t(blockBytes));
    }
    *this = std::move(img);
    return true;
}

void TBitmap32::Write(CStream& s) const {
    s.WriteInteger(kStreamVersion);
    s.WriteInteger(width);
    s.WriteInteger(height);
    // An empty image writes no block. This matches Read, which expects one only when width *
    // height is at least 1.
    if (Empty()) return;
    // The length field is an int32_t, so the byte count pixels * 4 must stay at or below
    // INT32_MAX.
    if (pixels.size() > size_t(INT32_MAX) / 4) throw StreamError("image too large to store");
    s.WriteInteger(int32_t(pixels.size() * 4));
    s.WriteBytes(pixels.data(), pixels.size() * 4);
}

RBox TBitmap32::AlphaBox(int32_t tolerance) const {
    // The sides start inverted so the first qualifying pixel sets all four. If no pixel qualifies,
    // right stays -1 below left, the empty-box form.
    RBox box{width, height, -1, -1};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // The alpha byte is compared as a signed value: tolerance -1 keeps every pixel, and
            // 255 or more keeps none.
            if (int32_t(pixels[size_t(y) * size_t(width) + size_t(x)] >> 24) <= tolerance) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

void TBitmap32::SetSize(int32_t w, int32_t h) {
    if (w < 1 || h < 1 || (w == width && h == height)) return;
    *this = TBitmap32(w, h);
}

namespace {

uint32_t Channel(uint32_t word, int shift) {
    return (word >> shift) & 0xFF;
}

uint32_t Word(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

RHsv HsvOf(uint32_t word) {
    return RgbToHsv(int32_t(Channel(word, 16)), int32_t(Channel(word, 8)),
                    int32_t(Channel(word, 0)));
}

uint32_t FromHsv(uint32_t alpha, const RHsv& hsv) {
    RRgb rgb = HsvToRgb(hsv.hue, hsv.saturation, hsv.value);
    return Word(alpha, uint32_t(rgb.red), uint32_t(rgb.green), uint32_t(rgb.blue));
}

// Draws c over old. An opaque destination uses a /256 blend and stays opaque; for example, a = 128
// with source channel 200 over 0 gives (128 * 200 + 128 * 0) / 256 = 100. Otherwise it uses the
// general over rule. FillRect only calls this with a non-zero alpha.
uint32_t Over(uint32_t old, uint32_t c) {
    const uint32_t a = c >> 24;
    if (a == 255) return c;
    const uint32_t oldAlpha = old >> 24;
    uint32_t out = 0;
    if (oldAlpha == 255) {
        for (int shift = 0; shift < 24; shift += 8)
            out |= (a * Channel(c, shift) + (256 - a) * Channel(old, shift)) / 256 << shift;
        return out | 0xFF000000u;
    }
    // t is the old alpha left visible under c. For example, old alpha 100 and a = 50 give t = 100
    // * 205 / 255 = 80 and alpha 130, with channels weighted 50 : 80.
    const uint32_t t = oldAlpha * (255 - a) / 255;
    const uint32_t alpha = a + t; // at least 1: a is not 0 here
    for (int shift = 0; shift < 24; shift += 8)
        out |= (a * Channel(c, shift) + t * Channel(old, shift)) / alpha << shift;
    return out | alpha << 24;
}

// Each colour channel is clamped separately; the alpha byte is copied unchanged.
uint32_t ShiftChannels(uint32_t old, int32_t by) {
    uint32_t out = old & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= uint32_t(std::clamp(int32_t(Channel(old, shift)) + by, 0, 255)) << shift;
    return out;
}

} // namespace

void TBitmap32::Fill(uint32_t color, int32_t mode) {
    FillRect(0, 0, width, height, color, mode);
}

void TBitmap32::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color, int32_t mode) {
    // Mode 0 is the only mode that writes a colour whose alpha is 0.
    if (mode < 0 || mode > 7 || (mode != 0 && (color >> 24) == 0)) return;
    // Clipping is done in 64 bits, so x + w cannot overflow. For example, x = -5 and w = 10 on an
    // 8-wide image give columns 0 to 4 (right = 5).
    const int32_t left = int32_t(std::max<int64_t>(x, 0));
    const int32_t top = int32_t(std::max<int64_t>(y, 0));
    const int32_t right = int32_t(std::min<int64_t>(int64_t(x) + w, width));
    const int32_t bottom = int32_t(std::min<int64_t>(int64_t(y) + h, height));
    if (left >= right || top >= bottom) return;
    const uint32_t a = color >> 24;
    // The step comes from the top four bits of alpha and ranges from 1 to 16; alpha 0x80 gives 8 +
    // 1 = 9.
    const int32_t step = int32_t(color >> 28) + 1;
    // The target hue and saturation are computed once, since every pixel in mode 4 takes the same
    // ones.
    const RHsv target = HsvOf(color);
    for (int32_t py = top; py < bottom; ++py)
        for (int32_t px = left; px < right; ++px) {
            uint32_t& p = pixels[size_t(py) * size_t(width) + size_t(px)];
            const uint32_t oldAlpha = p >> 24;
            switch (mode) {
            case 0:
                p = color;
                break;
            case 1:
                p = Over(p, color);
                break;
            case 2:
                // The alpha floors at 0 instead of wrapping into the colour bits.
                p = (p & 0x00FFFFFFu) | (oldAlpha > a ? oldAlpha - a : 0) << 24;
                break;
            case 3:
                p = (p & 0x00FFFFFFu) | std::min<uint32_t>(255, oldAlpha + a) << 24;
                break;
            case 4: {
                RHsv hsv = HsvOf(p);
                p = FromHsv(oldAlpha, RHsv{target.hue, target.saturation, hsv.value});
                break;
            }
            case 5:
                p = ShiftChannels(p, -step);
                break;
            case 6:
                p = ShiftChannels(p, step);
                break;
            case 7: {
                RHsv hsv = HsvOf(p);
                // A grey pixel has hue 0, so raising its saturation would tint it red; grey pixels
                // are left as they are.
                if (hsv.saturation == 0) break;
                hsv.saturation = std::min(255, hsv.saturation + step);
                p = FromHsv(oldAlpha, hsv);
                break;
            }
            }
        }
}

void TBitmap32::Resample(int32_t w, int32_t h, int32_t quality) {
    if (Empty() || w < 1 || h < 1) return;
    const int32_t q = std::max(quality, 1);
    // The old pixels are copied first, because *this is replaced by the blank new image on the
    // next line.
    const TBitmap32 old = *this;
    *this = TBitmap32(w, h);
    // The factors are new size divided by old size; sample positions divide by them to map back
    // into the old image.
    const double fx = double(w) / double(old.width), fy = double(h) / double(old.height);
    // The source column of every (new column, sample) and the source row of every (new row,
    // sample); the clamp guards against a quotient that rounds up to the old size.
    auto sources = [q](int32_t count, double factor, int32_t oldSize) {
        std::vector<int32_t> out(size_t(count) * size_t(q));
        for (int32_t n = 0; n < count; ++n)
            for (int32_t i = 0; i < q; ++i) {
                // Sample i of new index n maps to old index (n + i / q) / factor. For example, old
                // width 4, new width 2 and q = 2 give factor 0.5, so new column 1 reads old
                // columns 2 and 3.
                double at = std::floor((double(i) / q + n) / factor);
                out[size_t(n) * size_t(q) + size_t(i)] =
                    int32_t(std::clamp(at, 0.0, double(oldSize - 1)));
            }
        return out;
    };
    const std::vector<int32_t> columns = sources(w, fx, old.width);
    const std::vector<int32_t> rows = sources(h, fy, old.height);
    // The divisor counts every sample, including the transparent ones skipped below.
    const double samples = double(q) * double(q);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            int64_t sum[4] = {0, 0, 0, 0};
            for (int32_t j = 0; j < q; ++j) {
                const uint32_t* row = &old.pixels[size_t(rows[size_t(y) * size_t(q) + size_t(j)]) *
                                                  size_t(old.width)];
                for (int32_t i = 0; i < q; ++i) {
                    const uint32_t p = row[columns[size_t(x) * size_t(q) + size_t(i)]];
                    // Skipping transparent samples keeps their colour bytes out of the average;
                    // their count still lowers the result through the divisor.
                    if ((p >> 24) == 0) continue;
                    for (int c = 0; c < 4; ++c) sum[c] += Channel(p, 8 * c);
                }
            }
            uint32_t out = 0;
            // Channel c sits at bit 8 * c, so c = 3 is the alpha byte.
            for (int c = 0; c < 4; ++c)
                out |= uint32_t(std::clamp<int64_t>(RoundToInt64(double(sum[c]) / samples), 0, 255))
                       << (8 * c);
            pixels[size_t(y) * size_t(w) + size_t(x)] = out;
        }
}

void TBitmap32::DrawOnto(TBitmap32& dest, int32_t x, int32_t y, bool blend) const {
    // Clipping is done in source coordinates. A negative x skips that many source columns, so x =
    // -3 starts at column 3; a destination narrower than x leaves right at or below left, and
    // nothing is drawn.
    const int64_t left = std::max<int64_t>(0, -int64_t(x));
    const int64_t top = std::max<int64_t>(0, -int64_t(y));
    const int64_t right = std::min<int64_t>(width, int64_t(dest.width) - x);
    const int64_t bottom = std::min<int64_t>(height, int64_t(dest.height) - y);
    for (int64_t sy = top; sy < bottom; ++sy)
        for (int64_t sx = left; sx < right; ++sx) {
            const uint32_t src = pixels[size_t(sy * width + sx)];
            uint32_t& dst = dest.pixels[size_t((sy + y) * dest.width + sx + x)];
            const uint32_t a = src >> 24;
            // Without blend the whole word is copied, alpha included, so transparent pixels also
            // overwrite the destination.
            if (!blend || a == 255) {
                dst = src;
                continue;
            }
            if (a == 0) continue;
            // The mix uses the same /256 weights as Over's opaque branch, and the result is opaque
            // whatever the destination alpha was.
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8)
                out |= (a * Channel(src, shift) + (256 - a) * Channel(dst, shift)) / 256 << shift;
            dst = out;
        }
}

std::optional<TBitmap32> ReadBitmap(CStream& s) {
    // An absent flag ends the field; no compressed block follows it.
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
    // An empty encoding is also written as absent, so no empty block is ever stored.
    if (bmp.empty()) {
        s.WriteBoolean(false);
        return;
    }
    s.WriteBoolean(true);
    s.WriteCompressedStream(CStream(std::move(bmp)));
}

} // namespace quarrow
