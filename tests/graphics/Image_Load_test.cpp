// Image files read as the loaders see them: opaque pictures over the canvas, GIF frames.
#include "../fixtures/Scratch_Folder.h"
#include "graphics/BM32_File.h"
#include "platform/Image_BMP.h"
#include "platform/Image_GIF.h"
#include "platform/Image_JPEG.h"
#include "platform/Image_PNG.h"
#include "data/BM32_PNG.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quarrow::test {
namespace {

using namespace quarrow::platform;

TEST(ImageFiles, PngTransparencyBlendsWithTheCanvas) {
    // Over the canvas (red 0xFE, green 0xFF, blue 0xFF): alpha 0 shows it, alpha 0x80 mixes
    // (0x80 * c + 0x7F * canvas) / 255 rounded, alpha 0xFF keeps the pixel.
    TBitmap32 picture(3, 1);
    // Pixels are ARGB with alpha in the top byte; their alphas here are 0, 0x80 and 0xFF.
    picture.pixels = {0x00123456, 0x80000000, 0xFF102030};
    std::vector<uint8_t> png = PNG_Encode(picture);
    TBitmap32 img;
    ASSERT_TRUE(DecodeImageFile("pic.PNG", png, img));
    // The middle pixel is black, so only the canvas term is left. Red: (0x7F * 0xFE + 127) / 255 =
    // 32385 / 255 = 127. Green and blue: 32512 / 255 = 127. The mix is 0x7F7F7F.
    const uint32_t mix = (0x7F * 0xFE + 127) / 255 << 16 | (0x7F * 0xFF + 127) / 255 << 8 |
                         (0x7F * 0xFF + 127) / 255;
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFFEFFFF, 0xFF000000 | mix, 0xFF102030}));
}

TEST(ImageFiles, BmpAndJpegAreOpaque) {
    const uint32_t px[2] = {0x40112233, 0x00445566};
    TBitmap32 img;
    // BMP alpha is dropped: both pixels come back with alpha 0xFF, whatever their stored alpha.
    ASSERT_TRUE(DecodeImageFile("a.bmp", EncodeBMP(2, 1, px), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF112233, 0xFF445566}));
    std::vector<uint32_t> grey(16 * 16, 0xFF808080);
    // The extension is matched whatever its case. JPEG is lossy, so only the width and the alpha
    // are checked.
    ASSERT_TRUE(DecodeImageFile("b.JpEg", EncodeJPEG(16, 16, grey.data(), 95), img));
    EXPECT_EQ(img.width, 16);
    for (uint32_t p : img.pixels) EXPECT_EQ(p >> 24, 0xFFu);
}

RGifImage Animation() {
    RGifImage gif;
    gif.width = 2;
    gif.height = 1;
    // The first frame covers both pixels, with its right one transparent. The later frames change
    // only the pixel at x = 1.
    gif.frames.push_back(RGifFrame{0, 0, 2, 1, {0xFFFF0000, 0x00000000}, kGifDoNotDispose, 0});
    gif.frames.push_back(RGifFrame{1, 0, 1, 1, {0xFF0000FF}, kGifDisposalNone, 0});
    gif.frames.push_back(RGifFrame{1, 0, 1, 1, {0xFF00FF00}, kGifDisposalNone, 0});
    return gif;
}

TEST(ImageFiles, AGifPictureIsItsFirstFrameOverTheCanvas) {
    TBitmap32 img;
    ASSERT_TRUE(DecodeImageFile("anim.gif", EncodeGIF(Animation()), img));
    // The transparent pixel of the first frame shows kPictureCanvas.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFFFF0000, kPictureCanvas}));
}

TEST(ImageFiles, GifFramesForSpritesUseTheirOwnCanvas) {
    std::vector<TBitmap32> frames;
    ASSERT_TRUE(DecodeGifFrames(EncodeGIF(Animation()), frames));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].pixels, (std::vector<uint32_t>{0xFFFF0000, kGifFrameCanvas}));
    // The second frame is drawn over the kept first frame.
    EXPECT_EQ(frames[1].pixels, (std::vector<uint32_t>{0xFFFF0000, 0xFF0000FF}));
    // The third frame shows the frame canvas at x = 0 rather than the earlier red.
    EXPECT_EQ(frames[2].pixels, (std::vector<uint32_t>{kGifFrameCanvas, 0xFF00FF00}));
}

TEST(ImageFiles, UnknownExtensionsMissingFilesAndBadDataFail) {
    TBitmap32 picture(1, 1);
    picture.pixels = {0xFF112233};
    std::vector<uint8_t> png = PNG_Encode(picture);
    TBitmap32 img;
    for (const char* name : {"a.tga", "png", "dir.png/file", "a.gif", "a.jpg", "a.bmp"})
        EXPECT_FALSE(DecodeImageFile(name, png, img)) << name;
    // A dot in a folder name does not hide the real ".png".
    EXPECT_TRUE(DecodeImageFile("dir.x/a.png", png, img));
    std::vector<TBitmap32> frames;
    EXPECT_FALSE(DecodeGifFrames(png, frames));
    ScratchFolder scratch;
    const std::filesystem::path& dir = scratch.Path();
    EXPECT_FALSE(LoadImageFile((dir / "missing.png").string(), img));
    EXPECT_FALSE(LoadGifFrames((dir / "missing.gif").string(), frames));
    {
        // The inner scope closes the stream, so the file is complete before LoadImageFile reads
        // it.
        std::ofstream f(dir / "one.png", std::ios::binary);
        f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    EXPECT_TRUE(LoadImageFile((dir / "one.png").string(), img));
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF112233}));
}

} // namespace
} // namespace quarrow::test
