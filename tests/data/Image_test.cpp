/*
 * Covers 32-bit bitmaps and their conversions: the versioned stream form of TBitmap32, pixel
 * access and alpha bounds, BMP decoding and encoding, the optional image form, and the
 * transparency effects. In the stream form, version 800, width and height are followed by a
 * length-prefixed pixel block, which is absent for images with a zero or a single negative
 * dimension. The optional form is an existence flag followed by a compressed BMP. Expected bytes
 * are built with Le32 and Ints, so they do not depend on the writers under test.
 */
#include "platform/Image_BMP.h"
#include "data/BM32_Bitmap.h"
#include "data/BM32_Effect.h"

#include <gtest/gtest.h>

using namespace quarrow;

namespace {

// Produces little-endian bytes through the unsigned form, so -1 gives four 0xFF bytes.
std::vector<uint8_t> Le32(int32_t v) {
    auto u = uint32_t(v);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// Writes the values and rewinds, so the stream is ready to read from its first integer.
CStream Ints(std::initializer_list<int32_t> values) {
    CStream s;
    for (int32_t v : values) s.WriteInteger(v);
    s.Seek(0);
    return s;
}

// Replaces the pixel vector wholesale; callers pass w*h values in row-major order, which is how
// PixelAt indexes them (2x2 {1,2,3,4}: (1,0) is 2).
TBitmap32 Make(int32_t w, int32_t h, std::vector<uint32_t> px) {
    TBitmap32 img(w, h);
    img.pixels = std::move(px);
    return img;
}

TEST(Bitmap, StreamBytesAreHandComputed) {
    // Header integers are 800, 2, 1 and 8, where 8 is the block length: 2 pixels times 4 bytes.
    TBitmap32 img = Make(2, 1, {0x80112233u, 0xFF445566u});
    CStream s;
    img.Write(s);
    std::vector<uint8_t> expected;
    for (int32_t v : {800, 2, 1, 8})
        for (uint8_t b : Le32(v)) expected.push_back(b);
    // Blue, green, red, alpha for each pixel.
    for (uint8_t b : {0x33, 0x22, 0x11, 0x80, 0x66, 0x55, 0x44, 0xFF}) expected.push_back(b);
    EXPECT_EQ(s.Bytes(), expected);

    s.Seek(0);
    TBitmap32 back;
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(back, img);
    // Nothing remains, so the reader consumed exactly the header and the 8-byte block.
    EXPECT_EQ(s.Remaining(), 0u);
}

TEST(Bitmap, ImageWithoutPixelsHasNoBlock) {
    // Each size has a zero or exactly one negative dimension, so no block follows. The 77 sitting
    // where a block length would be must still be the next integer, and the earlier 2x2 image is
    // replaced by an empty one of width 0.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {0, 0}, {-3, 4}}) {
        CStream s = Ints({800, w, h, 77});
        TBitmap32 img(2, 2);
        ASSERT_TRUE(img.Read(s));
        EXPECT_TRUE(img.Empty());
        EXPECT_EQ(img.width, 0);
        EXPECT_EQ(s.ReadInteger(), 77) << w << "x" << h;
    }
    CStream out;
    // An empty image writes only version, width and height: three integers, 12 bytes.
    TBitmap32().Write(out);
    EXPECT_EQ(out.Size(), 12u);
}

TEST(Bitmap, TwoNegativeSizesStillCarryABlockWhichIsSkipped) {
    // The block length 8 covers the integers 1 and 2, which are skipped, so 99 is read next.
    CStream s = Ints({800, -1, -2, 8, 1, 2, 99});
    TBitmap32 img;
    ASSERT_TRUE(img.Read(s));
    EXPECT_TRUE(img.Empty());
    EXPECT_EQ(s.ReadInteger(), 99);
}

TEST(Bitmap, WrongVersionFailsAndLeavesTheImage) {
    TBitmap32 img = Make(1, 1, {0xFF010203u});
    TBitmap32 before = img;
    // Version 710 is rejected, and the pixel that was already there stays as it was.
    CStream s = Ints({710, 1, 1, 4, 0});
    EXPECT_FALSE(img.Read(s));
    EXPECT_EQ(img, before);
}

TEST(Bitmap, LongerBlockIsSkippedShortOrHugeFailsCleanly) {
    // Block length 8 for a 1x1 image: the first 4 bytes are the pixel, the extra integer 5 is
    // skipped, and 42 follows.
    CStream longer = Ints({800, 1, 1, 8, int32_t(0xFF0000FFu), 5, 42});
    TBitmap32 img;
    ASSERT_TRUE(img.Read(longer));
    EXPECT_EQ(img.PixelAt(0, 0), 0xFF0000FFu);
    EXPECT_EQ(longer.ReadInteger(), 42);

    struct Case {
        int32_t w, h, n;
    };
    // Each case throws: 2x2 needs 16 bytes but 12 are claimed; the two huge sizes claim far more
    // pixels than their short blocks hold; the length is negative; or a length of 1000 has only 12
    // bytes behind it.
    for (Case c : {Case{2, 2, 12}, Case{INT32_MAX, INT32_MAX, 4}, Case{65536, 65536, 16},
                   Case{1, 1, -4}, Case{1, 1, 1000}}) {
        CStream s = Ints({800, c.w, c.h, c.n, 0, 0, 0});
        TBitmap32 t;
        EXPECT_THROW(t.Read(s), StreamError) << c.w << "x" << c.h << " n=" << c.n;
    }
}

// Coordinates outside the image, and any read from a zero-height image, give 0 rather than an
// error.
TEST(Bitmap, PixelAtOutsideIsTransparentBlack) {
    TBitmap32 img = Make(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(img.PixelAt(1, 1), 4u);
    EXPECT_EQ(img.PixelAt(1, 0), 2u);
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
        EXPECT_EQ(img.PixelAt(x, y), 0u);
    EXPECT_EQ(TBitmap32(3, 0).PixelAt(0, 0), 0u);
}

TEST(Bitmap, PlatformPixelsWithoutAnyAlphaBecomeOpaque) {
    // No pixel has a nonzero alpha byte, so both get alpha 0xFF. A single pixel with alpha 1 is
    // enough to leave every pixel unchanged.
    TBitmap32 noAlpha = TBitmap32::FromPlatformPixels(2, 1, {0x00123456u, 0x00000000u});
    EXPECT_EQ(noAlpha.pixels, (std::vector<uint32_t>{0xFF123456u, 0xFF000000u}));
    TBitmap32 someAlpha = TBitmap32::FromPlatformPixels(2, 1, {0x00123456u, 0x01000000u});
    EXPECT_EQ(someAlpha.pixels, (std::vector<uint32_t>{0x00123456u, 0x01000000u}));
}

TEST(Bitmap, AlphaBoxUsesStrictlyGreaterThanTolerance) {
    // Alphas are 0x10 at (1,2) and 0x80 at (3,1). Tolerance 0 keeps both, giving left 1, top 1,
    // right 3, bottom 2. Tolerance 0x10 drops the pixel equal to it, leaving (3,1). Tolerance 0x80
    // keeps none, and the box comes back inverted.
    TBitmap32 img(5, 4);
    img.SetPixel(1, 2, 0x10000000u);
    img.SetPixel(3, 1, 0x80000000u);
    EXPECT_EQ(img.AlphaBox(0), (RBox{1, 1, 3, 2}));
    EXPECT_EQ(img.AlphaBox(0x10), (RBox{3, 1, 3, 1}));
    RBox none = img.AlphaBox(0x80);
    EXPECT_LT(none.right, none.left);
    EXPECT_LT(none.bottom, none.top);
    // An empty result is neutral in a union.
    EXPECT_EQ(BoxUnion(none, RBox{2, 3, 4, 3}), (RBox{2, 3, 4, 3}));
}

// --- BMP files ---

std::vector<uint8_t> Bmp24(int32_t w, int32_t h, const std::vector<std::vector<uint8_t>>& rows) {
    // rows as stored in the file (bottom-up when h > 0), each already padded to 4 bytes.
    std::vector<uint8_t> data = {'B', 'M'};
    // The file-size field is the 54 header bytes plus every row byte; rows arrive pre-padded, so
    // the caller decides the padding.
    size_t body = 0;
    for (auto& r : rows) body += r.size();
    auto put = [&](int32_t v) {
        for (uint8_t b : Le32(v)) data.push_back(b);
    };
    // The file header holds the size, a zero reserved word and pixel offset 54, then the 40-byte
    // info header opens with its own size.
    put(int32_t(54 + body));
    put(0);
    put(54);
    put(40);
    put(w);
    put(h);
    // One colour plane and 24 bits per pixel, written as two 16-bit little-endian values.
    data.insert(data.end(), {1, 0, 24, 0});
    // Six zero integers fill the remaining info-header fields (compression, image size, two
    // resolutions, two palette counts), so the headers total 14 + 40 = 54 bytes.
    for (int i = 0; i < 6; ++i) put(0);
    for (auto& r : rows) data.insert(data.end(), r.begin(), r.end());
    return data;
}

TEST(BmpFile, Decodes24BitBottomUpAndTopDownAsOpaque) {
    // 2 x 2, rows padded from 6 to 8 bytes. File order bottom row first.
    std::vector<std::vector<uint8_t>> rows = {{1, 2, 3, 4, 5, 6, 0, 0},
                                              {7, 8, 9, 10, 11, 12, 0, 0}};
    platform::RDecodedImage img;
    auto file = Bmp24(2, 2, rows);
    ASSERT_TRUE(platform::DecodeBMP(file.data(), file.size(), img));
    ASSERT_EQ(img.width, 2);
    ASSERT_EQ(img.height, 2);
    // Bytes are blue, green, red. The first file row is the bottom one, so the top row decodes
    // from 7..12 as 0xFF090807 and 0xFF0C0B0A. Every pixel gets alpha 0xFF.
    EXPECT_EQ(img.pixels,
              (std::vector<uint32_t>{0xFF090807u, 0xFF0C0B0Au, 0xFF030201u, 0xFF060504u}));

    // A negative height marks top-down storage, so the same rows now decode in file order.
    auto topDown = Bmp24(2, -2, rows);
    ASSERT_TRUE(platform::DecodeBMP(topDown.data(), topDown.size(), img));
    EXPECT_EQ(img.pixels,
              (std::vector<uint32_t>{0xFF030201u, 0xFF060504u, 0xFF090807u, 0xFF0C0B0Au}));
}

TEST(BmpFile, EncodedFileHasTheExpectedHeaderAndDecodesBack) {
    std::vector<uint32_t> px = {0x80FF0000u, 0x00000000u, 0xFF00FF00u,
                                0x010000FFu, 0x7F123456u, 0xFFFFFFFFu};
    std::vector<uint8_t> file = platform::EncodeBMP(3, 2, px.data());
    // Each row is 3*4 = 12 bytes and needs no padding, giving 24 pixel bytes after the 54-byte
    // header, so the size field at offset 2 reads 78.
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2, file.begin() + 6), Le32(78));
    // Offset 28 holds the bits per pixel, here 32.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 28, file.begin() + 30),
              (std::vector<uint8_t>{32, 0}));
    // First stored row is the bottom one: pixel (0, 1) = 0x010000FF as B, G, R, A.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 58),
              (std::vector<uint8_t>{0xFF, 0, 0, 0x01}));

    platform::RDecodedImage img;
    ASSERT_TRUE(platform::DecodeBMP(file.data(), file.size(), img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    // The decoded pixels equal the input exactly, alpha included, even the 0 and 1 alphas.
    EXPECT_EQ(img.pixels, px);
    // A zero width yields an empty vector instead of a file.
    EXPECT_TRUE(platform::EncodeBMP(0, 4, px.data()).empty());
}

TEST(BmpFile, RejectsGarbageTruncationAndImpossibleSizes) {
    platform::RDecodedImage img;
    std::vector<uint8_t> junk = {'B', 'M', 1, 2, 3};
    // Five bytes are too few for any header.
    EXPECT_FALSE(platform::DecodeBMP(junk.data(), junk.size(), img));
    std::vector<uint8_t> notBmp(100, 0x41);
    // A buffer without the BM signature is refused.
    EXPECT_FALSE(platform::DecodeBMP(notBmp.data(), notBmp.size(), img));

    auto file = Bmp24(2, 2, {{1, 2, 3, 4, 5, 6, 0, 0}, {7, 8, 9, 10, 11, 12, 0, 0}});
    // The last row is cut short by five bytes.
    EXPECT_FALSE(platform::DecodeBMP(file.data(), file.size() - 5, img));

    // A header claiming 60000 x 60000 pixels in a few bytes.
    auto huge = Bmp24(60000, 60000, {{1, 2, 3, 0}});
    // 60000 x 60000 claims 3.6 billion pixels while only 4 pixel bytes follow.
    EXPECT_FALSE(platform::DecodeBMP(huge.data(), huge.size(), img));
    auto zeroWidth = Bmp24(0, 2, {});
    EXPECT_FALSE(platform::DecodeBMP(zeroWidth.data(), zeroWidth.size(), img));
    EXPECT_EQ(img.width, 0) << "failures leave the output alone";
}

// --- Optional image ---

TEST(OptionalImage, RoundTripAbsentAndPresent) {
    TBitmap32 img = Make(2, 2, {0xFF102030u, 0x80405060u, 0x00708090u, 0xFFA0B0C0u});
    CStream s;
    // Present, absent and empty bitmaps in a row, with the empty one reading back as absent. The
    // trailing 5 shows that each read consumed only its own bytes.
    WriteBitmap(s, img);
    WriteBitmap(s, std::nullopt);
    WriteBitmap(s, TBitmap32());
    s.WriteInteger(5);
    s.Seek(0);
    std::optional<TBitmap32> a = ReadBitmap(s);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(*a, img);
    EXPECT_FALSE(ReadBitmap(s).has_value());
    EXPECT_FALSE(ReadBitmap(s).has_value());
    EXPECT_EQ(s.ReadInteger(), 5);
}

TEST(OptionalImage, LayoutIsFlagThenCompressedBmp) {
    TBitmap32 img = Make(1, 1, {0xFF000000u});
    CStream s;
    WriteBitmap(s, img);
    s.Seek(0);
    // Flag 1, followed by a compressed stream holding exactly what EncodeBMP produces for the
    // pixels.
    EXPECT_EQ(s.ReadInteger(), 1);
    CStream bmp = s.ReadCompressedStream();
    EXPECT_EQ(bmp.Bytes(), platform::EncodeBMP(1, 1, img.pixels.data()));
    CStream absent;
    WriteBitmap(absent, std::nullopt);
    // An absent image is only the flag 0 in four bytes.
    EXPECT_EQ(absent.Bytes(), Le32(0));
}

TEST(OptionalImage, UndecodableBmpReadsAsAbsentAndReadingContinues) {
    CStream s;
    s.WriteBoolean(true);
    CStream junk;
    junk.WriteString("definitely not a bitmap");
    s.WriteCompressedStream(junk);
    s.WriteInteger(1234);
    s.Seek(0);
    // The block is not a BMP, so the image reads as absent, yet the whole block is consumed and
    // 1234 comes next.
    EXPECT_FALSE(ReadBitmap(s).has_value());
    EXPECT_EQ(s.ReadInteger(), 1234);
}

TEST(OptionalImage, AlphaFreeBitmapReadsOpaque) {
    TBitmap32 img = Make(2, 1, {0x00FF0000u, 0x0000FF00u});
    CStream s;
    WriteBitmap(s, img);
    s.Seek(0);
    auto back = ReadBitmap(s);
    ASSERT_TRUE(back.has_value());
    // Neither pixel has any alpha, so both come back with alpha 0xFF after passing through the
    // BMP.
    EXPECT_EQ(back->pixels, (std::vector<uint32_t>{0xFFFF0000u, 0xFF00FF00u}));
}

// --- Transparency treatments ---

TEST(Effect, KeyThenBleedGivesTransparentPixelsTheirNeighbourColour) {
    const uint32_t G = 0xFF00FF00u, R = 0xFFFF0000u, B = 0xFF0000FFu;
    // 3 x 2 with the bottom-left key pure green.
    TBitmap32 img = Make(3, 2, {R, G, B, G, 0xFF00FE00u, G});
    // The key is the bottom-left pixel, pure green 0xFF00FF00. The three pure green pixels drop to
    // alpha 0 and keep their colour, while 0xFF00FE00, one step off, stays opaque.
    MakeTransparent(img);
    EXPECT_EQ(img.pixels,
              (std::vector<uint32_t>{R, 0x0000FF00u, B, 0x0000FF00u, 0xFF00FE00u, 0x0000FF00u}));
    ColorBleed(img);
    // (1,0): left neighbour R. (0,1): left outside, right visible 0x00FE00.
    // (2,1): left visible 0x00FE00.
    EXPECT_EQ(img.pixels,
              (std::vector<uint32_t>{R, 0x00FF0000u, B, 0x0000FE00u, 0xFF00FE00u, 0x0000FE00u}));
}

// The centre is at index 4, with left at 3, right at 5, above at 1 and below at 7. In case 0 the
// left neighbour has alpha 1, which counts as visible, so its colour 2 wins. With left
// transparent, right gives 3; then above gives 1; then below gives 4. With no visible neighbour
// the centre stays 0. The result always keeps alpha 0.
TEST(Effect, BleedOrderIsLeftRightAboveBelowAndUsesOnlyVisibleNeighbours) {
    const uint32_t T = 0x00000000u;
    struct Case {
        std::vector<uint32_t> px;
        uint32_t expected;
    };
    // 3 x 3 with the centre transparent: order of preference left, right, above, below.
    std::vector<Case> cases = {
        {{T, 0xFF000001u, T, 0x01000002u, T, 0xFF000003u, T, 0xFF000004u, T}, 0x00000002u},
        {{T, 0xFF000001u, T, T, T, 0xFF000003u, T, 0xFF000004u, T}, 0x00000003u},
        {{T, 0xFF000001u, T, T, T, T, T, 0xFF000004u, T}, 0x00000001u},
        {{T, T, T, T, T, T, T, 0xFF000004u, T}, 0x00000004u},
        {{T, T, T, T, T, T, T, T, T}, 0x00000000u},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        TBitmap32 img = Make(3, 3, cases[i].px);
        ColorBleed(img);
        EXPECT_EQ(img.PixelAt(1, 1), cases[i].expected) << "case " << i;
    }
}

TEST(Effect, ReplaceColorToleranceAndAlphaOptions) {
    TBitmap32 img = Make(3, 1, {0x80101010u, 0x40131313u, 0xFF141010u});
    TBitmap32 a = img;
    // Tolerance 3 compares colour channels: 0x131313 is 3 from 0x101010 and matches, while
    // 0x141010 is 4 away and does not. With both flags false, alpha is ignored when matching and
    // the pixel's own alpha is kept.
    ReplaceColor(a, 0xFF101010u, 0x11ABCDEFu, 3, false, false);
    EXPECT_EQ(a.pixels, (std::vector<uint32_t>{0x80ABCDEFu, 0x40ABCDEFu, 0xFF141010u}));
    TBitmap32 b = img;
    // With both flags true, alpha must also be within tolerance (0x80 is 2 from 0x7E, 0x40 is
    // not), and the replacement's alpha 0x11 is written as well.
    ReplaceColor(b, 0x7E101010u, 0x11ABCDEFu, 3, true, true);
    EXPECT_EQ(b.pixels, (std::vector<uint32_t>{0x11ABCDEFu, 0x40131313u, 0xFF141010u}));
}

TEST(Effect, SmoothEdgesTakesAlphaOncePerTransparentNeighbourInRowOrder) {
    // One row: [0, 255, 40, 0]. Pixel 0 reduces pixel 1 to 223; pixel 3 reduces pixel 2 to 8.
    TBitmap32 img = Make(4, 1, {0x00000000u, 0xFF000000u, 0x28000000u, 0x00000000u});
    // Each transparent neighbour takes 32 off the alpha: 255 - 32 = 223 and 40 - 32 = 8.
    SmoothEdges(img);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0, 0xDF000000u, 0x08000000u, 0}));
    // A pixel brought to 0 becomes transparent itself and reduces its later neighbours.
    TBitmap32 chain = Make(3, 1, {0x00000000u, 0x20000000u, 0xFF000000u});
    // Pixel 1 (alpha 32) falls to 0 because of pixel 0, then counts as transparent for pixel 2,
    // which falls to 223.
    SmoothEdges(chain);
    EXPECT_EQ(chain.pixels, (std::vector<uint32_t>{0, 0, 0xDF000000u}));
}

} // namespace
