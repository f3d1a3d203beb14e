// 2D drawing: the drawing colour, alpha and depth, the circle precision, untextured
// primitives, the user's primitive list, and textured quads (sprites, backgrounds, font
// glyphs, any texture id), all through the display's device in room coordinates. Nothing is
// drawn while there is no device; no call allocates.
#pragma once

#include "platform/Device.h"

#include <array>
#include <cstdint>
#include <span>

namespace quarrow {

struct RTexture;

inline constexpr int32_t kMaxCirclePrecision = 64;
// The user's primitive list: kinds 1 to 6 are point list, line list, line strip, triangle
// list, triangle strip and triangle fan. At most kMaxListVertices are kept.
inline constexpr int32_t kMaxListVertices = 1001;
inline constexpr size_t kStripChunk = 256;

// What the drawing functions keep between calls, so that no call allocates: the circle
// tables for the precision they were built for, the vertices of one primitive, the user's
// primitive list and the chunk a line strip is sent in.
struct RDrawBuffers {
    double cos[kMaxCirclePrecision + 1];
    double sin[kMaxCirclePrecision + 1];
    int32_t tableN = 0;
    // The largest primitive is a rounded rectangle of the highest precision (centre, n + 4
    // perimeter points and the first once more).
    platform::RVertexColor vertices[kMaxCirclePrecision + 8];
    platform::RVertexTextured quad[4];
    int32_t listKind = 0;
    int32_t listTexture = -1;
    int32_t listCount = 0;
    platform::RVertexTextured list[kMaxListVertices];
    platform::RVertexColor strip[kStripChunk];
};

// A game colour 0xBBGGRR with an alpha in [0, 1] as a device word 0xAARRGGBB; the alpha
// byte is nearest(clamp(255 a, 0, 255)).
uint32_t Draw_ColorWord(int32_t colour, double alpha);
// The game colour of a device word (alpha dropped).
int32_t Draw_WordColour(uint32_t word);

struct RDrawState {
    uint32_t colorWord = 0xFF000000u; // the drawing colour with the alpha in it
    double alpha = 1.0;
    double depth = 0.0; // z of every vertex
    int32_t circlePrecision = 24;
};
RDrawState& DrawState();
// The depth what follows is drawn at: z in 3D mode; in 2D every z is 0.
void Draw_SetDepth(double z);

// The drawing colour with the current alpha.
void Draw_SetColor(int32_t colour);
// Clamped to [0, 1] (not a number counts as 0); the colour word takes the new alpha.
void Draw_SetAlpha(double alpha);
int32_t Draw_GetColor();
// Clamped to 4 ... 64, then down to a multiple of 4.
void Draw_SetCirclePrecision(int32_t n);

// The subimage `index` of `count` stands for: taken modulo the count, negative values
// wrapping upwards; -1 when there are no subimages.
int32_t Draw_Subimage(int64_t index, int32_t count);

// Untextured primitives. Colours are device words; a rectangle's corners are top-left,
// top-right, bottom-right, bottom-left after sorting.
void Draw_Point(double x, double y, uint32_t color);
void Draw_Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2);
void Draw_LineWidth(double x1, double y1, double x2, double y2, double width, uint32_t c1,
                    uint32_t c2);
void Draw_Rectangle(double x1, double y1, double x2, double y2,
                    const std::array<uint32_t, 4>& colors, bool outline);
void Draw_RoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t border,
                    bool outline);
void Draw_Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                   uint32_t c2, uint32_t c3, bool outline);
void Draw_Ellipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t border,
                  bool outline);
void Draw_Circle(double x, double y, double r, uint32_t centre, uint32_t border, bool outline);
// In the drawing colour.
void Draw_Arrow(double x1, double y1, double x2, double y2, double size);
// White and grey bevels with the drawing alpha, the inside in the drawing colour.
void Draw_Button(double x1, double y1, double x2, double y2, bool up);

// Colours are game colours, drawn with the drawing alpha. Directions: 0 from the left, 1 from
// the right, 2 from the top, 3 from the bottom.
struct RHealthBar {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double amount = 0;
    int32_t backColour = 0, minColour = 0, maxColour = 0;
    int32_t direction = 0;
    bool showBack = false, showBorder = false;
};
void Draw_HealthBar(const RHealthBar& bar);
// The bar's colour for an amount of 0 ... 100 (clamped).
int32_t Draw_HealthBarColour(double amount, int32_t minColour, int32_t maxColour);

// A line strip through the points in one colour.
struct RPoint2 {
    double x = 0, y = 0;
};
void Draw_LineStrip(std::span<const RPoint2> points, uint32_t color);

// The user's primitive list (see kMaxListVertices).
void Draw_PrimitiveBegin(int32_t kind, int32_t texture);
void Draw_PrimitiveVertex(double x, double y, double u, double v, uint32_t color);
// Draws the list (it stays stored); answers the number of primitives drawn.
uint32_t Draw_PrimitiveEnd();
// Primitives that `vertices` vertices make in a list of `kind` (points 1 ... triangle fan 6);
// 0 for an unknown kind.
int32_t Draw_PrimitiveCount(int32_t kind, int32_t vertices);

// Clears the current viewport of the render target.
void Draw_Clear(uint32_t color);

// The part (left, top, width, height) of texture `tex`, in image pixels, anchored at (x, y),
// its origin (ox, oy) scaled by (sx, sy) and turned by `angle` degrees counter-clockwise
// about the anchor. Corner colours: top-left, top-right, bottom-right, bottom-left. Nothing
// is drawn for a texture that does not exist.
struct RQuad {
    int32_t texture = -1;
    double left = 0, top = 0, width = 0, height = 0;
    double x = 0, y = 0;
    double originX = 0, originY = 0;
    double xscale = 1, yscale = 1;
    double angle = 0;
    uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};
void Draw_Quad(const RQuad& quad);
// The corners Draw_Quad sends for the quad on texture `t` at depth z: top-left, top-right,
// bottom-right, bottom-left (a fan, or the triangles 0 1 2 and 0 2 3).
void Draw_QuadVertices(const RQuad& quad, const RTexture& t, float z,
                       platform::RVertexTextured out[4]);
// A quad of the whole image of `texture` (its image size as the part); false, leaving the
// quad as it is, when the texture does not exist.
bool Draw_WholeQuad(int32_t texture, RQuad& quad);

// A whole texture tiled over the area (left, top, width, height) so that one copy lies at
// (x, y); without a tiling flag only one row or column. Scales, origin and colour as for a
// quad.
struct RTiled {
    int32_t texture = -1;
    double x = 0, y = 0;
    bool tileHorizontal = true, tileVertical = true;
    double left = 0, top = 0, width = 0, height = 0;
    double xscale = 1, yscale = 1;
    uint32_t color = 0xFFFFFFFFu;
    double originX = 0, originY = 0;
};
void Draw_Tiled(const RTiled& tiled);
// The most copies one tiled drawing makes; a larger area is covered only that far.
inline constexpr int64_t kMaxTiledCopies = int64_t(1) << 20;

} // namespace quarrow
