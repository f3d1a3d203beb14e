/*
 * Tests collision masks, sprites, single-sprite files and backgrounds. Helpers build images from
 * text pictures (Image), turn masks back into text (Picture), fill solid images, pack integers
 * into streams and assemble mask options. The mask tests cover the stored layout, the shape rules
 * evaluated over a bounding box, alpha tolerance, and how a sprite either merges subimage masks
 * into one or keeps them separate. The sprite and background tests cover record layout, round
 * trips, version checks, truncated data, and file loading with colour bleeding and clearing on
 * failure.
 */
#include "data/BM32_Effect.h"
#include "data/Background_Class.h"
#include "data/Sprite_Class.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quarrow;

namespace {

constexpr uint32_t O = 0xFF000000u; // opaque black
constexpr uint32_t T = 0x00000000u; // transparent

// A picture of a mask: one string per row, '#' for a colliding pixel.
std::vector<std::string> Picture(const TMask& m) {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < m.height; ++y) {
        std::string r;
        // Rows are built top to bottom and x left to right, so the strings read like the image.
        for (int32_t x = 0; x < m.width; ++x) r += m.Bit(x, y) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

// An image from a picture: '#' opaque, '.' transparent, a digit d alpha d * 16.
TBitmap32 Image(const std::vector<std::string>& rows) {
    // Width comes from row 0, so every row must have that length and at least one row is required.
    TBitmap32 img(int32_t(rows[0].size()), int32_t(rows.size()));
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x) {
            char c = rows[size_t(y)][size_t(x)];
            // Alpha goes in the top byte, and the colour part is always 0x102030, so the images
            // differ only in alpha. For example '4' gives 0x40 and '8' gives 0x80.
            uint32_t a = c == '#' ? 255u : c == '.' ? 0u : uint32_t(c - '0') * 16u;
            img.SetPixel(x, y, a << 24 | 0x102030u);
        }
    return img;
}

TBitmap32 Filled(int32_t w, int32_t h, uint32_t word) {
    TBitmap32 img(w, h);
    img.pixels.assign(img.pixels.size(), word);
    return img;
}

CStream Ints(std::initializer_list<int32_t> values) {
    CStream s;
    // Each value becomes one integer. The stream is then rewound so it can be read or compared
    // from the start.
    for (int32_t v : values) s.WriteInteger(v);
    s.Seek(0);
    return s;
}

RMaskOptions Options(int32_t shape, int32_t boxKind, RBox manual = {}, int32_t tolerance = 0,
                     bool separate = false) {
    // The manual box, tolerance and separate flag default to an empty box, 0 and false.
    RMaskOptions o;
    o.shape = shape;
    o.boxKind = boxKind;
    o.manualBox = manual;
    o.tolerance = tolerance;
    o.separate = separate;
    return o;
}

// --- Masks ---

TEST(Mask, StreamLayoutBoxOrderAndRowByRowBits) {
    // SetBox takes left, top, right, bottom, but the stream stores left, right, bottom, top. In
    // memory the bits are kept column by column, yet they are written row by row.
    TMask m(3, 2);
    m.SetBox(RBox{1, 0, 2, 1}); // left, top, right, bottom
    m.SetBit(1, 0, true);
    m.SetBit(2, 1, true);
    // Stored column then row: (1,0) at 1*2+0, (2,1) at 2*2+1.
    EXPECT_EQ(m.bits, (std::vector<uint8_t>{0, 0, 1, 0, 0, 1}));
    CStream s;
    m.Write(s);
    // version, width, height, left, right, bottom, top, then row 0 and row 1.
    CStream expected = Ints({800, 3, 2, 1, 2, 1, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_EQ(s.Bytes(), expected.Bytes());

    // Reading the expected bytes rebuilds an equal mask, which shows the reader undoes both
    // orderings.
    TMask back;
    ASSERT_TRUE(back.Read(expected));
    EXPECT_EQ(back, m);
}

TEST(Mask, ReadRejectsWrongVersionAndOversizedCounts) {
    // A wrong version returns false instead of throwing.
    CStream wrong = Ints({710, 1, 1, 0, 0, 0, 0, 1});
    TMask m;
    EXPECT_FALSE(m.Read(wrong));
    EXPECT_EQ(wrong.Position(), 4u) << "the rest is not read";

    // 100000 x 100000 bits would need far more integers than the two present, so the read throws
    // StreamError.
    CStream huge = Ints({800, 100000, 100000, 0, 0, 0, 0, 1, 1});
    EXPECT_THROW(m.Read(huge), StreamError);
    // A 2x2 mask needs four bits but only three follow, so this throws as well.
    CStream short_ = Ints({800, 2, 2, 0, 1, 1, 0, 1, 1, 1});
    EXPECT_THROW(m.Read(short_), StreamError);

    // A stored boolean above 1 still collides, negative does not.
    CStream odd = Ints({800, 2, 1, 0, 1, 0, 0, 7, -1, 55});
    ASSERT_TRUE(m.Read(odd));
    EXPECT_TRUE(m.Bit(0, 0));
    EXPECT_FALSE(m.Bit(1, 0));
    EXPECT_EQ(odd.ReadInteger(), 55);

    // A negative width gives an empty mask and reads no bits. The four box integers are still
    // consumed, so 55 is next.
    CStream negative = Ints({800, -2, 3, 0, 0, 0, 0, 55});
    ASSERT_TRUE(m.Read(negative));
    EXPECT_EQ(m.width, 0);
    EXPECT_TRUE(m.bits.empty());
    EXPECT_EQ(negative.ReadInteger(), 55);
}

// Shapes are evaluated relative to the box. cx and cy are the box midpoint, rx = (right - left +
// 1) / 2 and ry likewise. A disk keeps (dx/rx)^2 + (dy/ry)^2 < 1, and a diamond keeps |dx|/rx +
// |dy|/ry < 1.
TEST(Mask, ShapesOverTheBox) {
    // The images are fully opaque, so only the shape and the box decide which bits are set.
    TBitmap32 full5 = Filled(5, 5, O);
    TBitmap32 full6x4 = Filled(6, 4, O);
    struct Case {
        const char* name;
        const TBitmap32* image;
        RMaskOptions options;
        std::vector<std::string> expected;
        RBox box;
    };
    std::vector<Case> cases = {
        // cx = cy = 2, rx = ry = 2.5: the corners have (dx, dy) = (2, 2), 8 / 6.25 >= 1.
        {"disk 5x5",
         &full5,
         Options(kMaskDisk, kBoxFullImage),
         {".###.", "#####", "#####", "#####", ".###."},
         {0, 0, 4, 4}},
        // |dx| + |dy| < 2.5.
        {"diamond 5x5",
         &full5,
         Options(kMaskDiamond, kBoxFullImage),
         {"..#..", ".###.", "#####", ".###.", "..#.."},
         {0, 0, 4, 4}},
        // cx = 2.5, cy = 1.5, rx = 3, ry = 2. Row 0: (dx/3)^2 < 1 - 0.5625 keeps |dx| <= 1.5.
        {"disk 6x4",
         &full6x4,
         Options(kMaskDisk, kBoxFullImage),
         {".####.", "######", "######", ".####."},
         {0, 0, 5, 3}},
        // Row 0: |dx| / 3 < 0.25 keeps |dx| = 0.5; row 1: |dx| / 3 < 0.75 keeps |dx| <= 1.5.
        {"diamond 6x4",
         &full6x4,
         Options(kMaskDiamond, kBoxFullImage),
         {"..##..", ".####.", ".####.", "..##.."},
         {0, 0, 5, 3}},
        // Manual box clamped to the image: (-3, 1, 9, 2) -> (0, 1, 5, 2).
        {"rectangle manual",
         &full6x4,
         Options(kMaskRectangle, kBoxManual, {-3, 1, 9, 2}),
         {"......", "######", "######", "......"},
         {0, 1, 5, 2}},
        // Any kind other than 0 and 1 is manual. Disk on the box (0, 0, 3, 2): cx = 1.5,
        // cy = 1, rx = 2, ry = 1.5; row 0 keeps (dx / 2)^2 < 1 - 4 / 9, so |dx| = 0.5 only.
        {"disk manual",
         &full5,
         Options(kMaskDisk, 7, {0, 0, 3, 2}),
         {".##..", "####.", ".##..", ".....", "....."},
         {0, 0, 3, 2}},
        // An unknown shape leaves every bit clear.
        {"unknown shape",
         &full5,
         Options(9, kBoxFullImage),
         {".....", ".....", ".....", ".....", "....."},
         {0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        TMask m = TMask::FromImage(*c.image, c.options);
        EXPECT_EQ(Picture(m), c.expected) << c.name;
        EXPECT_EQ(m.Box(), c.box) << c.name;
    }
}

TEST(Mask, PreciseUsesAlphaAboveToleranceInsideTheBox) {
    // Alphas: '4' is 0x40, '#' 0xFF, '2' 0x20 and '8' 0x80. At tolerance 0 every nonzero alpha
    // counts, and the automatic box is the extent of the counted pixels, here (1,0) to (3,2).
    TBitmap32 img = Image({"..4.", ".#2.", "...8"});
    TMask auto0 = TMask::FromImage(img, Options(kMaskPrecise, kBoxAutomatic));
    EXPECT_EQ(Picture(auto0), (std::vector<std::string>{"..#.", ".##.", "...#"}));
    EXPECT_EQ(auto0.Box(), (RBox{1, 0, 3, 2}));

    // Tolerance 0x40: alpha 0x40 and 0x20 do not count, 0x80 does.
    TMask tol = TMask::FromImage(img, Options(kMaskPrecise, kBoxAutomatic, {}, 0x40));
    EXPECT_EQ(Picture(tol), (std::vector<std::string>{"....", ".#..", "...#"}));
    EXPECT_EQ(tol.Box(), (RBox{1, 1, 3, 2}));

    // Pixels outside a manual box never collide.
    TMask manual = TMask::FromImage(img, Options(kMaskPrecise, kBoxManual, {0, 0, 2, 1}));
    // The manual box (0,0,2,1) excludes the alpha 0x80 pixel at (3,2).
    EXPECT_EQ(Picture(manual), (std::vector<std::string>{"..#.", ".##.", "...."}));

    // Nothing visible: an empty automatic box and no bit.
    TMask none = TMask::FromImage(Filled(3, 2, T), Options(kMaskDisk, kBoxAutomatic));
    EXPECT_LT(none.right, none.left);
    EXPECT_EQ(Picture(none), (std::vector<std::string>{"...", "..."}));

    // A zero-size image gives width 0 and box (0,0,0,0), even with the full-image box kind.
    TMask empty = TMask::FromImage(TBitmap32(), Options(kMaskRectangle, kBoxFullImage));
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.Box(), (RBox{0, 0, 0, 0}));
}

// Without separate, MakeMasks keeps a single mask. The precise bits are combined across subimages
// and the box is the union of (0,0,0,0) and (2,2,3,2), which is (0,0,3,2). bbox follows that box.
TEST(Mask, SharedMaskMergesSubimages) {
    CSprite sp;
    sp.images = {Image({"#...", "....", "...."}), Image({"....", "....", "..##"})};

    sp.MakeMasks(Options(kMaskPrecise, kBoxAutomatic));
    ASSERT_EQ(sp.masks.size(), 1u);
    EXPECT_EQ(Picture(sp.masks[0]), (std::vector<std::string>{"#...", "....", "..##"}));
    EXPECT_EQ(sp.masks[0].Box(), (RBox{0, 0, 3, 2}));
    EXPECT_EQ(sp.bbox, (RBox{0, 0, 3, 2}));

    // Other shapes are drawn again over the united box (0, 0, 3, 2): a diamond with
    // cx = 1.5, cy = 1, rx = 2, ry = 1.5.
    sp.MakeMasks(Options(kMaskDiamond, kBoxAutomatic));
    ASSERT_EQ(sp.masks.size(), 1u);
    EXPECT_EQ(Picture(sp.masks[0]), (std::vector<std::string>{".##.", "####", ".##."}));

    // Rectangle: the first box (0,0,0,0) alone would give one pixel.
    sp.MakeMasks(Options(kMaskRectangle, kBoxAutomatic));
    // Filled over the united box, every pixel collides.
    EXPECT_EQ(Picture(sp.masks[0]), (std::vector<std::string>{"####", "####", "####"}));

    // With separate true, each subimage keeps its own mask, and the sprite's bbox is still the
    // union.
    sp.MakeMasks(Options(kMaskPrecise, kBoxAutomatic, {}, 0, true));
    ASSERT_EQ(sp.masks.size(), 2u);
    EXPECT_EQ(Picture(sp.masks[0]), (std::vector<std::string>{"#...", "....", "...."}));
    EXPECT_EQ(Picture(sp.masks[1]), (std::vector<std::string>{"....", "....", "..##"}));
    EXPECT_EQ(sp.bbox, (RBox{0, 0, 3, 2}));
}

// The first image is 3x2 and blank, and the second is 4x3 with pixels at (1,1) and (3,1). The
// merged mask keeps the first image's size, so only (1,1) fits.
TEST(Mask, SharedPreciseMergeOfDifferentSizesUsesTheCommonArea) {
    CSprite sp;
    sp.images = {Image({"...", "..."}), Image({"....", ".#.#", "...."})};
    sp.MakeMasks(Options(kMaskPrecise, kBoxAutomatic));
    ASSERT_EQ(sp.masks.size(), 1u);
    EXPECT_EQ(Picture(sp.masks[0]), (std::vector<std::string>{"...", ".#."}));
    // The box is united even where the first mask has no room for the bits.
    EXPECT_EQ(sp.masks[0].Box(), (RBox{1, 1, 3, 1}));
}

// --- Sprites ---

TEST(Sprite, SeparateMaskBoxesAreUnited) {
    // ComputeBoundingBox unites the boxes of the separate masks. Lefts 2 and 0, tops 3 and 5,
    // rights 10 and 8 and bottoms 12 and 20 give (0,3,10,20).
    CSprite sp;
    sp.images = {TBitmap32(16, 24), TBitmap32(16, 24)};
    sp.separateMasks = true;
    sp.masks = {TMask(16, 24), TMask(16, 24)};
    sp.masks[0].SetBox(RBox{2, 3, 10, 12});
    sp.masks[1].SetBox(RBox{0, 5, 8, 20});
    sp.ComputeBoundingBox();
    EXPECT_EQ(sp.bbox, (RBox{0, 3, 10, 20}));

    // The start box (width - 1, height - 1, 0, 0) takes part in the union.
    sp.masks = {TMask(16, 24)};
    // For a 16x24 image the union starts from (15,23,0,0). Taking min of left and top and max of
    // right and bottom with (20,30,-1,-1) changes nothing.
    sp.masks[0].SetBox(RBox{20, 30, -1, -1});
    sp.images.resize(1);
    sp.ComputeBoundingBox();
    EXPECT_EQ(sp.bbox, (RBox{15, 23, 0, 0}));
}

TEST(Sprite, NoSubimagesMeansNoMasksAndSizeOne) {
    // With no images, the record is just the version, the origins, count 0 and the separate flag,
    // and no mask follows.
    CSprite sp;
    sp.xOrigin = 4;
    sp.yOrigin = -2;
    sp.separateMasks = true;
    CStream s;
    sp.Write(s);
    EXPECT_EQ(s.Bytes(), Ints({800, 4, -2, 0, 1}).Bytes());

    // Reading ignores anything after the separate flag.
    CStream in = Ints({800, 4, -2, 0, 1, 99});
    CSprite back;
    // A stale bbox is preset, so the check shows that Read resets it to (0,0,0,0).
    back.bbox = RBox{1, 2, 3, 4};
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.ImageCount(), 0);
    EXPECT_TRUE(back.masks.empty());
    EXPECT_EQ(back.Width(), 1);
    EXPECT_EQ(back.Height(), 1);
    EXPECT_EQ(back.bbox, (RBox{0, 0, 0, 0}));
    EXPECT_EQ(in.ReadInteger(), 99);

    // MakeMasks with no images builds no mask and keeps bbox at zero.
    back.MakeMasks(Options(kMaskRectangle, kBoxFullImage));
    EXPECT_TRUE(back.masks.empty());
    EXPECT_EQ(back.bbox, (RBox{0, 0, 0, 0}));
}

TEST(Sprite, RecordRoundTripWithSeparateAndSharedMasks) {
    // Both mask modes are tried. The third image has alpha 0x30 only at (1,0), which still counts
    // at tolerance 0. Equality after reading and a byte-identical rewrite show the record carries
    // everything compared.
    for (bool separate : {false, true}) {
        CSprite sp;
        sp.xOrigin = 3;
        sp.yOrigin = 5;
        sp.images = {Image({"#..", ".#.", "..#"}), Image({"...", "###", "..."}),
                     Image({".3.", "...", "..."})};
        sp.MakeMasks(Options(kMaskPrecise, kBoxAutomatic, {}, 0, separate));
        CStream s;
        sp.Write(s);
        s.Seek(0);
        CSprite back;
        ASSERT_TRUE(back.Read(s)) << separate;
        EXPECT_EQ(s.Remaining(), 0u);
        EXPECT_EQ(back, sp) << separate;
        EXPECT_EQ(back.masks.size(), separate ? 3u : 1u);
        CStream again;
        back.Write(again);
        EXPECT_EQ(again.Bytes(), s.Bytes());
    }
}

TEST(Sprite, RecordLayoutIsHandComputed) {
    CSprite sp;
    sp.xOrigin = 1;
    sp.yOrigin = 2;
    sp.images = {Filled(1, 1, 0xFF0000FFu)};
    sp.MakeMasks(Options(kMaskRectangle, kBoxFullImage));
    CStream s;
    sp.Write(s);
    // The 1x1 image is written as its version, size, the pixel data length in bytes (1 * 1 * 4)
    // and the pixel word. After it come the shared flag 0 and one mask with box (0,0,0,0) and its
    // single bit set.
    CStream expected = Ints({800, 1, 2, 1,                       // version, origin, image count
                             800, 1, 1, 4, int32_t(0xFF0000FFu), // the image
                             0,                                  // shared mask
                             800, 1, 1, 0, 0, 0, 0, 1});         // the mask
    EXPECT_EQ(s.Bytes(), expected.Bytes());
}

TEST(Sprite, BadRecordsFailCleanly) {
    CSprite sp;
    // Wrong record version.
    CStream v = Ints({710, 0, 0, 0, 0});
    EXPECT_FALSE(sp.Read(v));
    // Wrong image version.
    CStream img = Ints({800, 0, 0, 1, 700, 1, 1, 4, 0, 0, 800, 1, 1, 0, 0, 0, 0, 1});
    EXPECT_FALSE(sp.Read(img));
    // Wrong mask version.
    CStream mask = Ints({800, 0, 0, 1, 800, 1, 1, 4, 0, 0, 700, 1, 1, 0, 0, 0, 0, 1});
    EXPECT_FALSE(sp.Read(mask));
    // Counts far beyond the bytes present.
    CStream many = Ints({800, 0, 0, 50000000, 800, 0, 0});
    EXPECT_THROW(sp.Read(many), StreamError);
    CStream cut = Ints({800, 0, 0, 2, 800, 0, 0});
    // An empty image is only its version and a 0x0 size, so the second of the two declared images
    // is missing.
    EXPECT_THROW(sp.Read(cut), StreamError);
    // Separate masks: one mask per image must be present.
    CStream fewMasks = Ints({800, 0, 0, 2, 800, 0, 0, 800, 0, 0, 1, 800, 0, 0, 0, 0, 0, 0});
    EXPECT_THROW(sp.Read(fewMasks), StreamError);
}

// --- Single-sprite files ---

std::string TempPath(const std::string& name) {
    // The process id in the name keeps test processes running at the same time from sharing a
    // path.
    return ::testing::TempDir() + "imgA_" + std::to_string(::getpid()) + "_" + name;
}

// The body holds no mask records. The mask options follow the images, and ReadFile rebuilds the
// masks from them and bleeds colour into transparent pixels.
TEST(SpriteFile, LayoutMasksFromStoredOptionsAndColourBleeding) {
    CSprite sp;
    sp.xOrigin = 7;
    sp.yOrigin = 8;
    TBitmap32 img(3, 1);
    // Pixel 0 is opaque, and pixels 1 and 2 are fully transparent white.
    img.pixels = {0xFF112233u, 0x00FFFFFFu, 0x00FFFFFFu};
    sp.images = {img};
    RMaskOptions opts = Options(kMaskRectangle, kBoxManual, {1, 0, 2, 0}, 12, false);

    CStream file;
    sp.WriteFile(file, opts);
    // Hand-made body: the manual box is stored as left, right, bottom, top.
    CStream body;
    for (int32_t v : {800, 7, 8, 1}) body.WriteInteger(v);
    for (int32_t v :
         {800, 3, 1, 12, int32_t(0xFF112233u), int32_t(0x00FFFFFFu), int32_t(0x00FFFFFFu)})
        body.WriteInteger(v);
    for (int32_t v : {1, 12, 0, 2, 1, 2, 0, 0}) body.WriteInteger(v);
    file.Seek(0);
    EXPECT_EQ(file.ReadInteger(), 1234321);
    EXPECT_EQ(file.ReadCompressedStream().Bytes(), body.Bytes());

    file.Seek(0);
    CSprite back;
    RMaskOptions read;
    ASSERT_TRUE(back.ReadFile(file, &read));
    EXPECT_EQ(read, opts);
    EXPECT_EQ(back.xOrigin, 7);
    EXPECT_EQ(back.yOrigin, 8);
    // (1,0) takes its left neighbour's colour; (2,0) has no visible neighbour.
    EXPECT_EQ(back.images[0].pixels,
              (std::vector<uint32_t>{0xFF112233u, 0x00112233u, 0x00FFFFFFu}));
    ASSERT_EQ(back.masks.size(), 1u);
    // A rectangle over the manual box (1,0,2,0) sets both pixels even though they are transparent.
    EXPECT_EQ(Picture(back.masks[0]), (std::vector<std::string>{".##"}));
    EXPECT_EQ(back.bbox, (RBox{1, 0, 2, 0}));
    EXPECT_TRUE(back.textures.empty());
}

TEST(SpriteFile, SaveAndLoadRoundTripWithSeparateMasks) {
    CSprite sp;
    sp.xOrigin = 2;
    sp.images = {Image({"##.", "#.."}), Image({"...", ".##"})};
    RMaskOptions opts = Options(kMaskPrecise, kBoxAutomatic, {}, 0, true);
    sp.MakeMasks(opts);
    // Loading bleeds colour, so sp is bled too before saving. Otherwise the transparent pixels
    // would differ and back would not equal sp.
    for (TBitmap32& i : sp.images) ColorBleed(i);
    std::string path = TempPath("round.quarrowspr");
    ASSERT_TRUE(sp.SaveToFile(path, opts));
    CSprite back;
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back, sp);
    std::remove(path.c_str());
}

TEST(SpriteFile, FailuresLeaveTheSpriteWithoutImages) {
    CSprite good;
    good.images = {Filled(2, 2, O)};
    RMaskOptions opts;
    CStream valid;
    good.WriteFile(valid, opts);

    // Each failure case starts from a sprite that has an image and masks. After the failure it
    // must have no images left, and for the missing file no masks either.
    auto loaded = [] {
        CSprite sp;
        sp.images = {Filled(1, 1, O)};
        sp.MakeMasks(RMaskOptions());
        return sp;
    };

    CSprite sp = loaded();
    EXPECT_FALSE(sp.LoadFromFile(TempPath("missing.quarrowspr")));
    EXPECT_EQ(sp.ImageCount(), 0);
    EXPECT_TRUE(sp.masks.empty());

    // Wrong magic.
    std::vector<uint8_t> bytes = valid.Bytes();
    // Flipping one bit of the magic makes ReadFile return false.
    bytes[0] ^= 1;
    CStream badMagic(bytes);
    sp = loaded();
    EXPECT_FALSE(sp.ReadFile(badMagic));
    EXPECT_EQ(sp.ImageCount(), 0);

    // Wrong version inside the body.
    CStream body;
    body.WriteInteger(700);
    CStream badVersion;
    badVersion.WriteInteger(1234321);
    badVersion.WriteCompressedStream(body);
    badVersion.Seek(0);
    sp = loaded();
    EXPECT_FALSE(sp.ReadFile(badVersion));
    EXPECT_EQ(sp.ImageCount(), 0);

    // A truncated file on disk.
    std::string path = TempPath("cut.quarrowspr");
    // The last six bytes are cut off, so the compressed body is incomplete. LoadFromFile must
    // report false instead of letting StreamError escape.
    CStream cut(std::vector<uint8_t>(valid.Bytes().begin(), valid.Bytes().end() - 6));
    ASSERT_TRUE(cut.SaveToFile(path));
    sp = loaded();
    EXPECT_FALSE(sp.LoadFromFile(path));
    EXPECT_EQ(sp.ImageCount(), 0);
    std::remove(path.c_str());
}

// --- Backgrounds ---

TEST(Background, RecordRoundTripAndVersion) {
    CBackground bg;
    bg.image = Image({"#.", "3#"});
    CStream s;
    bg.Write(s);
    s.Seek(0);
    // The background record begins with 710, and Read leaves texture at -1.
    EXPECT_EQ(s.ReadInteger(), 710);
    s.Seek(0);
    CBackground back;
    ASSERT_TRUE(back.Read(s));
    EXPECT_EQ(back.image, bg.image);
    EXPECT_EQ(back.texture, -1);

    // The empty image is only version and 0x0 size, with no pixel data, so the 5 after it stays
    // unread.
    CStream empty = Ints({710, 800, 0, 0, 5});
    ASSERT_TRUE(back.Read(empty));
    EXPECT_TRUE(back.image.Empty());
    EXPECT_EQ(empty.ReadInteger(), 5);

    CStream wrong = Ints({800, 800, 0, 0});
    EXPECT_FALSE(back.Read(wrong));
}

TEST(BackgroundFile, UnusedFieldsAreKeptSoWritingBackIsExact) {
    // The body carries a boolean and six integers that the loader keeps in fileFlag and fileValues
    // and writes back unchanged. The whole file, compressed part included, therefore comes back
    // byte for byte.
    CStream body;
    body.WriteInteger(710);
    body.WriteBoolean(true);
    for (int32_t v : {5, -6, 7, 0, 1 << 20, 3}) body.WriteInteger(v);
    TBitmap32 img = Filled(2, 1, O);
    img.Write(body);
    CStream file;
    file.WriteInteger(1234321);
    file.WriteCompressedStream(body);
    std::string path = TempPath("bg.quarrowbck");
    ASSERT_TRUE(file.SaveToFile(path));

    CBackground bg;
    ASSERT_TRUE(bg.LoadFromFile(path));
    EXPECT_TRUE(bg.fileFlag);
    EXPECT_EQ(bg.fileValues, (std::array<int32_t, 6>{5, -6, 7, 0, 1 << 20, 3}));
    EXPECT_EQ(bg.image, img);
    CStream out;
    bg.WriteFile(out);
    EXPECT_EQ(out.Bytes(), file.Bytes());
    std::remove(path.c_str());
}

TEST(BackgroundFile, FailuresLeaveNoImage) {
    // A missing file, a wrong body version and a wrong magic each clear a preset image.
    CBackground bg;
    bg.image = Filled(1, 1, O);
    EXPECT_FALSE(bg.LoadFromFile(TempPath("missing.quarrowbck")));
    EXPECT_TRUE(bg.image.Empty());

    CStream body;
    body.WriteInteger(800);
    CStream file;
    file.WriteInteger(1234321);
    file.WriteCompressedStream(body);
    file.Seek(0);
    bg.image = Filled(1, 1, O);
    EXPECT_FALSE(bg.ReadFile(file));
    EXPECT_TRUE(bg.image.Empty());

    CStream magic = Ints({1234320});
    bg.image = Filled(1, 1, O);
    EXPECT_FALSE(bg.ReadFile(magic));
    EXPECT_TRUE(bg.image.Empty());
}

} // namespace
