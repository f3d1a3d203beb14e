// Golden images of 2D drawing on the headless device, expected pixels worked out from the
// drawing arithmetic: Direct3D's pixel centres on integers, the top-left fill rule, texel
// centres on pixel centres. Point-sampled cases are exact; blending and filtering allow the
// rounding of an 8-bit target.
#include "Draw_Fixture.h"

#include <cmath>

namespace quarrow::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The corners are given far corner first, and the expected area is built with FillRect
// independently of that order.
TEST_F(DrawTest, FilledRectangleWithSwappedCornersCoversItsFarEdge) {
    Use(12, 12);
    Draw_SetColor(0xFFFFFF);
    // The word that Draw_SetColor stored is read back, so the test does not depend on how the
    // colour is packed.
    const uint32_t c = DrawState().colorWord;
    Draw_Rectangle(10, 10, 0, 0, {c, c, c, c}, false);
    RImage want = Filled(12, 12, kBlack);
    FillRect(want, 0, 0, 11, 11, kWhite);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DrawTest, FilledTriangleKeepsTheTopLeftRule) {
    Use(8, 8);
    // The vertices are (0,0), (8,0) and (0,8), with pixel centres on integers. The hypotenuse x +
    // y = 8 is a bottom-right edge, so centres lying on it are left out. Row 0 keeps x 0 to 7 and
    // row 7 keeps only x = 0, while (1,7) stays black.
    Draw_Triangle(0, 0, 8, 0, 0, 8, kWhite, kWhite, kWhite, false);
    RImage want = Filled(8, 8, kBlack);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8 - y; ++x) want.At(x, y) = kWhite;
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DrawTest, PointAndOutlines) {
    Use(8, 6);
    Draw_Point(2, 3, kWhite);
    RImage got = Screen();
    RImage want = Filled(8, 6, kBlack);
    want.At(2, 3) = kWhite;
    EXPECT_EQ(got, want) << Diff(got, want);

    Draw_Clear(kBlack);
    // This is the outline form. The same call without the last flag would fill the interior.
    Draw_Rectangle(1, 1, 4, 3, {kWhite, kWhite, kWhite, kWhite}, true);
    got = Screen();
    // Each side on its row or column (the far ones moved to 4.01 and 3.01), nothing inside.
    for (auto [x, y] : {std::pair{2, 1}, {3, 1}, {1, 2}, {4, 2}, {2, 3}, {3, 3}})
        EXPECT_EQ(got.At(x, y), kWhite) << x << "," << y;
    for (auto [x, y] : {std::pair{2, 2}, {3, 2}, {0, 0}, {5, 2}, {2, 4}, {7, 5}})
        EXPECT_EQ(got.At(x, y), kBlack) << x << "," << y;
}

TEST_F(DrawTest, CircleFillsItsDisc) {
    Use(17, 17);
    Draw_SetCirclePrecision(64);
    Draw_Circle(8, 8, 6, kWhite, kWhite, false);
    const RImage got = Screen();
    // Pixels within the band from radius 5.9 to 6.05 are left unchecked, because there the
    // polygon's edge may fall either way.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 17; ++x) {
            const double r = std::hypot(x - 8, y - 8);
            // The 64-gon lies within 0.03 of the circle.
            if (r < 5.9) {
                EXPECT_EQ(got.At(x, y), kWhite) << x << "," << y;
            }
            if (r > 6.05) {
                EXPECT_EQ(got.At(x, y), kBlack) << x << "," << y;
            }
        }
    Draw_Clear(kBlack);
    // The outline passes through the disc's extreme points, so (14,8) and (8,2) are inked while
    // the centre stays black.
    Draw_Circle(8, 8, 6, kWhite, kWhite, true);
    const RImage ring = Screen();
    EXPECT_EQ(ring.At(8, 8), kBlack);
    EXPECT_EQ(ring.At(14, 8), kWhite);
    EXPECT_EQ(ring.At(8, 2), kWhite);
}

