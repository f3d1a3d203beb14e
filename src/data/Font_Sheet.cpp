#include "data/Font_Sheet.h"

#include "data/Sprite_Class.h"
#include "data/Text_Encoding.h"
#include "platform/Platform_Font.h"

#include <algorithm>
#include <vector>

namespace quarrow {

namespace {

// Far beyond what the largest font needs (kMaxFontPixels), so the width search always ends.
constexpr int32_t kMaxSheetWidth = 1 << 16;

int32_t CellWidth(const RSheetChar& ch, int32_t height, bool italic) {
    if (ch.hasAbc) return std::max(ch.b, 0) + 1;
    return std::max(ch.textWidth, 0) + 1 + (italic ? height / 2 + 1 : 0);
}

} // namespace

RSheetLayout Font_LayoutSheet(std::span<const RSheetChar, 256> chars, int32_t first, int32_t last,
                              int32_t textHeight, bool italic) {
    first = std::max(first, 0);
    last = std::min(last, 255);
    const int32_t height = std::max(textHeight, 0);
    RSheetLayout layout;
    for (int32_t width = 128;; width *= 2) {
        layout.glyphs = {};
        int32_t x = 0, y = 0;
        bool rowUsed = false;
        for (int32_t c = first; c <= last; ++c) {
            const RSheetChar& ch = chars[size_t(c)];
            const int32_t w = CellWidth(ch, height, italic);
            if (rowUsed && x + w >= width) {
                x = 0;
                y += height + 1;
            }
            RGlyph& g = layout.glyphs[size_t(c)];
            g = RGlyph{x,
                       y,
                       w,
                       height,
                       ch.hasAbc ? ch.a + ch.b + ch.c : ch.textWidth,
                       ch.hasAbc ? ch.a : 0};
            x += w + 1;
            rowUsed = true;
        }
        layout.width = width;
        layout.height = y + height + 1;
        if (width >= layout.height || width >= kMaxSheetWidth) break;
    }
    return layout;
}

bool Font_MakeSystem(CFont& font, std::string_view name, int32_t size, bool bold, bool italic,
                     int32_t first, int32_t last) {
    std::string copy(name); // `name` may be the font's own
    font = CFont();
    font.name = std::move(copy);
    font.size = size;
    font.bold = bold;
    font.italic = italic;
    font.first = std::max(first, 0);
    font.last = std::min(last, 255);

    auto system = platform::CPlatformFont::Open(Windows1252ToUtf8(font.name), size, bold, italic);
    if (!system) return false;

    // Character codes are Windows-1252; the system font is asked for their Unicode characters.
    std::array<RSheetChar, 256> chars{};
    for (int32_t c = font.first; c <= font.last; ++c) {
        RSheetChar& ch = chars[size_t(c)];
        const char32_t cp = Windows1252ToCodePoint(uint8_t(c));
        platform::RAbcWidths abc;
        ch.hasAbc = system->AbcWidths(cp, abc);
        ch.a = abc.a;
        ch.b = abc.b;
        ch.c = abc.c;
        ch.textWidth = system->TextWidth(cp);
    }
    const RSheetLayout layout =
        Font_LayoutSheet(chars, font.first, font.last, system->TextHeight(), italic);
    font.glyphs = layout.glyphs;
    font.sheetWidth = layout.width;
    font.sheetHeight = layout.height;

    // Coverage of every character at its cell, the ink starting at the cell's left edge.
    std::vector<uint8_t> coverage(size_t(layout.width) * size_t(layout.height), 0);
    for (int32_t c = font.first; c <= font.last; ++c) {
        const RGlyph& g = font.glyphs[size_t(c)];
        const int32_t penX = chars[size_t(c)].hasAbc ? g.x - chars[size_t(c)].a : g.x;
        system->Draw(Windows1252ToCodePoint(uint8_t(c)), penX, g.y, coverage, layout.width,
                     layout.height);
    }
    // White ink on black, then black ink on white, averaged: what anti-aliasing adds to the
    // background in one rendering it takes away in the other.
    font.sheet.resize(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
        const int32_t whiteOnBlack = coverage[i];       // (r + g + b) div 3 of a grey pixel
        const int32_t blackOnWhite = 255 - coverage[i]; // the same of the inverse rendering
        font.sheet[i] = uint8_t((whiteOnBlack - blackOnWhite + 255) / 2);
    }
    return true;
}

void Font_MakeSprite(CFont& font, const CSprite& sprite, int32_t spriteIndex, int32_t first,
                     bool proportional, int32_t sep) {
    font = CFont();
    font.spriteIndex = spriteIndex;
    font.first = std::clamp(first, 0, 255);
    font.last = int32_t(std::min<int64_t>(int64_t(font.first) + sprite.ImageCount() - 1, 255));
    const int32_t height = sprite.Height();
    for (int32_t c = font.first; c <= font.last; ++c) {
        const TBitmap32& image = sprite.images[size_t(c - font.first)];
        // Right and bottom exclusive, as for the whole image.
        RBox box{0, 0, image.width, image.height};
        if (proportional) {
            const RBox ink = image.AlphaBox(0);
            // An image without visible pixels (a space) keeps its whole width.
            if (ink.right >= ink.left) box = RBox{ink.left, ink.top, ink.right + 1, ink.bottom + 1};
        }
        const int64_t advance = int64_t(box.right) - box.left + sep;
        font.glyphs[size_t(c)] = RGlyph{box.left,
                                        box.top,
                                        box.right - box.left,
                                        height,
                                        int32_t(std::clamp<int64_t>(advance, INT32_MIN, INT32_MAX)),
                                        -box.left};
    }
}

} // namespace quarrow
