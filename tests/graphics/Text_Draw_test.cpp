// Golden images of text drawn from a font whose sheet is made by hand here, point-sampled on
// the headless device, so every pixel is exact: alignment, wrapping, "#" breaks, characters
// outside the range, scaling and turning. Colours of gradient text on the recording device.
#include "Draw_Fixture.h"

#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Text.h"
#include "platform/Device_Recording.h"

namespace quarrow::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Sheet 4 x 3: "A" is the 2 x 3 cell at (0, 0) with a hole at its left middle, "B" the full
// column at x = 2 drawn one pixel right of the pen, the space and "#" the empty column at
// x = 3.
//   XXX.
//   .XX.
//   XXX.
CFont Blocks() {
    CFont f;
    f.name = "blocks";
    f.first = 32;
    f.last = 127;
    f.glyphs['A'] = RGlyph{0, 0, 2, 3, 3, 0};
    f.glyphs['B'] = RGlyph{2, 0, 1, 3, 2, 1};
    f.glyphs[' '] = RGlyph{3, 0, 1, 3, 2, 0};
    f.glyphs['#'] = RGlyph{3, 0, 1, 3, 2, 0};
    f.sheetWidth = 4;
    f.sheetHeight = 3;
    f.sheet = {255, 255, 255, 0, 0, 255, 255, 0, 255, 255, 255, 0};
    return f;
}

// "A" with its top-left at (x, y), as the sheet says, turned half a turn when `turned` (its
// top-left texel then lands at (x, y) and the rest up and left of it).
void StampA(RImage& img, int x, int y, bool turned = false) {
    const char* rows[3] = {"XX", ".X", "XX"};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            if (rows[r][c] == 'X') {
                if (turned)
                    img.At(x - c, y - r) = kWhite;
                else
                    img.At(x + c, y + r) = kWhite;
            }
}
void StampB(RImage& img, int x, int y) {
    FillRect(img, x, y, 1, 3, kWhite);
}

class TextDraw : public DrawTest {
  protected:
    void SetUp() override {
        DrawTest::SetUp();
        if (IsSkipped() || !d) return;
        font = Blocks();
    }
    // The drawing region w x h, black, drawn on in white; a new display frees all textures,
    // so the font's is made again.
    void Canvas(int32_t w, int32_t h) {
        Use(w, h);
        Draw_SetColor(0xFFFFFF);
        font.texture = -1;
        Font_CreateTexture(font);
        ASSERT_GE(font.texture, 0);
    }
    void TearDown() override {
        if (d) Font_FreeTexture(font);
        DrawTest::TearDown();
    }
    void Text(double x, double y, std::string_view s, int32_t h = kAlignLeft, int32_t v = kAlignTop,
              int32_t sep = -1, int32_t w = -1) {
        Text_Draw(font, x, y, s, sep, w, h, v, paint());
    }
    RTextPaint paint() const {
        RTextPaint p;
        p.color = DrawState().colorWord;
        return p;
    }
    void Expect(const RImage& want) {
        const RImage got = Screen();
        EXPECT_EQ(got, want) << Diff(got, want);
    }
    CFont font;
};

TEST_F(TextDraw, GlyphsFollowThePenWithTheirOffsets) {
    Canvas(20, 6);
    Text(1, 1, "AB A");
    RImage want = Filled(20, 6, kBlack);
    StampA(want, 1, 1); // pen 1 -> 4
    StampB(want, 5, 1); // drawn at 4 + 1, pen -> 6, the space -> 8
    StampA(want, 8, 1);
    Expect(want);
}

TEST_F(TextDraw, CharacterOutsideTheRangeDrawsNothingAndAdvancesAsTheSpace) {
    Canvas(12, 5);
    Text(1, 1,
         "A\xC8"
         "B");
    RImage want = Filled(12, 5, kBlack);
    StampA(want, 1, 1);
    StampB(want, 7, 1); // 1 + 3 + 2, plus its offset
    Expect(want);
}

TEST_F(TextDraw, HorizontalAlignment) {
    Canvas(20, 10);
    Text(10, 0, "AB", kAlignCenter); // width 5: 2 to the left
    Text(10, 4, "AB", kAlignRight);
    RImage want = Filled(20, 10, kBlack);
    StampA(want, 8, 0);
    StampB(want, 12, 0);
    StampA(want, 5, 4);
    StampB(want, 9, 4);
    Expect(want);
}

TEST_F(TextDraw, CentredLineOfOddWidthShiftsByItsHalfRoundedDown) {
    Canvas(20, 4);
    Text(10, 0, "AAAAAAA", kAlignCenter); // 21 wide: starts 10 to the left
    RImage want = Filled(20, 4, kBlack);
    for (int i = 0; i < 7; ++i) StampA(want, 3 * i, 0);
    Expect(want);
}

TEST_F(TextDraw, VerticalAlignmentMovesTheBlock) {
    Canvas(16, 12);
    Text(0, 6, "A#A", kAlignLeft, kAlignMiddle, 4); // 2 x 4 div 2 = 4 up
    Text(5, 5, "A", kAlignLeft, kAlignMiddle);      // 3 div 2 = 1 up
    Text(10, 12, "A#B", kAlignLeft, kAlignBottom);  // 2 x 3 up
    RImage want = Filled(16, 12, kBlack);
    StampA(want, 0, 2);
    StampA(want, 0, 6);
    StampA(want, 5, 4);
    StampA(want, 10, 6);
    StampB(want, 11, 9);
    Expect(want);
}

