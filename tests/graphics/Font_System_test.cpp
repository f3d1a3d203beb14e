// System fonts through fontconfig and FreeType: "Arial" is Liberation Sans, metric-compatible
// with it, so its advances agree with Arial's published widths; sheets made from it keep
// their cells apart and their ink inside them.
#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Text.h"
#include "platform/Platform_Font.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quarrow::test {
namespace {

using platform::CPlatformFont;
using platform::FontPixelSize;
using platform::RAbcWidths;

TEST(PlatformFont, PointsBecomePixelsAt96Dpi) {
    EXPECT_EQ(FontPixelSize(12), 16);
    EXPECT_EQ(FontPixelSize(9), 12);
    EXPECT_EQ(FontPixelSize(10), 13); // 13.33
    EXPECT_EQ(FontPixelSize(11), 15); // 14.67
    EXPECT_EQ(FontPixelSize(-12), 16);
    EXPECT_EQ(FontPixelSize(0), 1);
    EXPECT_EQ(FontPixelSize(INT32_MAX), platform::kMaxFontPixels);
    EXPECT_EQ(FontPixelSize(INT32_MIN), platform::kMaxFontPixels);
}

std::unique_ptr<CPlatformFont> Arial(bool bold = false, bool italic = false) {
    std::string error;
    auto f = CPlatformFont::Open("Arial", 12, bold, italic, &error);
    EXPECT_TRUE(f) << error;
    return f;
}

TEST(PlatformFont, ArialIsLiberationSans) {
    auto f = Arial();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Family(), "Liberation Sans");
    EXPECT_EQ(f->PixelSize(), 16);
    // Ascent and descent of a 16-pixel em: a little more than the em, the baseline below its
    // middle.
    EXPECT_GE(f->TextHeight(), 16);
    EXPECT_LE(f->TextHeight(), 20);
    EXPECT_GT(f->Ascent(), f->TextHeight() / 2);
    EXPECT_LT(f->Ascent(), f->TextHeight());

    auto bold = Arial(true, false);
    auto italic = Arial(false, true);
    ASSERT_TRUE(bold && italic);
    EXPECT_EQ(bold->Family(), "Liberation Sans");
    EXPECT_NE(bold->File(), f->File());
    EXPECT_NE(italic->File(), f->File());
    EXPECT_NE(italic->File(), bold->File());
}

TEST(PlatformFont, AdvancesAgreeWithArialsWidths) {
    auto f = Arial();
    ASSERT_TRUE(f);
    // Arial's advance widths in units of a 2048 em; at 16 pixels hinting may move a width by
    // a pixel at most.
    const struct {
        char32_t cp;
        int units;
    } widths[] = {{U' ', 569},  {U'A', 1366}, {U'W', 1933}, {U'i', 455},      {U'm', 1706},
                  {U'0', 1139}, {U'.', 569},  {U'M', 1706}, {U'\u20AC', 1139}};
    for (const auto& w : widths) {
        const double exact = w.units * 16.0 / 2048;
        RAbcWidths abc;
        ASSERT_TRUE(f->AbcWidths(w.cp, abc));
        EXPECT_LE(std::abs(abc.a + abc.b + abc.c - exact), 1.0) << uint32_t(w.cp);
        EXPECT_EQ(f->TextWidth(w.cp), abc.a + abc.b + abc.c) << uint32_t(w.cp);
    }
    RAbcWidths space, w;
    ASSERT_TRUE(f->AbcWidths(U' ', space));
    ASSERT_TRUE(f->AbcWidths(U'W', w));
    EXPECT_EQ(space.b, 0);
    EXPECT_GT(w.b, 10);
}