TEST_F(DrawTest, HealthBarAtAQuarterOverItsBackground) {
    Use(12, 4);
    // Red to green: the middle is (128, 128, 0), a quarter is halfway from red to the middle.
    Draw_HealthBar(RHealthBar{0, 0, 10, 2, 25, 0xFF0000, 0x0000FF, 0x00FF00, 0, true, false});
    RImage want = Filled(12, 4, kBlack);
    FillRect(want, 0, 0, 11, 3, 0xFF0000FFu);
    FillRect(want, 0, 0, 3, 3, 0xFFC04000u);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

// Each blend mode over a known background, against the blending arithmetic.
TEST_F(DrawTest, BlendModesFollowTheirFactors) {
    const double bg[3] = {0x40 / 255.0, 0x80 / 255.0, 0xC0 / 255.0};
    const double src[3] = {0x80 / 255.0, 0x40 / 255.0, 0xFF / 255.0};
    // The alpha byte is 0.6 * 255, which is 153.
    const double a = 153 / 255.0; // alpha 0.6
    using platform::EBlend;
    struct Case {
        const char* name;
        EBlend s, dd;
        double (*f)(double s, double b, double a);
    };
    const Case cases[] = {
        {"normal", EBlend::SrcAlpha, EBlend::InvSrcAlpha,
         [](double s, double b, double a) { return s * a + b * (1 - a); }},
        {"add", EBlend::SrcAlpha, EBlend::One,
         [](double s, double b, double a) { return std::min(1.0, s * a + b); }},
        {"max", EBlend::SrcAlpha, EBlend::InvSrcColor,
         [](double s, double b, double a) { return std::min(1.0, s * a + b * (1 - s)); }},
        {"subtract", EBlend::Zero, EBlend::InvSrcColor,
         [](double s, double b, double) { return b * (1 - s); }},
        {"multiply", EBlend::DestColor, EBlend::Zero,
         [](double s, double b, double) { return s * b; }},
    };
    for (const Case& c : cases) {
        Use(4, 4);
        // The background is written as a screen word with red 0x40, green 0x80 and blue 0xC0,
        // matching bg.
        Draw_Clear(0xFF000000u | 0x40u << 16 | 0x80u << 8 | 0xC0u);
        Display_SetBlend(c.s, c.dd);
        // 0xFF4080 is read low byte first, giving red 0x80, green 0x40 and blue 0xFF, matching
        // src. For "normal" red the result is 128 * 0.6 + 64 * 0.4 = 102.4, so 102 is expected.
        const uint32_t w = Draw_ColorWord(0xFF4080, 0.6);
        Draw_Rectangle(0, 0, 3, 3, {w, w, w, w}, false);
        uint32_t want = 0xFF000000u;
        for (int ch = 0; ch < 3; ++ch)
            want |= uint32_t(std::lround(c.f(src[ch], bg[ch], a) * 255)) << (16 - 8 * ch);
        // A difference of 1 is allowed for the target's rounding, for example 102.4 against a
        // stored 102 or 103.
        EXPECT_TRUE(Near(Screen().At(1, 1), want, 1))
            << c.name << ": got " << Hex(Screen().At(1, 1)) << " want " << Hex(want);
    }
}

TEST_F(DrawTest, SpriteSitsWithItsOriginAtThePosition) {
    Use(12, 10);
    const int32_t tex = NumberedImage(4, 3);
    RQuad q;
    ASSERT_TRUE(Draw_WholeQuad(tex, q));
    // The origin (1,2) is subtracted from the position (5,4), so texel (0,0) lands on pixel (4,2).
    q.x = 5;
    q.y = 4;
    q.originX = 1;
    q.originY = 2;
    Draw_Quad(q);
    RImage want = Filled(12, 10, kBlack);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) want.At(4 + i, 2 + j) = Numbered(i, j);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DrawTest, ScaledMirroredAndTurnedSprites) {
    Use(12, 10);
    const int32_t tex = NumberedImage(4, 3);
    RQuad q;
    ASSERT_TRUE(Draw_WholeQuad(tex, q));
    // Twice as wide, upside down: the first row lands just above y.
    q.x = 2;
    q.y = 5;
    q.xscale = 2;
    // A negative yscale flips the image about y = 5, so texel row 0 fills pixel row 4 and row 2
    // fills row 2. With xscale 2, each texel covers two pixels, so pixel i shows texel i / 2.
    q.yscale = -1;
    Draw_Quad(q);
    RImage want = Filled(12, 10, kBlack);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 8; ++i) want.At(2 + i, 4 - j) = Numbered(i / 2, j);
    RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);

    // A quarter turn counter-clockwise: image column j goes up from y, row i right from x.
    Draw_Clear(kBlack);
    const int32_t wide = NumberedImage(4, 2);
    ASSERT_TRUE(Draw_WholeQuad(wide, q));
    q.x = 6;
    q.y = 6;
    q.xscale = q.yscale = 1;
    q.angle = 90;
    Draw_Quad(q);
    want = Filled(12, 10, kBlack);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 2; ++i) want.At(6 + i, 6 - j) = Numbered(j, i);
    got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DrawTest, BlendColourAndAlphaModulateTheTexture) {
    Use(4, 2);
    RQuad q;
    ASSERT_TRUE(Draw_WholeQuad(Image(1, 1, {0xFF808080u}), q));
    // A grey texel 0x80 is multiplied by 0x0000FF, which is red in the low byte. Only red
    // survives, at 0x80.
    for (uint32_t& c : q.colors) c = Draw_ColorWord(0x0000FF, 1);
    Draw_Quad(q);
    ASSERT_TRUE(Draw_WholeQuad(Image(1, 1, {kWhite}), q));
    q.x = 2;
    // Opaque white at alpha 0.5 over black gives 127.5 in each channel, hence a tolerance of 1
    // around 0x80.
    for (uint32_t& c : q.colors) c = Draw_ColorWord(0xFFFFFF, 0.5);
    Draw_Quad(q);
    const RImage got = Screen();
    EXPECT_EQ(got.At(0, 0), 0xFF800000u);
    EXPECT_TRUE(Near(got.At(2, 0), 0xFF808080u, 1)) << Hex(got.At(2, 0));
    // The first quad is a single texel at x = 0, so x = 1 stays untouched.
    EXPECT_EQ(got.At(1, 0), kBlack);
}

