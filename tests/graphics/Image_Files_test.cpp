// JPEG and GIF files: decoding, the composed frames of an animation, and bad files.
#include "platform/Image_GIF.h"
#include "platform/Image_JPEG.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace quarrow::test {
namespace {

using namespace quarrow::platform;

int Channel(uint32_t w, int c) {
    return int((w >> (8 * c)) & 0xFF);
}

// Two colours, one per 16 x 16 block, so that neither the 8 x 8 transform nor the halved
// chroma mixes them.
std::vector<uint32_t> TwoBlocks() {
    std::vector<uint32_t> px(32 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            px[size_t(y) * 32 + size_t(x)] = x < 16 ? 0x00C04020 : 0x8020A0E0;
    return px;
}

TEST(JpegFiles, DecodeToOpaquePixelsCloseToTheOriginal) {
    std::vector<uint32_t> px = TwoBlocks();
    std::vector<uint8_t> file = EncodeJPEG(32, 16, px.data(), 100);
    ASSERT_FALSE(file.empty());
    RDecodedImage img;
    std::string error;
    ASSERT_TRUE(DecodeJPEG(file.data(), file.size(), img, error)) << error;
    ASSERT_EQ(img.width, 32);
    ASSERT_EQ(img.height, 16);
    // Lossy: every channel within 3 of the original, away from the edge between the blocks
    // where the decoder's upsampling blends the halved chroma; alpha always opaque.
    for (size_t i = 0; i < px.size(); ++i) {
        int x = int(i % 32);
        if (x >= 12 && x < 20) continue;
        for (int c = 0; c < 3; ++c)
            ASSERT_NEAR(Channel(img.pixels[i], c), Channel(px[i], c), 3) << i;
        ASSERT_EQ(img.pixels[i] >> 24, 0xFFu);
    }
}

TEST(JpegFiles, BadFilesFailWithoutAllocatingTheirSize) {
    std::vector<uint32_t> px = TwoBlocks();
    std::vector<uint8_t> file = EncodeJPEG(32, 16, px.data(), 90);
    RDecodedImage img;
    std::string error;
    // The frame header (SOF0: FF C0, length, precision, height, width) made to claim
    // 65500 x 65500 pixels.
    std::vector<uint8_t> huge = file;
    for (size_t i = 0; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xFF, huge[i + 6] = 0xDC, huge[i + 7] = 0xFF, huge[i + 8] = 0xDC;
            break;
        }
    EXPECT_FALSE(DecodeJPEG(huge.data(), huge.size(), img, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    // Cut inside the headers: nothing to decode.
    EXPECT_FALSE(DecodeJPEG(file.data(), 40, img, error));
    const uint8_t notJpeg[] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    EXPECT_FALSE(DecodeJPEG(notJpeg, sizeof notJpeg, img, error));
    EXPECT_TRUE(img.pixels.empty());
    // Cut in the middle of the pixel data (after the start-of-scan marker FF DA): the image
    // decodes, its missing part filled.
    size_t sos = 0;
    while (sos + 1 < file.size() && !(file[sos] == 0xFF && file[sos + 1] == 0xDA)) ++sos;
    ASSERT_LT(sos + 20, file.size());
    ASSERT_TRUE(DecodeJPEG(file.data(), sos + 20, img, error)) << error;
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.pixels.size(), 32u * 16u);
}

// Frame 0 covers the 4 x 3 screen with a transparent middle pixel; frame 1 is 2 x 1 at
// (2, 2) with its left pixel transparent.
RGifImage TwoFrames(int32_t firstDisposal) {
    RGifImage gif;
    gif.width = 4;
    gif.height = 3;
    RGifFrame a;
    a.width = 4, a.height = 3, a.disposal = firstDisposal, a.delay = 7;
    a.pixels.assign(12, 0xFFFF0000);
    a.pixels[5] = 0x00000000;
    a.pixels[11] = 0xFF0000FF;
    RGifFrame b;
    b.left = 2, b.top = 2, b.width = 2, b.height = 1, b.disposal = kGifRestoreBackground;
    b.pixels = {0x00000000, 0xFF00FF00};
    gif.frames = {a, b};
    return gif;
}

TEST(GifFiles, DecodeEveryFrameWithItsPlaceTransparencyAndDisposal) {
    for (bool interlace : {false, true}) {
        RGifImage gif = TwoFrames(kGifDoNotDispose);
        std::vector<uint8_t> file = EncodeGIF(gif, interlace);
        ASSERT_FALSE(file.empty());
        RGifImage got;
        std::string error;
        ASSERT_TRUE(DecodeGIF(file.data(), file.size(), got, error)) << error;
        EXPECT_EQ(got.width, 4);
        EXPECT_EQ(got.height, 3);
        ASSERT_EQ(got.frames.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            const RGifFrame &w = gif.frames[i], &g = got.frames[i];
            EXPECT_EQ(g.left, w.left);
            EXPECT_EQ(g.top, w.top);
            EXPECT_EQ(g.width, w.width);
            EXPECT_EQ(g.height, w.height);
            EXPECT_EQ(g.pixels, w.pixels) << "frame " << i << " interlaced " << interlace;
            EXPECT_EQ(g.disposal, w.disposal);
            EXPECT_EQ(g.delay, w.delay);
        }
    }
}

TEST(GifFiles, InterlacedRowsLandInTheirPlace) {
    // Nine rows reach every pass of the interlacing.
    RGifImage gif;
    gif.width = 1;
    gif.height = 9;
    RGifFrame f;
    f.width = 1, f.height = 9;
    for (uint32_t y = 0; y < 9; ++y) f.pixels.push_back(0xFF000000u | (y * 20));
    gif.frames = {f};
    std::vector<uint8_t> file = EncodeGIF(gif, true);
    RGifImage got;
    std::string error;
    ASSERT_TRUE(DecodeGIF(file.data(), file.size(), got, error)) << error;
    EXPECT_EQ(got.frames.at(0).pixels, f.pixels);
}

TEST(GifFiles, FramesComposeOnTheCanvasKeptOnlyWhenNotDisposed) {
    const uint32_t canvas = 0xFF408000; // the sprite loader's red 0x40, green 0x80, blue 0
    const uint32_t R = 0xFFFF0000, B = 0xFF0000FF, G = 0xFF00FF00, C = canvas;
    std::vector<RDecodedImage> kept = ComposeGIF(TwoFrames(kGifDoNotDispose), canvas);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].pixels, (std::vector<uint32_t>{R, R, R, R, R, C, R, R, R, R, R, B}));
    EXPECT_EQ(kept[1].pixels, (std::vector<uint32_t>{R, R, R, R, R, C, R, R, R, R, R, G}));
    std::vector<RDecodedImage> cleared = ComposeGIF(TwoFrames(kGifDisposalNone), canvas);
    ASSERT_EQ(cleared.size(), 2u);
    EXPECT_EQ(cleared[0].pixels, kept[0].pixels);
    EXPECT_EQ(cleared[1].pixels, (std::vector<uint32_t>{C, C, C, C, C, C, C, C, C, C, C, G}));
}

TEST(GifFiles, BadFilesFailOrKeepTheFramesBeforeTheDamage) {
    std::vector<uint8_t> file = EncodeGIF(TwoFrames(kGifDoNotDispose));
    RGifImage got;
    std::string error;
    // Logical screen: bytes 6-9 (width, height, little-endian).
    std::vector<uint8_t> bigScreen = file;
    bigScreen[6] = bigScreen[7] = bigScreen[8] = bigScreen[9] = 0xFF;
    EXPECT_FALSE(DecodeGIF(bigScreen.data(), bigScreen.size(), got, error));
    std::vector<uint8_t> noScreen = file;
    noScreen[6] = noScreen[7] = 0;
    EXPECT_FALSE(DecodeGIF(noScreen.data(), noScreen.size(), got, error));
    // A frame claiming 65535 x 65535 pixels on the small screen: refused before its raster.
    std::vector<uint8_t> bigFrame = file;
    for (size_t i = 13; i + 9 < bigFrame.size(); ++i)
        if (bigFrame[i] == 0x2C) { // the first image descriptor
            bigFrame[i + 5] = bigFrame[i + 6] = bigFrame[i + 7] = bigFrame[i + 8] = 0xFF;
            break;
        }
    EXPECT_FALSE(DecodeGIF(bigFrame.data(), bigFrame.size(), got, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    // Damage in the second frame keeps the first.
    ASSERT_TRUE(DecodeGIF(file.data(), file.size() - 8, got, error)) << error;
    EXPECT_EQ(got.frames.size(), 1u);
    // Damage in the first frame leaves nothing.
    EXPECT_FALSE(DecodeGIF(file.data(), 40, got, error));
    EXPECT_TRUE(got.frames.empty());
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_FALSE(DecodeGIF(png, sizeof png, got, error));
}

TEST(GifFiles, AFrameWithoutAnyPaletteIsDamage) {
    // Header, a 1 x 1 screen without a global palette, an image descriptor without a local
    // one, then LZW data of minimum code size 2 holding the codes clear (4), 0 and end (5)
    // in three bits each, and the trailer.
    const uint8_t file[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0,    1, 0, 0x00, 0,    0, 0x2C, 0,
                            0,   0,   0,   1,   0,   1,   0, 0x00, 2, 2, 0x44, 0x01, 0, 0x3B};
    RGifImage got;
    std::string error;
    EXPECT_FALSE(DecodeGIF(file, sizeof file, got, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}

TEST(GifFiles, TheWriterRefusesWhatAGifCannotHold) {
    RGifImage gif = TwoFrames(kGifDoNotDispose);
    gif.frames[1].left = 3; // past the screen's right edge
    EXPECT_TRUE(EncodeGIF(gif).empty());
    RGifImage many;
    many.width = 300;
    many.height = 1;
    RGifFrame f;
    f.width = 300, f.height = 1;
    for (uint32_t i = 0; i < 300; ++i) f.pixels.push_back(0xFF000000u | i);
    many.frames = {f};
    EXPECT_TRUE(EncodeGIF(many).empty());
}

} // namespace
} // namespace quarrow::test
