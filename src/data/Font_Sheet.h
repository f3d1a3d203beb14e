// Font sheets as data: the glyph table and coverage sheet of a system font and the glyph table
// of a sprite font. The build tool makes them without a display.
#pragma once

#include "data/Font_Class.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quarrow {

class CSprite;

// What laying out a sheet needs of one character.
struct RSheetChar {
    bool hasAbc = false;
    int32_t a = 0, b = 0, c = 0; // with hasAbc: space before the ink, ink width, space after
    int32_t textWidth = 0;       // without: how far the pen moves
};

struct RSheetLayout {
    std::array<RGlyph, 256> glyphs{}; // characters outside first..last stay zero
    int32_t width = 0;
    int32_t height = 0;
};

// Cells of characters first..last (each 0 ... 255) of `chars`, one pixel apart in rows, in a
// sheet whose width starts at 128 and doubles until it is at least the sheet's height. Every
// cell is `textHeight` high; italic fonts without ABC widths get room for their slant.
RSheetLayout Font_LayoutSheet(std::span<const RSheetChar, 256> chars, int32_t first, int32_t last,
                              int32_t textHeight, bool italic);

// Makes `font` the system font `name` (Windows-1252) with its glyph table and sheet, the
// range clamped to 0 ... 255. The texture field is reset, not freed: free it first. False
// when no system font can be loaded; the font then has no glyphs.
bool Font_MakeSystem(CFont& font, std::string_view name, int32_t size, bool bold, bool italic,
                     int32_t first, int32_t last);

// Makes `font` a font of the subimages of `sprite` (resource `spriteIndex`), starting at
// character `first` (clamped to 0 ... 255). Proportional glyphs advance by their visible
// width, the others by the image's; `sep` is added to each. The texture field is reset, not
// freed: free it first.
void Font_MakeSprite(CFont& font, const CSprite& sprite, int32_t spriteIndex, int32_t first,
                     bool proportional, int32_t sep);

} // namespace quarrow