TEST_F(DrawTest, InterpolationOnAndOff) {
    for (bool linear : {false, true}) {
        Use(8, 1);
        Display_SetInterpolation(linear);
        RQuad q;
        ASSERT_TRUE(Draw_WholeQuad(Image(2, 1, {kBlack, kWhite}), q));
        q.xscale = 4;
        Draw_Quad(q);
        const RImage got = Screen();
        auto grey = [](int v) { return 0xFF000000u | uint32_t(v) * 0x010101u; };
        if (!linear) {
            for (int x = 0; x < 8; ++x) EXPECT_EQ(got.At(x, 0), x < 4 ? kBlack : kWhite) << x;
        } else {
            // Sample points (x + 0.5) / 4 - 0.5 texels: -0.375 (clamped), 0.375, 0.625, 1.375.
            EXPECT_TRUE(Near(got.At(0, 0), kBlack, 2)) << Hex(got.At(0, 0));
            // At texel 0.375, the weights put 0.375 * 255, which is 95.6, on the white texel. The
            // next check is 0.625 * 255, which is 159.4.
            EXPECT_TRUE(Near(got.At(3, 0), grey(96), 4)) << Hex(got.At(3, 0));
            EXPECT_TRUE(Near(got.At(4, 0), grey(159), 4)) << Hex(got.At(4, 0));
            EXPECT_TRUE(Near(got.At(7, 0), kWhite, 2)) << Hex(got.At(7, 0));
        }
    }
}

TEST_F(DrawTest, PartOfATexture) {
    Use(8, 8);
    RQuad q;
    q.texture = NumberedImage(4, 4);
    q.left = 1;
    q.top = 1;
    q.width = 2;
    // The source rectangle starts at texel (1,1) and is 2 by 2. Its first texel is drawn at (3,3).
    q.height = 2;
    q.x = 3;
    q.y = 3;
    Draw_Quad(q);
    RImage want = Filled(8, 8, kBlack);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) want.At(3 + i, 3 + j) = Numbered(1 + i, 1 + j);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DrawTest, TiledCoversTheAreaFromOneCopy) {
    const std::vector<uint32_t> cells = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    for (bool across : {true, false}) {
        Use(6, 4);
        RTiled t;
        t.texture = Image(2, 2, cells);
        t.x = 1;
        t.y = 0;
        t.tileHorizontal = across;
        t.width = 6;
        t.height = 4;
        Draw_Tiled(t);
        const RImage got = Screen();
        RImage want = Filled(6, 4, kBlack);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                if (across || x == 1 || x == 2)
                    want.At(x, y) = cells[size_t((y % 2) * 2 + (x + 1) % 2)];
        EXPECT_EQ(got, want) << (across ? "tiled\n" : "one column\n") << Diff(got, want);
    }
}

} // namespace
} // namespace quarrow::test

namespace quarrow::test {
namespace {

// Consecutive sprites of one texture reach GL as one draw; each change of texture ends one.
TEST_F(DrawTest, SpritesOfOneTextureGoAsOneDraw) {
    const int32_t a = NumberedImage(2, 2), b = NumberedImage(2, 2);
    auto drawsFor = [&](bool alternate) -> uint64_t {
        // Presenting first flushes whatever earlier tests left queued, so the count covers only
        // these 50 sprites.
        Display_PresentFrame();
        const uint64_t before = GLDrawCalls(*d);
        RQuad q;
        for (int i = 0; i < 50; ++i) {
            // Returning 0 on failure makes both expectations fail rather than count a partial run.
            if (!Draw_WholeQuad(alternate && i % 2 ? b : a, q)) return 0;
            q.x = i % 8;
            q.y = i / 8;
            Draw_Quad(q);
        }
        // This flush sends the batch that is still pending. Without it, the single-texture case
        // would count no draw at all.
        Display_PresentFrame();
        return GLDrawCalls(*d) - before;
    };
    EXPECT_EQ(drawsFor(false), 1u);
    // Alternating a and b changes texture on every sprite, so each sprite ends a batch and all 50
    // reach GL separately.
    EXPECT_EQ(drawsFor(true), 50u);
}

} // namespace
} // namespace quarrow::test
