/*
 * Tests PNG reading and writing in both directions. The encoder's output is decoded back pixel for
 * pixel. Grayscale and RGB files are built here byte by byte with zlib, so the decoder is also
 * checked against bytes the encoder did not make. Damaged or oversized files must fail with a
 * readable message and no pixels, and the encoder must refuse an image with no area.
 */
#include "data/BM32_PNG.h"
#include "platform/Image_PNG.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

using namespace quarrow;
using namespace quarrow::platform;

namespace {

// PNG stores every multi-byte number big-endian, so the highest byte is pushed first.
void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// A chunk is its data length, the four-letter type, the data, and a CRC computed over type and
// data only; the length is not part of the CRC.
void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutBE32(out, uint32_t(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A PNG written byte by byte: 8-bit samples of `colorType`, filter 0 on every row.
std::vector<uint8_t> HandMadePng(uint32_t w, uint32_t h, uint8_t colorType,
                                 const std::vector<uint8_t>& rows) {
    // The fixed eight-byte PNG signature that every reader checks first.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    PutBE32(ihdr, w);
    PutBE32(ihdr, h);
    // Bit depth 8, the colour type, then compression, filter method and interlace, all 0 as the
    // standard's only or plain choices.
    ihdr.insert(ihdr.end(), {8, colorType, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    // compressBound gives the worst-case size to allocate; compress then lowers `size` to the real
    // length, which the resize keeps.
    uLongf size = compressBound(uLong(rows.size()));
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, rows.data(), uLong(rows.size()));
    z.resize(size);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

TEST(ImagePng, EncodeThenDecodeKeepsEveryPixelAndAlpha) {
    // Alphas of 0x80, 0x00, 0x7F and 0x01 check that partial and zero alpha come back exactly,
    // including a fully transparent black pixel.
    std::vector<uint32_t> pixels = {0xFF0000FF, 0x80FF0000, 0x00000000,
                                    0x7F123456, 0xFFFFFFFF, 0x01020304};
    TBitmap32 picture(3, 2);
    picture.pixels = pixels;
    std::vector<uint8_t> file = PNG_Encode(picture);
    ASSERT_FALSE(file.empty());
    RPngImage image;
    std::string error;
    ASSERT_TRUE(DecodePNG(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(image.pixels, pixels);
}

TEST(ImagePng, GrayscaleFileDecodesOpaqueWithoutColour) {
    // Two rows of two gray samples, each row led by its filter byte.
    std::vector<uint8_t> png = HandMadePng(2, 2, 0, {0, 0x00, 0x40, 0, 0x80, 0xFF});
    RPngImage image;
    std::string error;
    ASSERT_TRUE(DecodePNG(png.data(), png.size(), image, error)) << error;
    EXPECT_FALSE(image.hasAlpha);
    EXPECT_FALSE(image.hasColor);
    EXPECT_EQ(image.pixels,
              (std::vector<uint32_t>{0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF}));
}

TEST(ImagePng, RgbFileHasColourAndNoAlpha) {
    std::vector<uint8_t> png = HandMadePng(1, 1, 2, {0, 0x10, 0x20, 0x30});
    RPngImage image;
    std::string error;
    ASSERT_TRUE(DecodePNG(png.data(), png.size(), image, error)) << error;
    EXPECT_TRUE(image.hasColor);
    EXPECT_FALSE(image.hasAlpha);
    // One RGB sample of 0x10, 0x20, 0x30 becomes 0xFF102030: opaque alpha in the top byte, then
    // red, green and blue from high to low byte.
    EXPECT_EQ(image.pixels, std::vector<uint32_t>{0xFF102030});
}

TEST(ImagePng, BadInputFailsCleanly) {
    // A valid 2×1 grayscale file. Its first 33 bytes are the signature and the IHDR chunk, so
    // cutting at 40 ends inside the IDAT chunk's header.
    std::vector<uint8_t> good = HandMadePng(2, 1, 0, {0, 1, 2});
    struct Case {
        std::string what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"not png", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
        {"truncated", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
        {"too wide", HandMadePng(40000, 1, 0, {0})},
        {"too many pixels", HandMadePng(30000, 30000, 0, {0})},
        {"missing rows", HandMadePng(2, 3, 0, {0, 1, 2})},
    };
    for (const Case& c : cases) {
        RPngImage image;
        std::string error;
        EXPECT_FALSE(DecodePNG(c.bytes.data(), c.bytes.size(), image, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        // Words for whoever made the file, not the decoder's function names.
        EXPECT_EQ(error.find("png_"), std::string::npos) << c.what << ": " << error;
        // A failed decode must leave no partial pixels behind.
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

TEST(ImagePng, EncodeRefusesEmptySizes) {
    // Zero width and negative height both give an empty result, not a file.
    EXPECT_TRUE(PNG_Encode(TBitmap32(0, 1)).empty());
    EXPECT_TRUE(PNG_Encode(TBitmap32(1, -1)).empty());
}

} // namespace
