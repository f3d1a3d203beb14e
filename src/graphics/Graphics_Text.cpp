/*
 * Keeps the current font and alignment in the display state, and measures and draws text in a
 * font's glyphs. Text_SplitLines turns text into lines through BreakLines and, when asked,
 * WrapLine. Both the measuring and the drawing functions start from those lines, so their sizes
 * agree. Drawing walks each line with EachGlyph, which advances the pen by Font_Advance and works
 * out the gradient colours. DrawGlyph then sends one quad per glyph, from a sprite font's subimage
 * textures or from the font's own texture. Text_DrawTransformed places the same glyphs along a
 * scaled, turned axis.
 */
#include "graphics/Graphics_Text.h"

#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_State.h"
#include "data/BM32_Color.h"
#include "data/Font_Class.h"
#include "data/Resource_List.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

RTextState& TextState() {
    return Graphics().text;
}

void Text_SetFont(int32_t font) {
    // An unknown font is stored as -1, which Text_Font turns into the default font.
    TextState().font = GameFonts().Exists(font) ? font : -1;
}

void Text_SetHAlign(int32_t align) {
    TextState().halign = align >= kAlignLeft && align <= kAlignRight ? align : kAlignLeft;
}

void Text_SetVAlign(int32_t align) {
    TextState().valign = align >= kAlignTop && align <= kAlignBottom ? align : kAlignTop;
}

const CFont& Text_Font() {
    // Looked up on each call, so a font deleted after Text_SetFont falls back to the default.
    if (const CFont* f = GameFonts().Get(TextState().font)) return *f;
    return DefaultFont();
}

