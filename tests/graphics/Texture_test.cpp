// The texture table on the recording device, which keeps what is uploaded.
#include "graphics/Graphics_Texture.h"
#include "platform/Device_Recording.h"

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

using platform::RecordingDevice;

// An image whose every pixel says where it is: 0xFF, then x and y.
TBitmap32 Numbered(int32_t w, int32_t h) {
    // Alpha is 0xFF, x sits in bits 8 to 15 and y in bits 0 to 7, so (3, 5) gives 0xFF000305;
    // pixels stay distinct only while both coordinates are under 256.
    TBitmap32 img(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            img.SetPixel(x, y, 0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
    return img;
}

// Reads the whole power-of-two texture, padding included, row by row with textureWidth words per
// row, so the area past the image can be checked too.
std::vector<uint32_t> ReadWhole(RecordingDevice& d, const RTexture& t) {
    std::vector<uint32_t> px;
    EXPECT_TRUE(d.ReadTexture(t.texture, 0, 0, t.textureWidth, t.textureHeight, px));
    return px;
}

TEST(TextureTable, ImagesGetPowerOfTwoTexturesWithTheEdgeRepeatedOnce) {
    RecordingDevice d(64, 64);
    CTextureTable table(&d);
    // 33 x 20 rounds up to a 64 x 32 texture, and the first id a fresh table hands out is 0.
    TBitmap32 img = Numbered(33, 20);
    int32_t id = table.CreateFromImage(img);
    ASSERT_EQ(id, 0);
    const RTexture* t = table.Get(id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textureWidth, 64);
    EXPECT_EQ(t->textureHeight, 32);
    EXPECT_EQ(table.WidthFactor(id), 33.0 / 64.0);
    EXPECT_EQ(table.HeightFactor(id), 20.0 / 32.0);
    std::vector<uint32_t> px = ReadWhole(d, *t);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            uint32_t want = 0;
            // Up to one column and one row past the image, the texel is the image pixel with x
            // clamped to 32 and y to 19, so (33, 20) repeats corner (32, 19); everything further
            // out must stay 0.
            if (x <= 33 && y <= 20) want = img.PixelAt(std::min(x, 32), std::min(y, 19));
            ASSERT_EQ(px[size_t(y) * 64 + size_t(x)], want) << x << "," << y;
        }
}

TEST(TextureTable, AnImageOfTheTextureSizeIsLoadedAsItIs) {
    RecordingDevice d(64, 64);
    CTextureTable table(&d);
    TBitmap32 img = Numbered(64, 64);
    // Clearing first leaves only this image's calls in the log.
    d.ClearLog();
    int32_t id = table.CreateFromImage(img);
    ASSERT_GE(id, 0);
    // An image already at the texture size needs no padding, so there is one upload of exactly 64
    // x 64.
    EXPECT_EQ(d.Lines(),
              (std::vector<std::string>{"CreateTexture 64 64 0", "UploadTexture 1 0 0 64 64"}));
    EXPECT_EQ(ReadWhole(d, *table.Get(id)), img.pixels);
    // Only the missing direction gets its repeat: 64 x 20 fills 64 x 21 of a 64 x 32.
    d.ClearLog();
    ASSERT_GE(table.CreateFromImage(Numbered(64, 20)), 0);
    EXPECT_EQ(d.Lines().back(), "UploadTexture 2 0 0 64 21");
}

TEST(TextureTable, FreedIdsAreReusedLowestFirst) {
    RecordingDevice d(64, 64);
    CTextureTable table(&d);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table.Create(8, 8, false), i);
    // Freeing 4 and then 2 leaves three device textures; the next creations take 2 and 4, lowest
    // first, and only then the new id 5.
    table.Free(4);
    table.Free(2);
    EXPECT_FALSE(table.Exists(2));
    EXPECT_EQ(d.TextureCount(), 3u);
    EXPECT_EQ(table.Create(8, 8, false), 2);
    EXPECT_EQ(table.Create(8, 8, false), 4);
    EXPECT_EQ(table.Create(8, 8, false), 5);
    EXPECT_EQ(table.Count(), 6);
    // Ids outside the table are ignored, so all six device textures remain.
    table.Free(-1);
    table.Free(99);
    EXPECT_EQ(d.TextureCount(), 6u);
    table.FreeAll();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(d.TextureCount(), 0u);
}

