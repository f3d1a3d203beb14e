// Text: the current font and alignment, strings split into lines and wrapped, measured, and
// drawn glyph by glyph as textured quads, plain, scaled and rotated, or with a colour gradient.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CFont;

inline constexpr int32_t kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2;
inline constexpr int32_t kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2;

struct RTextState {
    int32_t font = -1; // -1: the default font
    int32_t halign = kAlignLeft;
    int32_t valign = kAlignTop;
};
RTextState& TextState();

// The font when it exists, else -1; an alignment out of range stores 0.
void Text_SetFont(int32_t font);
void Text_SetHAlign(int32_t align);
void Text_SetVAlign(int32_t align);
// The font text is drawn with: the current one, or the default font when it does not exist
// (also when it was deleted since it was set).
const CFont& Text_Font();

// How far the pen moves after `c`; a character outside the font's range moves it as far as
// the space does, or as the font's first character when the space is outside too.
int32_t Font_Advance(const CFont& font, uint8_t c);
int32_t Font_StringWidth(const CFont& font, std::string_view text);
// The cell height of the font's first character.
int32_t Font_LineHeight(const CFont& font);

// "#" breaks a line ("\#" is a "#"); CR LF, LF and CR end one; with wrapWidth >= 0 lines are
// wrapped at spaces and hyphens. An empty text has no line; a final break adds none.
std::vector<std::string> Text_SplitLines(const CFont& font, std::string_view text,
                                         int32_t wrapWidth);

// The widest line, at least 1; line height plus the separation (the line height when sep is
// negative) for each further line, 1 without lines.
int32_t Text_Width(const CFont& font, std::string_view text, int32_t wrapWidth);
int32_t Text_Height(const CFont& font, std::string_view text, int32_t sep, int32_t wrapWidth);

// How a text is drawn. Without a gradient every glyph takes `color` (a device word); with one,
// each line runs from c1 (top-left) and c4 (bottom-left) to c2 (top-right) and c3
// (bottom-right), game colours with `alpha`.
struct RTextPaint {
    uint32_t color = 0xFF000000u;
    bool gradient = false;
    int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    double alpha = 1;
};

// Drawn at (x, y) in the font's glyphs with the given alignment.
void Text_Draw(const CFont& font, double x, double y, std::string_view text, int32_t sep,
               int32_t wrapWidth, int32_t halign, int32_t valign, const RTextPaint& paint);
// Scaled by (xscale, yscale) and turned by `angle` degrees counter-clockwise about (x, y).
void Text_DrawTransformed(const CFont& font, double x, double y, std::string_view text, int32_t sep,
                          int32_t wrapWidth, double xscale, double yscale, double angle,
                          int32_t halign, int32_t valign, const RTextPaint& paint);

} // namespace quarrow
