// System fonts for glyph sheets: a font found by family name through fontconfig and
// rasterised with FreeType at 96 DPI, measured the way the sheet layout needs (text height,
// ABC widths, text width) and drawn as anti-aliased coverage. Names are UTF-8 and characters
// Unicode code points here; callers convert game text before it reaches this unit.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace quarrow::platform {

// Point sizes become pixel sizes at 96 DPI: pixels = points * 96 / 72, rounded, kept within
// 1 ... kMaxFontPixels so that no size asks for an unbounded sheet.
inline constexpr int32_t kMaxFontPixels = 256;
int32_t FontPixelSize(int32_t points);

// Widths of one character: A is the space before its ink, B the ink's width, C the space after
// it, so that A + B + C is how far the pen moves.
struct RAbcWidths {
    int32_t a = 0, b = 0, c = 0;
};

class CPlatformFont {
  public:
    // The installed font fontconfig matches best to the family (an empty family takes the
    // default), weight and slant; a face without the bold or italic style is made bold or
    // slanted, as fontconfig asks. Null, with `error` set, when no font can be loaded.
    static std::unique_ptr<CPlatformFont> Open(const std::string& family, int32_t points, bool bold,
                                               bool italic, std::string* error = nullptr);
    ~CPlatformFont();
    CPlatformFont(const CPlatformFont&) = delete;
    CPlatformFont& operator=(const CPlatformFont&) = delete;

    // The file and family fontconfig chose.
    const std::string& File() const;
    const std::string& Family() const;
    int32_t PixelSize() const;

    // Height of a line of text (that of "W"): ascent plus descent.
    int32_t TextHeight() const;
    // Distance from the top of a line to the baseline.
    int32_t Ascent() const;
    // Outline fonts have ABC widths; false for bitmap fonts.
    bool AbcWidths(char32_t cp, RAbcWidths& out) const;
    // How far the pen moves after the character.
    int32_t TextWidth(char32_t cp) const;
    // Draws the character with the top-left of its line at (penX, penY) into the 8-bit
    // coverage canvas of width x height bytes, row after row: each pixel becomes
    // old + (255 - old) * coverage / 255, as white ink over what is there. Pixels outside the
    // canvas are dropped. Characters the font lacks draw its missing-glyph shape.
    void Draw(char32_t cp, int32_t penX, int32_t penY, std::span<uint8_t> canvas, int32_t width,
              int32_t height) const;

  private:
    struct Impl;
    explicit CPlatformFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace quarrow::platform