TEST(TextureTable, RefusedTexturesGiveMinusOneAndTakeNoSlot) {
    RecordingDevice d(64, 64);
    d.SetMaxTextureSize(256);
    CTextureTable table(&d);
    // 257 is over the device maximum of 256, and a zero width or an empty image is refused as
    // well.
    EXPECT_EQ(table.Create(257, 4, false), -1);
    EXPECT_EQ(table.Create(0, 4, false), -1);
    EXPECT_EQ(table.CreateFromImage(TBitmap32()), -1);
    d.SetRefuseTextures(true);
    EXPECT_EQ(table.Create(4, 4, false), -1);
    EXPECT_EQ(table.Count(), 0);
    d.SetRefuseTextures(false);
    // Exactly the maximum is accepted, and it gets id 0, which shows that none of the refused
    // calls took a slot.
    EXPECT_EQ(table.Create(256, 4, false), 0);
    CTextureTable noDevice;
    EXPECT_EQ(noDevice.Create(4, 4, false), -1);
}

TEST(TextureTable, MissingIdsHaveFactorOneAndBindNoTexture) {
    RecordingDevice d(64, 64);
    CTextureTable table(&d);
    int32_t id = table.Create(5, 3, false);
    // A 5 x 3 texture sits in 8 x 4, so the factors are 5/8 and 3/4.
    EXPECT_EQ(table.WidthFactor(id), 5.0 / 8.0);
    EXPECT_EQ(table.HeightFactor(id), 3.0 / 4.0);
    for (int32_t missing : {-1, 1, 1000}) {
        EXPECT_FALSE(table.Exists(missing));
        EXPECT_EQ(table.WidthFactor(missing), 1.0);
        EXPECT_EQ(table.HeightFactor(missing), 1.0);
    }
    table.Bind(id);
    EXPECT_EQ(d.GetTexture(), table.Handle(id));
    // Binding an id that does not exist leaves the device with texture 0 bound.
    table.Bind(7);
    EXPECT_EQ(d.GetTexture(), 0u);
}

TEST(TextureTable, UploadsNeedTheWholeImage) {
    RecordingDevice d(64, 64);
    CTextureTable table(&d);
    int32_t id = table.Create(3, 2, false);
    // A 3 x 2 texture takes exactly 6 words, so 5 is refused, and 6 words sent to an id that does
    // not exist are refused too.
    std::vector<uint32_t> five(5, 1), six(6, 2);
    EXPECT_FALSE(table.Upload(id, five));
    EXPECT_TRUE(table.Upload(id, six));
    EXPECT_FALSE(table.Upload(id + 1, six));
}

TEST(TextureTable, AlphaMapsBecomeWhitePixels) {
    RecordingDevice d(64, 64);
    CTextureTable table(&d);
    const uint8_t alpha[4] = {0, 0x40, 0x80, 0xFF};
    int32_t id = table.CreateFromAlphaMap(2, 2, alpha);
    ASSERT_GE(id, 0);
    std::vector<uint32_t> px;
    ASSERT_TRUE(d.ReadTexture(table.Handle(id), 0, 0, 2, 2, px));
    // Each alpha byte becomes the alpha of a white pixel, with 0 giving 0x00FFFFFF.
    EXPECT_EQ(px, (std::vector<uint32_t>{0x00FFFFFF, 0x40FFFFFF, 0x80FFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(table.CreateFromAlphaMap(3, 2, alpha), -1);
}

} // namespace
} // namespace quarrow::test