TEST_F(TextDraw, BreaksAndWrapping) {
    Canvas(14, 12);
    // "A A" is 8 wide: at 4 it wraps after the space; "#" breaks the line, an escaped one is
    // a character.
    Text(0, 0, "A A#B", kAlignLeft, kAlignTop, -1, 4);
    Text(6, 0, "A\\#B");
    RImage want = Filled(14, 12, kBlack);
    StampA(want, 0, 0);
    StampA(want, 0, 3);
    StampB(want, 1, 6);
    StampA(want, 6, 0);
    StampB(want, 12, 0); // 6 + 3 + 2, plus its offset
    Expect(want);
}

TEST_F(TextDraw, ScaledText) {
    Canvas(14, 5);
    Text_DrawTransformed(font, 1, 1, "AB", -1, -1, 2, 1, 0, kAlignLeft, kAlignTop, paint());
    RImage want = Filled(14, 5, kBlack);
    // "A" two pixels per texel; the pen moves 3 x 2; "B" 1 x 2 further and 2 wide.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(r == 1 && c < 2)) want.At(1 + c, 1 + r) = kWhite;
    FillRect(want, 9, 1, 2, 3, kWhite);
    Expect(want);
}

TEST_F(TextDraw, TurnedHalfWayLinesRunLeftAndUp) {
    Canvas(16, 12);
    Text_DrawTransformed(font, 12, 8, "AB#B", -1, -1, 1, 1, 180, kAlignLeft, kAlignTop, paint());
    RImage want = Filled(16, 12, kBlack);
    StampA(want, 12, 8, true);
    FillRect(want, 8, 6, 1, 3, kWhite);  // pen 12 - 3, minus the offset 1
    FillRect(want, 11, 3, 1, 3, kWhite); // next line 3 up, offset 1 to the left
    Expect(want);
}

TEST_F(TextDraw, TransformedMiddleAlignmentRoundsToNearest) {
    Canvas(8, 8);
    // One line of 3: nearest(1.5) = 2 up (the plain text goes 1 up).
    Text_DrawTransformed(font, 1, 5, "A", -1, -1, 1, 1, 0, kAlignLeft, kAlignMiddle, paint());
    // Right alignment by nearest(xscale x width) = 3.
    Text_DrawTransformed(font, 7, 4, "A", -1, -1, 1, 1, 0, kAlignRight, kAlignTop, paint());
    RImage want = Filled(8, 8, kBlack);
    StampA(want, 1, 3);
    StampA(want, 4, 4);
    Expect(want);
}

TEST_F(TextDraw, FontWithoutTextureDrawsNothing) {
    Canvas(8, 5);
    Font_FreeTexture(font);
    Text(1, 1, "AB");
    Expect(Filled(8, 5, kBlack));
}

// ---- on the recording device ----

class TextRecorded : public ::testing::Test {
  protected:
    void SetUp() override {
        Display_CreateDevice(&dev, 64, 64, false);
        font = Blocks();
        Font_CreateTexture(font);
        dev.ClearLog();
    }
    void TearDown() override {
        Font_FreeTexture(font);
        Display_ReleaseDevice();
    }
    platform::RecordingDevice dev{64, 64};
    CGraphics graphics;
    CFont font;
};

TEST_F(TextRecorded, GradientRunsAlongEachLine) {
    RTextPaint p;
    p.gradient = true;
    p.c1 = 0x0000FF; // red
    p.c2 = 0xFF0000; // blue
    p.c3 = 0x00FF00; // green
    p.c4 = 0xFFFFFF;
    p.alpha = 0.5;
    Text_Draw(font, 0, 0, "AB#A", -1, -1, kAlignLeft, kAlignTop, p);
    const auto draws = dev.Draws();
    ASSERT_EQ(draws.size(), 3u);
    // "AB" is 5 wide: "A" spans 0 .. 3/5, "B" 3/5 .. 1. At 3/5: red 102, blue 153 along the
    // top; white to green at the bottom: red and blue 102, green 255. Alpha byte 128.
    auto colors = [&](size_t i) {
        std::array<uint32_t, 4> c{};
        for (size_t k = 0; k < 4; ++k) c[k] = draws[i]->vertices[k].color;
        return c;
    };
    EXPECT_EQ(colors(0),
              (std::array<uint32_t, 4>{0x80FF0000u, 0x80660099u, 0x8066FF66u, 0x80FFFFFFu}));
    EXPECT_EQ(colors(1),
              (std::array<uint32_t, 4>{0x80660099u, 0x800000FFu, 0x8000FF00u, 0x8066FF66u}));
    // A line of its own starts over: "A" spans the whole of it.
    EXPECT_EQ(colors(2),
              (std::array<uint32_t, 4>{0x80FF0000u, 0x800000FFu, 0x8000FF00u, 0x80FFFFFFu}));
}

TEST_F(TextRecorded, QuarterTurnMovesThePenUp) {
    Text_DrawTransformed(font, 10, 20, "AB", -1, -1, 1, 1, 90, kAlignLeft, kAlignTop, RTextPaint{});
    const auto draws = dev.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // A local corner (dx, dy) at 90 degrees lies at (x + dy, y - dx); the top-left one is
    // (-0.5, -0.5). "A" anchors at (10, 20), "B" 3 up and its offset 1 further up.
    EXPECT_NEAR(draws[0]->vertices[0].x, 9.5, 1e-5);
    EXPECT_NEAR(draws[0]->vertices[0].y, 20.5, 1e-5);
    EXPECT_NEAR(draws[1]->vertices[0].x, 9.5, 1e-5);
    EXPECT_NEAR(draws[1]->vertices[0].y, 16.5, 1e-5);
    // Each glyph's quad is turned too: its top-right corner lies above the top-left.
    EXPECT_NEAR(draws[0]->vertices[1].x, 9.5, 1e-5);
    EXPECT_NEAR(draws[0]->vertices[1].y, 18.5, 1e-5);
}

} // namespace
} // namespace quarrow::test