namespace {

bool InRange(const CFont& font, int32_t c) {
    // Checked against 0..255 as well as the font's range, so indexing the glyphs by character code
    // stays in that range.
    return c >= font.first && c <= font.last && c >= 0 && c <= 255;
}

int32_t Saturate(int64_t v) {
    // Sums of advances can exceed 32 bits; they are clamped, not wrapped.
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The text with "#" and line ends turned into lines, before wrapping.
std::vector<std::string> BreakLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // The previous character of the raw text, not of the line built so far.
        const char before = i > 0 ? text[i - 1] : '\0';
        if (ch == '#') {
            if (before == '\\') {
                // The backslash was appended just before, so it is overwritten: "a\#b" gives the
                // single line "a#b".
                line.back() = '#'; // the backslash stood just before, at the line's end
                continue;
            }
        } else if (ch == '\n') {
            // CR LF gives one break, because the LF after a CR is skipped.
            if (before == '\r') continue; // the CR already ended the line
        } else if (ch != '\r') {
            line += ch;
            continue;
        }
        // Only an unescaped '#', a '\n' or a '\r' reach here.
        lines.push_back(std::move(line));
        line.clear();
    }
    // A final break adds no line, but an earlier empty one stays: "a#" gives ["a"], "a##" gives
    // ["a", ""].
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// Wraps one line at `w`: words end after a space or a hyphen; a line takes words while it is
// narrower than w and the next one still fits, and always at least one.
void WrapLine(const CFont& font, const std::string& line, int32_t w,
              std::vector<std::string>& out) {
    std::vector<std::string_view> words;
    size_t start = 0;
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == ' ' || line[i] == '-') {
            // The space or hyphen stays at the end of its word: "one two" gives "one " and "two",
            // and widths include that space.
            words.push_back(std::string_view(line).substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < line.size()) words.push_back(std::string_view(line).substr(start));
    size_t i = 0;
    while (i < words.size()) {
        std::string text(words[i]);
        // The first word is always taken even when it is wider than w, so a long word gets its own
        // line and is never split.
        int64_t width = Font_StringWidth(font, words[i]);
        ++i;
        // A line exactly w wide takes no more: with w 100, words of 60 and 40 join to 100, and the
        // next word starts a new line.
        while (i < words.size() && width < w) {
            const int64_t next = Font_StringWidth(font, words[i]);
            if (width + next > w) break;
            text += words[i];
            width += next;
            ++i;
        }
        out.push_back(std::move(text));
    }
}

int32_t Separation(const CFont& font, int32_t sep) {
    // A negative separation means the font's line height.
    return sep < 0 ? Font_LineHeight(font) : sep;
}

double Nearest(double v) {
    return double(RoundToInt64(v));
}

// Draws glyph `c` at (x, y) with the scales and angle; the pen position has had the glyph's
// offset added already.
void DrawGlyph(const CFont& font, uint8_t c, double x, double y, double xscale, double yscale,
               double angle, const uint32_t (&colors)[4]) {
    RQuad quad;
    quad.x = x;
    quad.y = y;
    quad.xscale = xscale;
    quad.yscale = yscale;
    quad.angle = angle;
    std::copy(std::begin(colors), std::end(colors), quad.colors);
    // A sprite font draws character c as subimage c - first at the sprite's origin; the glyph
    // rectangle is not used.
    if (font.spriteIndex >= 0) {
        const CSprite* sprite = GameSprite(font.spriteIndex);
        const int32_t image = int32_t(c) - font.first;
        // A missing sprite or too few subimages draws nothing.
        if (!sprite || image < 0 || image >= int32_t(sprite->textures.size())) return;
        quad.originX = sprite->xOrigin;
        quad.originY = sprite->yOrigin;
        if (Draw_WholeQuad(sprite->textures[size_t(image)], quad)) Draw_Quad(quad);
        return;
    }
    if (font.texture < 0) return;
    // A texture font draws the glyph's rectangle of the font texture.
    const RGlyph& g = font.glyphs[c];
    quad.texture = font.texture;
    quad.left = g.x;
    quad.top = g.y;
    quad.width = g.width;
    quad.height = g.height;
    Draw_Quad(quad);
}

// The corner colours of a glyph drawn from pen distance p to p + d along a line of width w.
void GlyphColors(const RTextPaint& paint, int64_t p, int64_t d, int64_t w, uint32_t (&colors)[4]) {
    if (!paint.gradient) {
        std::fill(std::begin(colors), std::end(colors), paint.color);
        return;
    }
    // A line without width has nothing to spread the colours over: it starts at the left.
    const double from = w != 0 ? double(p) / double(w) : 0;
    const double to = w != 0 ? double(p + d) / double(w) : 0;
    colors[0] =
        Draw_ColorWord(MergeColor(uint32_t(paint.c1), uint32_t(paint.c2), from), paint.alpha);
    colors[1] = Draw_ColorWord(MergeColor(uint32_t(paint.c1), uint32_t(paint.c2), to), paint.alpha);
    colors[2] = Draw_ColorWord(MergeColor(uint32_t(paint.c4), uint32_t(paint.c3), to), paint.alpha);
    colors[3] =
        Draw_ColorWord(MergeColor(uint32_t(paint.c4), uint32_t(paint.c3), from), paint.alpha);
}

// Calls draw(c, pen, colours) for every character of the line that has a glyph, pen being how
// far the pen has come from the line's start (unscaled) and the colours the glyph's corners.
template <class F>
void EachGlyph(const CFont& font, const std::string& line, int64_t width, const RTextPaint& paint,
               F draw) {
    int64_t pen = 0;
    for (char ch : line) {
        // Through uint8_t, characters above 127 give 128..255 instead of negative codes.
        const uint8_t c = uint8_t(ch);
        const int32_t advance = Font_Advance(font, c);
        // A character without a glyph still moves the pen, leaving a gap.
        if (InRange(font, c)) {
            uint32_t colors[4];
            GlyphColors(paint, pen, advance, width, colors);
            draw(c, pen, colors);
        }
        pen += advance;
    }
}

} // namespace

int32_t Font_Advance(const CFont& font, uint8_t c) {
    // The fallback order is the character, then the space, then the font's first character, then
    // 0.
    if (InRange(font, c)) return font.glyphs[c].advance;
    if (InRange(font, 32)) return font.glyphs[32].advance;
    if (InRange(font, font.first)) return font.glyphs[size_t(font.first)].advance;
    return 0;
}

int32_t Font_StringWidth(const CFont& font, std::string_view text) {
    int64_t width = 0;
    for (char ch : text) width += Font_Advance(font, uint8_t(ch));
    return Saturate(width);
}

int32_t Font_LineHeight(const CFont& font) {
    // `first` is clamped so the glyph index stays in 0..255 even when `first` lies outside it.
    return font.glyphs[size_t(std::clamp(font.first, 0, 255))].height;
}

std::vector<std::string> Text_SplitLines(const CFont& font, std::string_view text,
                                         int32_t wrapWidth) {
    std::vector<std::string> lines = BreakLines(text);
    // A negative wrap width means no wrapping.
    if (wrapWidth < 0) return lines;
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        // Empty lines are kept as they are, because WrapLine would give no line for them.
        if (line.empty())
            out.push_back(line);
        else
            WrapLine(font, line, wrapWidth, out);
    }
    return out;
}

