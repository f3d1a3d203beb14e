// Image operations in main memory: fill modes, resampling, drawing one image onto another,
// alpha from another image, colour conversions, the PNG writer and the transparency of a
// loaded GIF frame.
#include "../fixtures/Scratch_Folder.h"
#include "graphics/BM32_File.h"
#include "platform/Image_BMP.h"
#include "platform/Image_GIF.h"
#include "platform/Image_JPEG.h"
#include "platform/Image_PNG.h"
#include "data/BM32_Bitmap.h"
#include "data/BM32_Color.h"
#include "data/BM32_Effect.h"
#include "data/BM32_PNG.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace quarrow::test {
namespace {

// Sets the size first and then replaces the pixels, so px must hold w * h values in row-major
// order.
TBitmap32 Make(int32_t w, int32_t h, std::vector<uint32_t> px) {
    TBitmap32 img(w, h);
    img.pixels = std::move(px);
    return img;
}

// --- Fill modes ---

struct RFillCase {
    const char* what;
    uint32_t old;
    uint32_t color;
    // Modes 0 to 7 are defined; as the last two cases show, any other value leaves the pixel as it
    // was.
    int32_t mode;
    uint32_t expected;
};

TEST(BitmapFill, EveryModeOnOnePixel) {
    // Pixels are ARGB. Modes 2 and 3 move the old alpha by the colour's alpha and clamp it: 0x80 -
    // 0x30 = 0x50. Darken and lighten use the top four bits of the colour's alpha: 15 moves each
    // channel by 16, so 0x02 -> 0 and 0xFE -> 0xFF. Hue mode keeps the old value and alpha and
    // takes the colour's hue and saturation.
    const RFillCase cases[] = {
        {"set, even transparent", 0xFF4080C0u, 0x00112233u, 0, 0x00112233u},
        // (128*255 + 128*64) div 256 = 159, (128*128) div 256 = 64, (128*192) div 256 = 96.
        {"over an opaque pixel", 0xFF4080C0u, 0x80FF0000u, 1, 0xFF9F4060u},
        // t = 128*127 div 255 = 63, alpha 191; (128*255 + 63*64) div 191 = 192,
        // (63*128) div 191 = 42, (63*192) div 191 = 63.
        {"over a translucent pixel", 0x804080C0u, 0x80FF0000u, 1, 0xBFC02A3Fu},
        {"over, opaque colour replaces", 0x804080C0u, 0xFF010203u, 1, 0xFF010203u},
        {"over, transparent colour", 0x804080C0u, 0x00010203u, 1, 0x804080C0u},
        {"lower alpha", 0x804080C0u, 0x30FFFFFFu, 2, 0x504080C0u},
        {"lower alpha to 0", 0x804080C0u, 0xA0FFFFFFu, 2, 0x004080C0u},
        {"raise alpha", 0x804080C0u, 0x30000000u, 3, 0xB04080C0u},
        {"raise alpha to 255", 0x804080C0u, 0xA0000000u, 3, 0xFF4080C0u},
        // Value of (64, 128, 192) is 192; red has hue 0, full saturation.
        {"hue of red", 0x804080C0u, 0xFFFF0000u, 4, 0x80C00000u},
        {"hue of green", 0x804080C0u, 0xFF00FF00u, 4, 0x8000C000u},
        {"hue, transparent colour", 0x804080C0u, 0x00FF0000u, 4, 0x804080C0u},
        // Top four bits 3: by 4.
        {"darken", 0xFF4080C0u, 0x3F000000u, 5, 0xFF3C7CBCu},
        {"darken to 0", 0xFF0280FEu, 0xF0000000u, 5, 0xFF0070EEu},
        {"lighten to 255", 0xFF0280FEu, 0xF0000000u, 6, 0xFF1290FFu},
        // (192, 96, 48) is hue 14, saturation 191, value 192; saturation + 2 = 193 gives
        // (192, 94, 46).
        {"saturate", 0xFFC06030u, 0x1F000000u, 7, 0xFFC05E2Eu},
        {"saturate grey", 0xFF808080u, 0xFF000000u, 7, 0xFF808080u},
        {"unknown mode", 0xFF808080u, 0xFF000000u, 8, 0xFF808080u},
        {"negative mode", 0xFF808080u, 0xFF000000u, -1, 0xFF808080u},
    };
    for (const RFillCase& c : cases) {
        TBitmap32 img = Make(1, 1, {c.old});
        img.Fill(c.color, c.mode);
        // The expected value is in each case; std::hex makes the actual value easy to compare with
        // it.
        EXPECT_EQ(img.pixels[0], c.expected) << c.what << std::hex << " got " << img.pixels[0];
    }
}

TEST(BitmapFill, RectanglesAreClippedAndTouchNothingElse) {
    TBitmap32 img(3, 3);
    // The rectangle from (-1, -1) of size 2 x 2 is clipped to pixel (0, 0).
    img.FillRect(-1, -1, 2, 2, 0xFF000001u, 0);
    // Oversized extents are clipped to the last pixel (2, 2).
    img.FillRect(2, 2, 1000, 1000, 0xFF000002u, 0);
    // An x and a width of INT32_MAX must neither wrap around nor reach column 0.
    img.FillRect(INT32_MAX, 0, INT32_MAX, 3, 0xFF000003u, 0);
    // A width of 0 fills nothing.
    img.FillRect(1, 0, 0, 3, 0xFF000004u, 0);
    // y + h = INT32_MIN + INT32_MAX = -1, so every row lies above the image.
    img.FillRect(1, INT32_MIN, 1, INT32_MAX, 0xFF000005u, 0);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xFF000001u, 0, 0, 0, 0, 0, 0, 0, 0xFF000002u}));
    // Rows -2 to 1 cover only rows 0 and 1 of the image.
    img.FillRect(1, -2, 1, 4, 0xFF000006u, 0);
    EXPECT_EQ(img.PixelAt(1, 0), 0xFF000006u);
    EXPECT_EQ(img.PixelAt(1, 1), 0xFF000006u);
    EXPECT_EQ(img.PixelAt(1, 2), 0u);
    TBitmap32 empty;
    // Filling an image with no pixels leaves it empty.
    empty.Fill(0xFFFFFFFFu, 0);
    EXPECT_TRUE(empty.Empty());
}