TEST(PlatformFont, DrawsWhiteInkOverTheCanvasAndClips) {
    auto f = Arial();
    ASSERT_TRUE(f);
    std::vector<uint8_t> canvas(40 * 20, 0);
    RAbcWidths abc;
    ASSERT_TRUE(f->AbcWidths(U'I', abc));
    f->Draw(U'I', 5, 0, canvas, 40, 20);
    // The ink of "I" stands in its B columns from the pen plus A, between top and baseline.
    int inside = 0, outside = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool ink = canvas[size_t(y * 40 + x)] > 0;
            const bool box = x >= 5 + abc.a && x < 5 + abc.a + abc.b && y < f->Ascent();
            (box ? inside : outside) += ink;
        }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
    // Drawing again only darkens nothing: ink over ink stays ink, full stays full.
    std::vector<uint8_t> twice = canvas;
    f->Draw(U'I', 5, 0, twice, 40, 20);
    for (size_t i = 0; i < canvas.size(); ++i) EXPECT_GE(twice[i], canvas[i]);
    // Off the canvas on every side: nothing is written, nothing breaks.
    std::vector<uint8_t> small(4, 0);
    f->Draw(U'W', -30, -30, small, 2, 2);
    f->Draw(U'W', 30, 30, small, 2, 2);
    f->Draw(U'W', 0, 0, small, 4, 4); // a canvas smaller than it claims: refused
    EXPECT_EQ(small, (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(PlatformFont, AnyNameGivesAFont) {
    std::string error;
    EXPECT_TRUE(CPlatformFont::Open("", 12, false, false, &error)) << error;
    EXPECT_TRUE(CPlatformFont::Open("No Such Font Anywhere", 12, false, false, &error)) << error;
    EXPECT_TRUE(CPlatformFont::Open(std::string("Ari\0al", 6), 12, false, false, &error)) << error;
    auto huge = CPlatformFont::Open("Arial", 100000, true, true, &error);
    ASSERT_TRUE(huge) << error;
    EXPECT_EQ(huge->PixelSize(), platform::kMaxFontPixels);
}

// ---- sheets ----

struct SheetCheck {
    const CFont& f;
    uint8_t At(int x, int y) const { return f.sheet[size_t(y) * size_t(f.sheetWidth) + size_t(x)]; }
    // Inked pixels of the cell, and their coverage summed.
    int Ink(const RGlyph& g) const {
        int n = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) n += At(x, y) > 0;
        return n;
    }
    int Coverage(const RGlyph& g) const {
        int n = 0;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) n += At(x, y);
        return n;
    }
};

TEST(SystemFontSheet, ArialCellsAreSaneAndHoldTheirInk) {
    CFont f;
    ASSERT_TRUE(Font_MakeSystem(f, "Arial", 12, false, false, 32, 127));
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.first, 32);
    EXPECT_EQ(f.last, 127);
    EXPECT_EQ(f.spriteIndex, -1);
    auto system = Arial();
    ASSERT_TRUE(system);
    const int32_t height = system->TextHeight();
    // A power of two from 128 on, at least as wide as high.
    EXPECT_GE(f.sheetWidth, 128);
    EXPECT_EQ(f.sheetWidth & (f.sheetWidth - 1), 0);
    EXPECT_GE(f.sheetWidth, f.sheetHeight);
    ASSERT_EQ(f.sheet.size(), size_t(f.sheetWidth) * size_t(f.sheetHeight));

    std::vector<int> owner(f.sheet.size(), -1);
    for (int c = 0; c < 256; ++c) {
        const RGlyph& g = f.glyphs[size_t(c)];
        if (c < 32 || c > 127) {
            EXPECT_EQ(g, RGlyph{}) << c;
            continue;
        }
        EXPECT_EQ(g.height, height) << c;
        EXPECT_GT(g.advance, 0) << c;
        EXPECT_GE(g.width, 1) << c;
        ASSERT_LE(g.x + g.width, f.sheetWidth) << c;
        ASSERT_LE(g.y + g.height, f.sheetHeight) << c;
        for (int y = g.y; y < g.y + g.height; ++y)
            for (int x = g.x; x < g.x + g.width; ++x) {
                EXPECT_EQ(owner[size_t(y * f.sheetWidth + x)], -1) << "cells overlap at " << c;
                owner[size_t(y * f.sheetWidth + x)] = c;
            }
    }
    // Every inked pixel belongs to a cell, and no cell's ink reaches its spare last column.
    const SheetCheck sheet{f};
    for (int y = 0; y < f.sheetHeight; ++y)
        for (int x = 0; x < f.sheetWidth; ++x)
            if (sheet.At(x, y) > 0) {
                const int c = owner[size_t(y * f.sheetWidth + x)];
                ASSERT_NE(c, -1) << "ink outside the cells at " << x << "," << y;
                EXPECT_LT(x, f.glyphs[size_t(c)].x + f.glyphs[size_t(c)].width - 1) << c;
            }
    // Visible characters have ink that starts at their cell's left edge; the space has none.
    for (int c = 33; c < 127; ++c) {
        const RGlyph& g = f.glyphs[size_t(c)];
        EXPECT_GT(sheet.Ink(g), 0) << c;
        int left = 0;
        for (int y = g.y; y < g.y + g.height; ++y) left += sheet.At(g.x, y) > 0;
        EXPECT_GT(left, 0) << c;
    }
    EXPECT_EQ(sheet.Ink(f.glyphs[' ']), 0);
    // The stem of "l" is hinted onto whole pixels: a column of it is fully covered.
    const RGlyph& l = f.glyphs['l'];
    int full = 0;
    for (int y = l.y; y < l.y + l.height; ++y)
        for (int x = l.x; x < l.x + l.width; ++x) full += sheet.At(x, y) == 255;
    EXPECT_GT(full, 8);

    // Measuring with it: the text height is the cell height; "W" is wider than "i".
    EXPECT_EQ(Text_Height(f, "Wi", -1, -1), height);
    EXPECT_GT(Font_StringWidth(f, "W"), Font_StringWidth(f, "i"));
}

