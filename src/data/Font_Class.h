// CFont: a font resource as stored: its glyph table and its coverage sheet.
#pragma once

#include "data/Support_Stream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

struct RGlyph {
    int32_t x = 0; // rectangle in the sheet
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t advance = 0; // distance to the next character
    int32_t offset = 0;  // horizontal offset at which the glyph is drawn

    bool operator==(const RGlyph&) const = default;
};

class CFont {
  public:
    static constexpr int32_t kVersion = 800;

    std::string name;
    int32_t size = 12;
    bool bold = false;
    bool italic = false;
    int32_t first = 32;
    int32_t last = 128;
    std::array<RGlyph, 256> glyphs{}; // every character, also those outside first..last
    int32_t sheetWidth = 0;
    int32_t sheetHeight = 0;
    // The stored block; its first sheetWidth * sheetHeight bytes are the coverage, row after
    // row from the top. Any bytes beyond are kept so that writing back is exact.
    std::vector<uint8_t> sheet;
    // Run-time only, never stored: the sprite whose subimages are the glyphs of a sprite font
    // (-1 for a system font), and the sheet's texture, which the graphics layer makes once the
    // device exists (-1 when none; whoever replaces the sheet frees it first).
    int32_t spriteIndex = -1;
    int32_t texture = -1;

    // Reads a font record starting at its version; false on a different version, a negative
    // sheet size or a sheet block shorter than the sheet.
    bool Read(CStream& s);
    void Write(CStream& s) const;

    bool operator==(const CFont&) const = default;
};

} // namespace quarrow