TEST(BitmapSize, SetSizeIgnoresBadAndUnchangedSizes) {
    TBitmap32 img = Make(2, 1, {1, 2});
    // A size with a zero side is ignored, and so is the current size on the next line; the pixels
    // stay untouched.
    img.SetSize(0, 5);
    img.SetSize(2, 1);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{1, 2}));
    // A real change gives the new width, height and pixel count.
    img.SetSize(1, 3);
    EXPECT_EQ(img.width, 1);
    EXPECT_EQ(img.height, 3);
    EXPECT_EQ(img.pixels.size(), 3u);
}

// --- Resampling ---

TEST(BitmapResample, SamplesAreAveragedAndTransparentOnesLowerTheAlpha) {
    // Half of the four samples opaque red: 510 / 4 = 127.5, rounded to the even 128.
    TBitmap32 img = Make(2, 1, {0xFFFF0000u, 0x00FFFFFFu});
    // Quality 2 takes 2 x 2 samples. Alpha is (255 + 0 + 255 + 0) / 4 = 127.5, which gives 0x80.
    // The transparent white adds no colour, so red also comes out as 0x80.
    img.Resample(1, 1, 2);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0x80800000u}));

    // 4 x 1 to 2 x 1: new column 0 samples old columns 0 and 1, column 1 samples 2 and 3.
    TBitmap32 row = Make(4, 1, {0xFF00000Au, 0xFF000014u, 0xFF00001Eu, 0xFF000028u});
    row.Resample(2, 1, 2);
    // (0x0A + 0x14) / 2 = 0x0F and (0x1E + 0x28) / 2 = 0x23.
    EXPECT_EQ(row.pixels, (std::vector<uint32_t>{0xFF00000Fu, 0xFF000023u}));

    // Quality below 1 samples once: enlarging repeats pixels.
    TBitmap32 small = Make(2, 1, {0xFF000001u, 0xFF000002u});
    small.Resample(4, 2, 0);
    EXPECT_EQ(small.pixels,
              (std::vector<uint32_t>{0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u,
                                     0xFF000001u, 0xFF000001u, 0xFF000002u, 0xFF000002u}));
}