TEST(SystemFontSheet, CodesAbove127AreWindows1252) {
    CFont f;
    ASSERT_TRUE(Font_MakeSystem(f, "Arial", 12, false, false, 0, 400));
    EXPECT_EQ(f.first, 0);
    EXPECT_EQ(f.last, 255);
    auto system = Arial();
    ASSERT_TRUE(system);
    // 0x80 is the euro sign, 0xE9 e acute (as wide as e in Arial), 0x99 the trade mark.
    EXPECT_EQ(f.glyphs[0x80].advance, system->TextWidth(U'\u20AC'));
    EXPECT_EQ(f.glyphs[0x99].advance, system->TextWidth(U'\u2122'));
    EXPECT_EQ(f.glyphs[0xE9].advance, f.glyphs['e'].advance);
    const SheetCheck sheet{f};
    EXPECT_GT(sheet.Ink(f.glyphs[0x80]), 0);
    EXPECT_GT(sheet.Ink(f.glyphs[0xE9]), sheet.Ink(f.glyphs['e']));
}

TEST(SystemFontSheet, BoldHasMoreInkAndItalicLeansAndNamesAreWindows1252) {
    CFont regular, bold, italic, accented;
    ASSERT_TRUE(Font_MakeSystem(regular, "Arial", 12, false, false, 'l', 'l'));
    ASSERT_TRUE(Font_MakeSystem(bold, "Arial", 12, true, false, 'l', 'l'));
    ASSERT_TRUE(Font_MakeSystem(italic, "Arial", 12, false, true, 'l', 'l'));
    EXPECT_GT(SheetCheck{bold}.Coverage(bold.glyphs['l']),
              SheetCheck{regular}.Coverage(regular.glyphs['l']));
    // The upright stem of "l" sits in one or two columns; slanted it spreads wider.
    EXPECT_GT(italic.glyphs['l'].width, regular.glyphs['l'].width);
    // A Windows-1252 name is converted, not passed on as broken UTF-8.
    EXPECT_TRUE(Font_MakeSystem(accented, "Caf\xE9 Sans", 12, false, false, 'a', 'a'));
    EXPECT_EQ(accented.name, "Caf\xE9 Sans");
}

TEST(SystemFontSheet, TheNamedFamilyIsRenderedAlsoWhenTheNameIsTheFontsOwn) {
    CFont serif, sans, own;
    ASSERT_TRUE(Font_MakeSystem(serif, "Liberation Serif", 12, false, false, 65, 90));
    ASSERT_TRUE(Font_MakeSystem(sans, "Liberation Sans", 12, false, false, 65, 90));
    EXPECT_NE(serif.glyphs, sans.glyphs);
    own.name = "Liberation Serif";
    ASSERT_TRUE(Font_MakeSystem(own, own.name, 12, false, false, 65, 90));
    EXPECT_EQ(own.name, "Liberation Serif");
    EXPECT_EQ(own.glyphs, serif.glyphs);
    EXPECT_EQ(own.sheet, serif.sheet);
}

TEST(SystemFontSheet, TheDefaultFontIsArial12From32To127) {
    CGraphics graphics;
    const CFont& f = DefaultFont();
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.size, 12);
    EXPECT_FALSE(f.bold);
    EXPECT_FALSE(f.italic);
    EXPECT_EQ(f.first, 32);
    EXPECT_EQ(f.last, 127);
    EXPECT_GT(f.glyphs['A'].advance, 0);
    // Made once for each display state.
    EXPECT_EQ(&DefaultFont(), &f);
    CGraphics next;
    EXPECT_NE(&DefaultFont(), &f);
}

} // namespace
} // namespace quarrow::test
