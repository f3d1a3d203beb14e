// Text without a device: lines split and wrapped, measured, advances of characters outside the
// range, the layout of a system font's sheet and the glyph table of a sprite font.
#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Text.h"
#include "data/Sprite_Class.h"

#include <gtest/gtest.h>

namespace quarrow::test {
namespace {

using Lines = std::vector<std::string>;

// Characters 32 .. 127, each 10 wide and 12 high, except "i" (4) and the space (6).
CFont TenWide() {
    CFont f;
    f.first = 32;
    f.last = 127;
    for (int c = 32; c <= 127; ++c) f.glyphs[size_t(c)] = RGlyph{0, 0, 10, 12, 10, 0};
    f.glyphs['i'].advance = 4;
    f.glyphs[' '].advance = 6;
    return f;
}

TEST(TextLines, BreaksAndLineEnds) {
    const CFont f = TenWide();
    const struct {
        const char* text;
        Lines lines;
    } cases[] = {
        {"a#b", {"a", "b"}},
        {"a\\#b", {"a#b"}},
        {"a\\\\#b", {"a\\#b"}}, // only the backslash right before the # goes
        {"a\r\nb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"", {}},
        {"a#", {"a"}},
        {"a\r\n", {"a"}},
        {"#", {""}},
        {"a##b", {"a", "", "b"}},
        {"#a", {"", "a"}},
        {"\\#", {"#"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Text_SplitLines(f, c.text, -1), c.lines) << c.text;
}

TEST(TextLines, WrapsAtSpacesAndHyphens) {
    CFont f = TenWide();
    f.glyphs[' '].advance = 10;
    const struct {
        const char* text;
        int32_t w;
        Lines lines;
    } cases[] = {
        // Two words of 30, the first with its space: 60 > 50.
        {"aa bbb", 50, {"aa ", "bbb"}},
        // One word of 80 is never broken.
        {"aaaaaaaa", 50, {"aaaaaaaa"}},
        {"aaaaaaaa b", 50, {"aaaaaaaa ", "b"}},
        // The hyphen stays at the end of its word; 30 + 20 = 50 still fits.
        {"aa-bb-cc", 50, {"aa-", "bb-cc"}},
        // A line takes further words only while it is narrower than w.
        {"a a a a", 30, {"a ", "a ", "a a"}},
        {"ab ab", 30, {"ab ", "ab"}},
        {"a b c", 0, {"a ", "b ", "c"}},
        // Empty lines stay; each line wraps on its own.
        {"#aa bb#c", 40, {"", "aa ", "bb", "c"}},
        // Wider than anything: unchanged.
        {"aa bbb cc", 1000, {"aa bbb cc"}},
        // Without wrapping nothing is cut.
        {"aa bbb", -1, {"aa bbb"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text_SplitLines(f, c.text, c.w), c.lines) << c.text << " at " << c.w;
}

TEST(TextMeasure, WidthAndHeight) {
    CFont f = TenWide();
    // The empty string measures 1 by 1.
    EXPECT_EQ(Text_Width(f, "", -1), 1);
    EXPECT_EQ(Text_Height(f, "", -1, -1), 1);
    EXPECT_EQ(Text_Height(f, "", 5, -1), 1);
    // Sum of advances; the widest line.
    EXPECT_EQ(Text_Width(f, "ai b", -1), 10 + 4 + 6 + 10);
    EXPECT_EQ(Text_Width(f, "i#abc#ab", -1), 30);
    // One line is the line height whatever the separation; further lines add it.
    EXPECT_EQ(Text_Height(f, "a", 30, -1), 12);
    EXPECT_EQ(Text_Height(f, "a#b#c", -1, -1), 36);
    EXPECT_EQ(Text_Height(f, "a#b#c", 5, -1), 22);
    EXPECT_EQ(Text_Height(f, "a#b#c", 0, -1), 12);
    // A single empty line is still a line.
    EXPECT_EQ(Text_Height(f, "#", -1, -1), 12);
    EXPECT_EQ(Text_Width(f, "#", -1), 1);
    // Wrapped: "aa " and "bbb" at 40 (widths 26 and 30).
    EXPECT_EQ(Text_Width(f, "aa bbb", 40), 30);
    EXPECT_EQ(Text_Height(f, "aa bbb", 14, 40), 26);
    // The line height is the cell height of the first character.
    f.glyphs[32].height = 7;
    EXPECT_EQ(Font_LineHeight(f), 7);
    EXPECT_EQ(Text_Height(f, "a#b", -1, -1), 14);
}

TEST(TextMeasure, CharactersOutsideTheRangeAdvanceAsTheSpace) {
    CFont f = TenWide();
    EXPECT_EQ(Font_Advance(f, 200), 6);
    EXPECT_EQ(Font_Advance(f, 10), 6);
    EXPECT_EQ(Font_StringWidth(f, "a\xC8"
                                  "a"),
              26);
    // Without the space in range: the first character's advance.
    f.first = 65;
    f.glyphs[65].advance = 9;
    EXPECT_EQ(Font_Advance(f, 32), 9);
    EXPECT_EQ(Font_Advance(f, 200), 9);
    // A stored range beyond the table reads no glyph outside it.
    f.first = 300;
    f.last = 400;
    EXPECT_EQ(Font_Advance(f, 65), 0);
    EXPECT_EQ(Font_LineHeight(f), 0);
    f.first = -5;
    f.last = 1000;
    EXPECT_EQ(Font_Advance(f, 'a'), 10);
    EXPECT_EQ(Font_LineHeight(f), 0);
}

TEST(TextMeasure, HugeAdvancesSaturate) {
    CFont f = TenWide();
    f.glyphs['a'].advance = INT32_MAX;
    EXPECT_EQ(Font_StringWidth(f, "aaa"), INT32_MAX);
    EXPECT_EQ(Text_Width(f, "aaa", -1), INT32_MAX);
}

// ---- sheet layout ----

std::array<RSheetChar, 256> Abc(int32_t a, int32_t b, int32_t c) {
    std::array<RSheetChar, 256> chars{};
    for (RSheetChar& ch : chars) ch = RSheetChar{true, a, b, c, 0};
    return chars;
}

TEST(FontSheet, CellsFillRowsOnePixelApart) {
    // Cells 10 wide (ink 9 + 1), 10 high: x = 0, 11, ..., 110; at 121 a cell would reach 128.
    const auto chars = Abc(1, 9, 2);
    const RSheetLayout l = Font_LayoutSheet(chars, 65, 84, 10, false);
    EXPECT_EQ(l.width, 128);
    EXPECT_EQ(l.height, 11 + 10 + 1);
    EXPECT_EQ(l.glyphs[65], (RGlyph{0, 0, 10, 10, 12, 1}));
    EXPECT_EQ(l.glyphs[66], (RGlyph{11, 0, 10, 10, 12, 1}));
    EXPECT_EQ(l.glyphs[75], (RGlyph{110, 0, 10, 10, 12, 1}));
    EXPECT_EQ(l.glyphs[76], (RGlyph{0, 11, 10, 10, 12, 1}));
    EXPECT_EQ(l.glyphs[84], (RGlyph{88, 11, 10, 10, 12, 1}));
    EXPECT_EQ(l.glyphs[64], RGlyph{});
    EXPECT_EQ(l.glyphs[85], RGlyph{});
}

TEST(FontSheet, ACellEndingAtTheSheetWidthStartsANewRow) {
    // Cells 64 wide: the second would end exactly at 128 and goes to the next row.
    const auto chars = Abc(0, 63, 0);
    const RSheetLayout l = Font_LayoutSheet(chars, 0, 1, 5, false);
    EXPECT_EQ(l.glyphs[1].x, 0);
    EXPECT_EQ(l.glyphs[1].y, 6);
    EXPECT_EQ(l.height, 12);
}

TEST(FontSheet, WidthDoublesUntilItCoversTheHeight) {
    // Cells 50 x 100: two per row of 128 gives five rows (505 high); 256 holds five per row.
    const auto chars = Abc(0, 49, 0);
    const RSheetLayout l = Font_LayoutSheet(chars, 0, 9, 100, false);
    EXPECT_EQ(l.width, 256);
    EXPECT_EQ(l.height, 202);
    EXPECT_EQ(l.glyphs[4], (RGlyph{204, 0, 50, 100, 49, 0}));
    EXPECT_EQ(l.glyphs[5], (RGlyph{0, 101, 50, 100, 49, 0}));
}

TEST(FontSheet, WithoutAbcWidthsTheTextWidthCountsAndItalicsGetRoomForTheSlant) {
    std::array<RSheetChar, 256> chars{};
    chars[65] = RSheetChar{false, 0, 0, 0, 7};
    chars[66] = RSheetChar{false, 0, 0, 0, 5};
    RSheetLayout l = Font_LayoutSheet(chars, 65, 66, 11, false);
    EXPECT_EQ(l.glyphs[65], (RGlyph{0, 0, 8, 11, 7, 0}));
    EXPECT_EQ(l.glyphs[66], (RGlyph{9, 0, 6, 11, 5, 0}));
    // Italic: plus 11 div 2 + 1 = 6.
    l = Font_LayoutSheet(chars, 65, 66, 11, true);
    EXPECT_EQ(l.glyphs[65], (RGlyph{0, 0, 14, 11, 7, 0}));
    EXPECT_EQ(l.glyphs[66], (RGlyph{15, 0, 12, 11, 5, 0}));
    // ABC widths leave italics alone.
    l = Font_LayoutSheet(Abc(-1, 6, 2), 65, 65, 11, true);
    EXPECT_EQ(l.glyphs[65], (RGlyph{0, 0, 7, 11, 7, -1}));
}

TEST(FontSheet, EmptyRangeIsOneRowOfNothing) {
    const RSheetLayout l = Font_LayoutSheet(Abc(0, 5, 0), 100, 50, 9, false);
    EXPECT_EQ(l.width, 128);
    EXPECT_EQ(l.height, 10);
    for (const RGlyph& g : l.glyphs) EXPECT_EQ(g, RGlyph{});
}

// ---- sprite fonts ----

// Three 6 x 4 subimages: ink in columns 1 .. 3, in columns 0 .. 5, and none.
CSprite GlyphSprite() {
    CSprite s;
    for (int i = 0; i < 3; ++i) s.images.emplace_back(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 1; x <= 3; ++x) s.images[0].SetPixel(x, y, 0xFF000000u);
    s.images[0].SetPixel(2, 3, 0x01FFFFFFu);
    for (int x = 0; x < 6; ++x) s.images[1].SetPixel(x, 2, 0x80FFFFFFu);
    return s;
}

TEST(SpriteFont, ProportionalGlyphsAdvanceByTheirInk) {
    CFont f;
    Font_MakeSprite(f, GlyphSprite(), 7, 65, true, 2);
    EXPECT_EQ(f.spriteIndex, 7);
    EXPECT_EQ(f.first, 65);
    EXPECT_EQ(f.last, 67);
    EXPECT_EQ(f.glyphs[65].advance, 3 + 2);
    EXPECT_EQ(f.glyphs[65].offset, -1);
    EXPECT_EQ(f.glyphs[65].height, 4);
    EXPECT_EQ(f.glyphs[66].advance, 6 + 2);
    EXPECT_EQ(f.glyphs[66].offset, 0);
    // An image without ink keeps its whole width.
    EXPECT_EQ(f.glyphs[67].advance, 6 + 2);
    EXPECT_EQ(f.glyphs[67].offset, 0);
    EXPECT_EQ(Font_LineHeight(f), 4);
}

TEST(SpriteFont, FixedGlyphsAdvanceByTheImageAndTheRangeIsClamped) {
    CFont f;
    Font_MakeSprite(f, GlyphSprite(), 0, 254, false, -1);
    EXPECT_EQ(f.first, 254);
    EXPECT_EQ(f.last, 255);
    EXPECT_EQ(f.glyphs[254].advance, 5);
    EXPECT_EQ(f.glyphs[254].offset, 0);
    Font_MakeSprite(f, GlyphSprite(), 0, -40, false, 0);
    EXPECT_EQ(f.first, 0);
    EXPECT_EQ(f.last, 2);
    Font_MakeSprite(f, GlyphSprite(), 0, 999, false, 0);
    EXPECT_EQ(f.first, 255);
    EXPECT_EQ(f.last, 255);
    // No subimages: no characters at all.
    Font_MakeSprite(f, CSprite(), 0, 40, true, 0);
    EXPECT_EQ(f.first, 40);
    EXPECT_EQ(f.last, 39);
}

TEST(TextState, AlignmentsOutOfRangeStoreZero) {
    CGraphics graphics;
    Text_SetHAlign(2);
    EXPECT_EQ(TextState().halign, 2);
    Text_SetHAlign(3);
    EXPECT_EQ(TextState().halign, 0);
    Text_SetVAlign(1);
    EXPECT_EQ(TextState().valign, 1);
    Text_SetVAlign(-1);
    EXPECT_EQ(TextState().valign, 0);
    // Without a game no font exists.
    Text_SetFont(0);
    EXPECT_EQ(TextState().font, -1);
}

} // namespace
} // namespace quarrow::test