TEST(BitmapResample, OddFactorsStayInsideTheOldImage) {
    TBitmap32 img(7, 3);
    img.Fill(0xFF102030u, 0);
    // Every sample must fall inside the 7 x 3 image. Since the fill is uniform, any pixel that
    // differs shows a read outside it.
    img.Resample(13, 11, 5);
    ASSERT_EQ(img.width, 13);
    for (uint32_t p : img.pixels) ASSERT_EQ(p, 0xFF102030u);
    // A zero width is ignored, and the 13-wide size is kept.
    img.Resample(0, 4, 2);
    EXPECT_EQ(img.width, 13);
    TBitmap32 empty;
    // An empty image stays empty.
    empty.Resample(4, 4, 1);
    EXPECT_TRUE(empty.Empty());
}

// --- Drawing onto an image ---

TEST(BitmapDraw, CopyOrBlendClippedOnBothSides) {
    const uint32_t D = 0xFF102030u;
    const std::vector<uint32_t> src = {0xFF112233u, 0x00AABBCCu, 0x80FF0000u, 0x40000000u};
    // The source pixels are opaque, fully transparent, half-transparent red and quarter-opaque
    // black.
    TBitmap32 image = Make(2, 2, src);

    TBitmap32 copy = Make(3, 2, std::vector<uint32_t>(6, D));
    // At (-1, 1) only source pixel (1, 0) lands, on destination (0, 1), which is index 3. A plain
    // copy keeps even its zero alpha.
    image.DrawOnto(copy, -1, 1, false);
    EXPECT_EQ(copy.pixels, (std::vector<uint32_t>{D, D, D, 0x00AABBCCu, D, D}));

    TBitmap32 blended = Make(3, 2, std::vector<uint32_t>(6, D));
    // Source (0, 0) goes to (1, 0); the transparent (1, 0) leaves (2, 0) alone; the two
    // translucent pixels blend into row 1, where alpha stays 0xFF.
    image.DrawOnto(blended, 1, 0, true);
    // Opaque copied, transparent skipped; alpha 128: (128*255 + 128*16) div 256 = 135,
    // (128*32) div 256 = 16, (128*48) div 256 = 24; alpha 64: (192*16) div 256 = 12, 24, 36.
    EXPECT_EQ(blended.pixels,
              (std::vector<uint32_t>{D, 0xFF112233u, D, D, 0xFF871018u, 0xFF0C1824u}));

    TBitmap32 far = Make(3, 2, std::vector<uint32_t>(6, D));
    // Extreme offsets must not overflow into the image.
    image.DrawOnto(far, INT32_MAX, INT32_MIN, false);
    // At x = 3 the source lies wholly to the right of the 3-wide destination.
    image.DrawOnto(far, 3, 0, false);
    EXPECT_EQ(far.pixels, std::vector<uint32_t>(6, D));
}

TEST(BitmapAlpha, AlphaFromAnotherImageOverTheCommonSize) {
    TBitmap32 img = Make(2, 2, {0xC8010203u, 0xC8010203u, 0xFF000000u, 0xFF000000u});
    // 200 * 510 div 765 = 133; 200 * 765 div 765 = 200; the second row keeps its alpha.
    TBitmap32 other = Make(3, 1, {0x00FFFF00u, 0x12FFFFFFu, 0xFF000000u});
    // Each alpha is scaled by the sum of the other pixel's red, green and blue over 765; the other
    // pixel's alpha is not used. The common size is 2 x 1, so only img's first row changes.
    AlphaFromImage(img, other);
    EXPECT_EQ(img.pixels,
              (std::vector<uint32_t>{0x85010203u, 0xC8010203u, 0xFF000000u, 0xFF000000u}));
}

// --- Colour conversions ---

TEST(Color, RgbToHsvTruncates) {
    struct Case {
        RRgb rgb;
        RHsv hsv;
    } cases[] = {
        {{255, 0, 0}, {0, 255, 255}},      {{0, 255, 0}, {85, 255, 255}}, // 120 degrees
        {{0, 0, 255}, {170, 255, 255}},                                   // 240 degrees
        {{255, 0, 255}, {212, 255, 255}}, // -60 + 360 degrees: 212.5
        {{192, 96, 48}, {14, 191, 192}},  // 20 degrees: 14.17; 0.75 * 255 = 191.25
        {{10, 200, 100}, {105, 242, 200}}, {{128, 128, 128}, {0, 0, 128}}, {{0, 0, 0}, {0, 0, 0}},
    };
    // Example (10, 200, 100): the spread is 190, so saturation is 190 / 200 * 255 = 242.25 -> 242.
    // Green is the largest, so hue is 60 * (2 + 90 / 190) = 148.4 degrees, * 255 / 360 = 105.1 ->
    // 105.
    for (const Case& c : cases)
        EXPECT_EQ(RgbToHsv(c.rgb.red, c.rgb.green, c.rgb.blue), c.hsv)
            << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue;
}

