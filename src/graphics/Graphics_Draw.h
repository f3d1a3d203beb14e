// 2D drawing: the drawing colour, alpha and depth, the circle precision, untextured
// primitives, the user's primitive list, and textured quads (sprites, backgrounds, font
// glyphs, any texture id), all through the display's device in room coordinates.
#pragma once

#include <cstdint>

namespace quarrow {

// A game colour 0xBBGGRR with an alpha in [0, 1] as a device word 0xAARRGGBB; the alpha
// byte is nearest(clamp(255 a, 0, 255)).
uint32_t Draw_ColorWord(int32_t colour, double alpha);

struct RDrawState {
    uint32_t colorWord = 0xFF000000u; // the drawing colour with the alpha in it
    double alpha = 1.0;
    double depth = 0.0; // z of every vertex
    int32_t circlePrecision = 24;
};
RDrawState& DrawState();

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

// A whole texture tiled over the area (left, top, width, height) so that one copy lies at
// (x, y); without a tiling flag only one row or column. Scales and colour as for a quad.
struct RTiled {
    int32_t texture = -1;
    double x = 0, y = 0;
    bool tileHorizontal = true, tileVertical = true;
    double left = 0, top = 0, width = 0, height = 0;
    double xscale = 1, yscale = 1;
    uint32_t color = 0xFFFFFFFFu;
};
void Draw_Tiled(const RTiled& tiled);

} // namespace quarrow