int32_t Text_Width(const CFont& font, std::string_view text, int32_t wrapWidth) {
    // Starting at 1 makes an empty text measure 1 wide.
    int32_t width = 1;
    for (const std::string& line : Text_SplitLines(font, text, wrapWidth))
        width = std::max(width, Font_StringWidth(font, line));
    return width;
}

int32_t Text_Height(const CFont& font, std::string_view text, int32_t sep, int32_t wrapWidth) {
    const std::vector<std::string> lines = Text_SplitLines(font, text, wrapWidth);
    if (lines.empty()) return 1;
    // Example: 3 lines, line height 16, separation 20 give 16 + 2 × 20 = 56.
    return Saturate(int64_t(Font_LineHeight(font)) +
                    int64_t(Separation(font, sep)) * int64_t(lines.size() - 1));
}

void Text_Draw(const CFont& font, double x, double y, std::string_view text, int32_t sep,
               int32_t wrapWidth, int32_t halign, int32_t valign, const RTextPaint& paint) {
    const std::vector<std::string> lines = Text_SplitLines(font, text, wrapWidth);
    const int64_t separation = Separation(font, sep);
    // The block counts one separation per line, unlike Text_Height: 3 lines with separation 20
    // make 60, and middle alignment moves up 30.
    const int64_t block = int64_t(lines.size()) * separation;
    if (valign == kAlignMiddle) y -= double(block / 2);
    if (valign == kAlignBottom) y -= double(block);
    for (const std::string& line : lines) {
        const int64_t width = Font_StringWidth(font, line);
        // Centring divides in integers, so a 25-wide line shifts by 12.
        const int64_t offset = halign == kAlignCenter  ? -(width / 2)
                               : halign == kAlignRight ? -width
                                                       : 0;
        EachGlyph(font, line, width, paint,
                  [&](uint8_t c, int64_t pen, const uint32_t(&colors)[4]) {
                      DrawGlyph(font, c, x + double(offset + pen + font.glyphs[c].offset), y, 1, 1,
                                0, colors);
                  });
        // Lines go straight down by the separation, unscaled.
        y += double(separation);
    }
}

void Text_DrawTransformed(const CFont& font, double x, double y, std::string_view text, int32_t sep,
                          int32_t wrapWidth, double xscale, double yscale, double angle,
                          int32_t halign, int32_t valign, const RTextPaint& paint) {
    const std::vector<std::string> lines = Text_SplitLines(font, text, wrapWidth);
    // Degrees to radians.
    const double a = angle * 3.14159265358979323846 / 180;
    const double s = std::sin(a), k = std::cos(a);
    const double separation = double(Separation(font, sep));
    // Each line steps along the turned y axis (s, k), scaled by yscale. At angle 0 that is
    // straight down; at 90 it is to the right.
    const double stepX = separation * yscale * s, stepY = separation * yscale * k;
    const double n = double(lines.size());
    if (valign == kAlignMiddle) {
        x -= Nearest(n * stepX / 2);
        y -= Nearest(n * stepY / 2);
    } else if (valign == kAlignBottom) {
        x -= Nearest(n * stepX);
        y -= Nearest(n * stepY);
    }
    for (const std::string& line : lines) {
        const int64_t width = Font_StringWidth(font, line);
        // The alignment offset is scaled by xscale and rounded before it is applied.
        const double offset = halign == kAlignCenter  ? -Nearest(xscale * double(width) / 2)
                              : halign == kAlignRight ? -Nearest(xscale * double(width))
                                                      : 0;
        // The line's start moves by the offset along the turned x axis (k, -s).
        const double startX = x + k * offset, startY = y - s * offset;
        EachGlyph(font, line, width, paint,
                  [&](uint8_t c, int64_t pen, const uint32_t(&colors)[4]) {
                      // Along the turned x axis: the pen, then the glyph's offset, both scaled.
                      const double along = (double(pen) + double(font.glyphs[c].offset)) * xscale;
                      DrawGlyph(font, c, startX + along * k, startY - along * s, xscale, yscale,
                                angle, colors);
                  });
        // The next line starts one scaled step along the turned y axis.
        x += stepX;
        y += stepY;
    }
}

} // namespace quarrow