TEST(Color, HsvToRgbBySector) {
    struct Case {
        RHsv hsv;
        RRgb rgb;
    } cases[] = {
        {{0, 0, 200}, {200, 200, 200}},
        {{0, 255, 255}, {255, 0, 0}},
        {{85, 255, 255}, {0, 255, 0}},
        {{170, 255, 255}, {0, 0, 255}},
        {{255, 255, 255}, {255, 0, 0}}, // 360 degrees count as 0
        // Sector 0: (v, t, p) = (192, 94.55, 46.68).
        {{14, 193, 192}, {192, 94, 46}},
        // Sector 2: (p, v, t) = (99.61, 200, 135.04).
        {{100, 128, 200}, {99, 200, 135}},
        // Out of range components are clamped.
        {{-5, 300, 999}, {255, 0, 0}},
    };
    // Hue 255 maps to 360 degrees, which falls back into the first sector, the same as hue 0.
    for (const Case& c : cases)
        EXPECT_EQ(HsvToRgb(c.hsv.hue, c.hsv.saturation, c.hsv.value), c.rgb)
            << c.hsv.hue << "," << c.hsv.saturation << "," << c.hsv.value;
}

TEST(Color, MergeRoundsHalvesToEven) {
    // Red 0.5 -> 0, green 1.5 -> 2, blue 2.5 -> 2.
    EXPECT_EQ(MergeColor(0, 0x050301, 0.5), 0x020200);
    // Red sits in the low byte. Red: 255 - 255 * 0.25 = 191.25 -> 0xBF. Blue: 255 * 0.25 = 63.75
    // -> 0x40.
    EXPECT_EQ(MergeColor(0x0000FF, 0xFF0000, 0.25), 0x4000BF);
    // Beyond the two colours each channel stays a byte; the byte above them is ignored.
    EXPECT_EQ(MergeColor(0x000080, 0x0000FF, 3.0), 0x0000FF);
    EXPECT_EQ(MergeColor(0x000080, 0x0000FF, -2.0), 0x000000);
    EXPECT_EQ(MergeColor(0xFF000010, 0x7F000010, 0.5), 0x000010);
}

// --- PNG ---

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    // Each int is cut to its low byte.
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(uint8_t(v));
    return out;
}

// Reads four bytes as a big-endian number, the order PNG uses for lengths and CRCs.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

TEST(Png, OnePixelFileLaidOutByteForByte) {
    // Red 255, green 0, blue 0, alpha 128.
    std::vector<uint8_t> file = PNG_Encode(Make(1, 1, {0x80FF0000u}));
    // The minimum is the 8-byte signature, the 25-byte IHDR chunk, and 12 bytes each for an IDAT
    // and an IEND chunk with no data.
    ASSERT_GT(file.size(), 8u + 25u + 12u + 12u);
    std::vector<uint8_t> head(file.begin(), file.begin() + 33);
    EXPECT_EQ(head,
              Bytes({0x89, 'P',  'N',  'G', 0x0D, 0x0A, 0x1A, 0x0A, // signature
                     0,    0,    0,    13,  'I',  'H',  'D',  'R',  0, 0, 0, 1, 0, 0, 0, 1, // 1 x 1
                     8,    6,    0,    0,   0,  // RGBA 8
                     0x1F, 0x15, 0xC4, 0x89})); // CRC
    const uint32_t idatLength = Be32(file, 33);
    // Length, type and CRC add 12 bytes to each chunk. An exact total therefore means one IDAT
    // chunk followed directly by IEND.
    ASSERT_EQ(file.size(), 33u + 12u + idatLength + 12u);
    EXPECT_EQ(std::string(file.begin() + 37, file.begin() + 41), "IDAT");
    std::vector<uint8_t> typeAndData(file.begin() + 37, file.begin() + 41 + idatLength);
    // The CRC covers the chunk type and its data, not its length.
    EXPECT_EQ(Be32(file, 41 + idatLength),
              uint32_t(crc32(0, typeAndData.data(), uInt(typeAndData.size()))));
    // zlib header of the default level.
    EXPECT_EQ(file[41], 0x78);
    EXPECT_EQ(file[42], 0x9C);
    // The buffer has room to spare: one row needs a filter byte plus 4 bytes of RGBA.
    std::vector<uint8_t> lines(16);
    uLongf size = lines.size();
    ASSERT_EQ(uncompress(lines.data(), &size, file.data() + 41, idatLength), Z_OK);
    lines.resize(size);
    // Filter 0, then red, green, blue and alpha, so the ARGB pixel comes out in PNG's RGBA order.
    EXPECT_EQ(lines, Bytes({0, 255, 0, 0, 128}));
    std::vector<uint8_t> tail(file.end() - 12, file.end());
    EXPECT_EQ(tail, Bytes({0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(Png, ALibraryReadsTheSamePixelsBack) {
    TBitmap32 img(5, 3);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = uint32_t(i * 17) << 24 | uint32_t(0x123456 * (i + 1) & 0xFFFFFF);
    std::vector<uint8_t> file = PNG_Encode(img);
    platform::RPngImage back;
    std::string error;
    ASSERT_TRUE(platform::DecodePNG(file.data(), file.size(), back, error)) << error;
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, img.pixels);
    // An image with no pixels encodes to no bytes at all.
    EXPECT_TRUE(PNG_Encode(TBitmap32()).empty());
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST(Png, SavingReplacesTheFileAndLeavesNothingElse) {
    ScratchFolder dir;
    const std::string path = (dir.Path() / "shot.png").string();
    { std::ofstream(path) << "old"; }
    TBitmap32 img = Make(2, 1, {0xFF010203u, 0x80040506u});
    // The existing file holding "old" is overwritten with exactly the encoded bytes.
    ASSERT_TRUE(PNG_Save(img, path));
    EXPECT_EQ(ReadFile(path), PNG_Encode(img));
    // A failed save of an empty image, or into a missing folder, returns false and leaves the
    // saved file as it was.
    EXPECT_FALSE(PNG_Save(TBitmap32(), path));
    EXPECT_FALSE(PNG_Save(img, (dir.Path() / "missing" / "shot.png").string()));
    size_t files = 0;
    // Exactly one entry must remain: no other file is left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u);
    EXPECT_EQ(ReadFile(path), PNG_Encode(img));
}

// --- A loaded GIF frame with the transparent option ---

TEST(GifFrame, PureGreenBecomesTransparentAndTakesItsNeighbourColour) {
    const uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u, W = 0xFFFFFFFFu;
    platform::RGifImage gif;
    gif.width = 3;
    gif.height = 2;
    platform::RGifFrame frame;
    frame.width = 3;
    frame.height = 2;
    // Pure green sits at (1, 0), (0, 1) and (2, 1).
    frame.pixels = {R, G, W, G, W, G};
    gif.frames.push_back(frame);
    std::vector<TBitmap32> frames;
    ASSERT_TRUE(DecodeGifFrames(platform::EncodeGIF(gif), frames));
    ASSERT_EQ(frames.size(), 1u);
    TBitmap32 img = frames[0];
    // The green pixels become alpha 0, and then each takes a visible neighbour's colour, so edges
    // blend toward the right colour.
    MakeTransparent(img);
    ColorBleed(img);
    // (1,0) takes red from its left; (0,1) has nothing on its left and takes white from its
    // right; (2,1) takes white from its left.
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{R, 0x00FF0000u, W, 0x00FFFFFFu, W, 0x00FFFFFFu}));

    // With smoothing between the two, each visible pixel loses 32 of alpha per transparent
    // neighbour: red and (2,0) have two, (1,1) has three.
    img = frames[0];
    MakeTransparent(img);
    // Smoothing runs before the bleed. Red at (0, 0) has two transparent neighbours: 0xFF - 64 =
    // 0xBF. White at (1, 1) has three: 0xFF - 96 = 0x9F.
    SmoothEdges(img);
    ColorBleed(img);
    EXPECT_EQ(img.pixels, (std::vector<uint32_t>{0xBFFF0000u, 0x00FF0000u, 0xBFFFFFFFu, 0x00FFFFFFu,
                                                 0x9FFFFFFFu, 0x00FFFFFFu}));
}

// --- Damaged picture files ---

TEST(PictureFiles, EveryTruncationFailsOrGivesAWholeImage) {
    TBitmap32 img(6, 5);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = 0xFF000000u | uint32_t(i * 40503);
    platform::RGifImage gif;
    gif.width = 6;
    gif.height = 5;
    gif.frames.push_back(platform::RGifFrame{0, 0, 6, 5, std::vector<uint32_t>(30, 0xFF00FF00u)});
    // The second frame covers only the 2 x 2 block from (1, 1).
    gif.frames.push_back(platform::RGifFrame{1, 1, 2, 2, std::vector<uint32_t>(4, 0xFFFF0000u)});
    const struct {
        const char* name;
        std::vector<uint8_t> file;
    } files[] = {
        {"a.bmp", platform::EncodeBMP(6, 5, img.pixels.data())},
        {"a.png", PNG_Encode(img)},
        {"a.jpg", platform::EncodeJPEG(6, 5, img.pixels.data(), 90)},
        {"a.gif", platform::EncodeGIF(gif)},
    };
    for (const auto& f : files) {
        ASSERT_FALSE(f.file.empty()) << f.name;
        TBitmap32 whole;
        ASSERT_TRUE(DecodeImageFile(f.name, f.file, whole)) << f.name;
        EXPECT_EQ(whole.width, 6);
        // Every prefix is tried, from 0 bytes to one byte short of the full file.
        for (size_t n = 0; n < f.file.size(); ++n) {
            std::vector<uint8_t> cut(f.file.begin(), f.file.begin() + std::ptrdiff_t(n));
            TBitmap32 out;
            // A cut file either fails or gives the whole 6 x 5 image, all opaque; it never gives a
            // smaller or partly filled image.
            if (DecodeImageFile(f.name, cut, out)) {
                ASSERT_EQ(out.width, 6) << f.name << " cut at " << n;
                ASSERT_EQ(out.height, 5) << f.name << " cut at " << n;
                for (uint32_t p : out.pixels) ASSERT_EQ(p >> 24, 0xFFu);
            }
            std::vector<TBitmap32> frames;
            // The frame decoder is tried on every cut of every format; any frame it returns must
            // have all 30 pixels.
            if (DecodeGifFrames(cut, frames)) {
                for (const TBitmap32& frame : frames) ASSERT_EQ(frame.pixels.size(), 30u);
            }
        }
    }
}

TEST(PictureFiles, HugeDeclaredSizesAreRefusedBeforeAllocating) {
    // Our PNG of 1 x 1 with the header claiming 30000 x 30000 and a correct CRC again.
    std::vector<uint8_t> png = PNG_Encode(TBitmap32(1, 1));
    // Width is at byte 16 and height at byte 20, both big-endian, so bytes +2 and +3 are their low
    // 16 bits.
    for (size_t at : {16u, 20u}) {
        png[at + 2] = 0x75; // 0x00007530 = 30000
        png[at + 3] = 0x30;
    }
    // The IHDR CRC covers its 4-byte type and 13 data bytes, starting at byte 12, and is stored
    // big-endian at byte 29.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    TBitmap32 out;
    EXPECT_FALSE(DecodeImageFile("huge.png", png, out));
    // A BMP claiming 65537 x 65537 pixels in a few bytes.
    std::vector<uint8_t> bmp = platform::EncodeBMP(1, 1, std::vector<uint32_t>{0xFF000000u}.data());
    // The width field at bytes 18 to 21 is little-endian, so setting byte 20 to 1 adds 65536; byte
    // 24 does the same for the height.
    bmp[20] = 1; // width 1 + 65536
    bmp[24] = 1; // height 1 + 65536
    EXPECT_FALSE(DecodeImageFile("huge.bmp", bmp, out));
    // Wrong formats under known extensions.
    EXPECT_FALSE(DecodeImageFile("a.png", bmp, out));
    EXPECT_FALSE(DecodeImageFile("a.jpg", png, out));
    EXPECT_FALSE(DecodeImageFile("a.gif", std::vector<uint8_t>{'G', 'I', 'F'}, out));
}

} // namespace
} // namespace quarrow::test
