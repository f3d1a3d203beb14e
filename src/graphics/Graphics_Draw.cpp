/*
 * Draws primitives by filling vertex arrays kept in the graphics state's buffers and passing them
 * to the display's device. Colour, alpha, depth and circle precision live in the draw state, and
 * every vertex takes the current depth. Circle shapes read cos and sin tables that Precision
 * rebuilds only when the precision changes. The user's list is filled by Draw_PrimitiveBegin and
 * Draw_PrimitiveVertex and sent by Draw_PrimitiveEnd; tiled drawing calls Draw_Quad once per copy.
 */
#include "graphics/Graphics_Draw.h"

#include "data/BM32_Color.h"
#include "data/Support_Real.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_State.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quarrow {

using namespace platform;

namespace {

Device* Dev() {
    return Display().device;
}

int32_t ValidPrecision(int32_t n) {
    // Clamp, then truncate to a multiple of 4, so the quarter arcs of a rounded rectangle split
    // evenly: 30 gives 28, 3 gives 4, and 100 gives 64.
    return std::clamp(n, 4, kMaxCirclePrecision) / 4 * 4;
}

// The precision in force, with its tables built.
int32_t Precision(CGraphics& g) {
    RDrawBuffers& b = g.buffers;
    const int32_t n = ValidPrecision(g.draw.circlePrecision);
    // tableN starts at 0, so the first call builds the tables. Entries run from 0 to n inclusive,
    // and entry n is the full turn, which closes a loop at the same point as entry 0.
    if (n != b.tableN) {
        for (int32_t i = 0; i <= n; ++i) {
            const double a = 2.0 * M_PI * i / n;
            b.cos[i] = std::cos(a);
            b.sin[i] = std::sin(a);
        }
        b.tableN = n;
    }
    return n;
}

// Coordinates beyond the range of a float become the largest float of their sign.
float Float(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    return float(v > kMax ? kMax : (v < -kMax ? -kMax : v));
}

// A vertex at the drawing depth of `g`.
RVertexColor Vertex(const CGraphics& g, double x, double y, uint32_t color) {
    return RVertexColor{Float(x), Float(y), Float(g.draw.depth), color};
}

void DrawUntextured(CGraphics& g, EPrimitive type, uint32_t count, const RVertexColor* v) {
    Device* dev = g.display.device;
    if (!dev || count == 0) return;
    // Texture 0 goes in before every untextured draw, as Draw_PrimitiveEnd also leaves it after
    // its own draw.
    dev->SetTexture(0);
    dev->Draw(type, count, v);
}

// Corners sorted, and the far edges moved past whole pixel centres so that the pixels on
// them are covered.
void SortBox(double& x1, double& y1, double& x2, double& y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    // (10, 5) to (0, 0) becomes (0, 0) to (10.01, 5.01); a fractional far edge is left as it is.
    if (x2 == std::floor(x2)) x2 += 0.01;
    if (y2 == std::floor(y2)) y2 += 0.01;
}

// Where tiling starts along one axis: the copy at `pos` moved back by whole steps to the
// last start not after the area's low end.
int64_t TileStart(double pos, int64_t step, bool tile, double low) {
    // The rounded start is reduced modulo step and moved to 0 or below: pos 130 with step 50 gives
    // 30, then -20, so copies at -20, 30 and 80 reach back over a low end at 0.
    int64_t p = RoundToInt64(pos);
    if (!tile) return p;
    p -= (p / step) * step;
    if (p >= 1) p -= step;
    // A low end far past the start is reached in whole steps, jumping one step short of the
    // estimate and letting the loop finish: low 1000 from -20 jumps 19 steps to 930, then one more
    // to 980.
    if (low > double(p + step)) {
        const double k = std::floor((low - double(p)) / double(step)) - 1;
        if (k > 0) p += int64_t(k) * step;
        while (low > double(p + step)) p += step;
    }
    return p;
}

} // namespace

uint32_t Draw_ColorWord(int32_t colour, double alpha) {
    double a = 255.0 * alpha;
    // A NaN alpha fails both tests and gives 0.
    a = a > 255.0 ? 255.0 : (a >= 0.0 ? a : 0.0);
    const uint32_t c = uint32_t(colour);
    // The red and blue bytes swap places: colour 0x0000FF with alpha 0.2 gives 0x33FF0000.
    return uint32_t(RoundToInt32(a)) << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

int32_t Draw_WordColour(uint32_t word) {
    return int32_t(((word >> 16) & 0xFF) | (word & 0xFF00) | (word & 0xFF) << 16);
}

RDrawState& DrawState() {
    return Graphics().draw;
}

void Draw_SetDepth(double z) {
    CGraphics& g = Graphics();
    // In 2D the depth is forced to 0, whatever z is passed.
    g.draw.depth = g.display.mode3d ? z : 0.0;
}

void Draw_SetColor(int32_t colour) {
    CGraphics& g = Graphics();
    g.draw.colorWord = Draw_ColorWord(colour, g.draw.alpha);
}

void Draw_SetAlpha(double alpha) {
    CGraphics& g = Graphics();
    g.draw.alpha = alpha > 1.0 ? 1.0 : (alpha >= 0.0 ? alpha : 0.0);
    // The colour is recovered from the old word, so only the alpha byte changes.
    g.draw.colorWord = Draw_ColorWord(Draw_WordColour(g.draw.colorWord), g.draw.alpha);
}

int32_t Draw_GetColor() {
    return Draw_WordColour(Graphics().draw.colorWord);
}

void Draw_SetCirclePrecision(int32_t n) {
    CGraphics& g = Graphics();
    g.draw.circlePrecision = ValidPrecision(n);
    Precision(g);
}

int32_t Draw_Subimage(int64_t index, int32_t count) {
    if (count < 1) return -1;
    int64_t r = index % count;
    // The C++ remainder keeps the sign of the index: -1 % 4 is -1, which is moved up to 3.
    if (r < 0) r += count;
    return int32_t(r);
}

void Draw_Point(double x, double y, uint32_t color) {
    CGraphics& g = Graphics();
    RVertexColor* v = g.buffers.vertices;
    v[0] = Vertex(g, x, y, color);
    DrawUntextured(g, EPrimitive::PointList, 1, v);
}

void Draw_Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
    CGraphics& g = Graphics();
    RVertexColor* v = g.buffers.vertices;
    v[0] = Vertex(g, x1, y1, c1);
    v[1] = Vertex(g, x2, y2, c2);
    DrawUntextured(g, EPrimitive::LineList, 1, v);
}

void Draw_LineWidth(double x1, double y1, double x2, double y2, double width, uint32_t c1,
                    uint32_t c2) {
    CGraphics& g = Graphics();
    RVertexColor* v = g.buffers.vertices;
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    // A zero-length or NaN line draws nothing; the direction would divide by zero.
    if (!(len > 0)) return;
    // Half the width across the line.
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    // For (0, 0) to (10, 0) with width 4, nx is 0 and ny is 2, giving the corners (0, 2), (10, 2),
    // (10, -2) and (0, -2).
    v[0] = Vertex(g, x1 + nx, y1 + ny, c1);
    v[1] = Vertex(g, x2 + nx, y2 + ny, c2);
    v[2] = Vertex(g, x2 - nx, y2 - ny, c2);
    v[3] = Vertex(g, x1 - nx, y1 - ny, c1);
    DrawUntextured(g, EPrimitive::TriangleFan, 2, v);
}

void Draw_Rectangle(double x1, double y1, double x2, double y2,
                    const std::array<uint32_t, 4>& colors, bool outline) {
    CGraphics& g = Graphics();
    RVertexColor* v = g.buffers.vertices;
    SortBox(x1, y1, x2, y2);
    v[0] = Vertex(g, x1, y1, colors[0]);
    v[1] = Vertex(g, x2, y1, colors[1]);
    v[2] = Vertex(g, x2, y2, colors[2]);
    v[3] = Vertex(g, x1, y2, colors[3]);
    if (outline) {
        v[4] = v[0];
        DrawUntextured(g, EPrimitive::LineStrip, 4, v);
    } else {
        DrawUntextured(g, EPrimitive::TriangleFan, 2, v);
    }
}

void Draw_RoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t border,
                    bool outline) {
    CGraphics& g = Graphics();
    RVertexColor* v = g.buffers.vertices;
    SortBox(x1, y1, x2, y2);
    const int32_t n = Precision(g);
    const double w = x2 - x1, h = y2 - y1;
    // rx and ry are corner diameters, at most 10 and never wider than the box, and gx and gy move
    // the corner centres inward: a 40 by 20 box gets arcs of radius 5, centred 15 and 5 from the
    // middle.
    const double rx = std::min(10.0, w), ry = std::min(10.0, h);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double gx = w / 2 - rx / 2, gy = h / 2 - ry / 2;
    // The signs put each quarter's arc, 0 to 90 degrees for q 0 and so on, in its own corner. Each
    // quarter takes n / 4 + 1 points, so n + 4 points fill v[1] to v[n + 4].
    const double sx[4] = {1, -1, -1, 1}, sy[4] = {1, 1, -1, -1};
    v[0] = Vertex(g, cx, cy, centre);
    int32_t k = 1;
    for (int q = 0; q < 4; ++q)
        for (int32_t i = q * n / 4; i <= (q + 1) * n / 4; ++i)
            v[k++] = Vertex(g, cx + sx[q] * gx + rx / 2 * g.buffers.cos[i],
                            cy + sy[q] * gy + ry / 2 * g.buffers.sin[i], border);
    // v[n + 5] repeats the first point, so the fan of n + 6 vertices, which makes n + 4 triangles,
    // closes.
    v[k] = v[1];
    if (outline) {
        // For the outline, the centre slot also becomes the first point, giving a zero-length
        // first segment, and the strip of n + 5 segments runs round to v[n + 5].
        v[0] = v[k];
        DrawUntextured(g, EPrimitive::LineStrip, uint32_t(n + 5), v);
    } else {
        DrawUntextured(g, EPrimitive::TriangleFan, uint32_t(n + 4), v);
    }
}

void Draw_Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1,
                   uint32_t c2, uint32_t c3, bool outline) {
    CGraphics& g = Graphics();
    RVertexColor* v = g.buffers.vertices;
    v[0] = Vertex(g, x1, y1, c1);
    v[1] = Vertex(g, x2, y2, c2);
    v[2] = Vertex(g, x3, y3, c3);
    if (outline) {
        v[3] = v[0];
        DrawUntextured(g, EPrimitive::LineStrip, 3, v);
    } else {
        DrawUntextured(g, EPrimitive::TriangleList, 1, v);
    }
}

void Draw_Ellipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t border,
                  bool outline) {
    CGraphics& g = Graphics();
    RVertexColor* v = g.buffers.vertices;
    const int32_t n = Precision(g);
    const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    const double rx = std::fabs(x2 - x1) / 2, ry = std::fabs(y2 - y1) / 2;
    v[0] = Vertex(g, cx, cy, centre);
    for (int32_t i = 0; i <= n; ++i)
        v[i + 1] = Vertex(g, cx + rx * g.buffers.cos[i], cy + ry * g.buffers.sin[i], border);
    if (outline) {
        // From the last point before the closing one round to it: the curve closes.
        v[0] = v[n];
        DrawUntextured(g, EPrimitive::LineStrip, uint32_t(n), v);
    } else {
        DrawUntextured(g, EPrimitive::TriangleFan, uint32_t(n), v);
    }
}

void Draw_Circle(double x, double y, double r, uint32_t centre, uint32_t border, bool outline) {
    Draw_Ellipse(x - r, y - r, x + r, y + r, centre, border, outline);
}

void Draw_Arrow(double x1, double y1, double x2, double y2, double size) {
    CGraphics& g = Graphics();
    const double dx = x2 - x1, dy = y2 - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) return;
    size = std::min(size, len);
    // (t, u) is the line direction scaled to size; the head's base corners sit size back from the
    // tip and size / 3 to each side: (0, 0) to (100, 0) with size 30 gives (70, 10), (100, 0) and
    // (70, -10).
    const double t = dx * size / len, u = dy * size / len;
    const uint32_t c = g.draw.colorWord;
    Draw_Line(x1, y1, x2, y2, c, c);
    Draw_Triangle(x2 - t - u / 3, y2 - u + t / 3, x2, y2, x2 - t + u / 3, y2 - u - t / 3, c, c, c,
                  false);
}

void Draw_Button(double x1, double y1, double x2, double y2, bool up) {
    CGraphics& g = Graphics();
    const uint32_t white = Draw_ColorWord(0xFFFFFF, g.draw.alpha);
    const uint32_t grey = Draw_ColorWord(0x808080, g.draw.alpha);
    const uint32_t light = up ? white : grey, dark = up ? grey : white;
    // When up, the top-left triangle is light and the bottom-right dark; pressed swaps them. A
    // rectangle 2 in from each edge then covers the middle.
    Draw_Triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
    Draw_Triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
    const uint32_t c = g.draw.colorWord;
    Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, {c, c, c, c}, false);
}

int32_t Draw_HealthBarColour(double amount, int32_t minColour, int32_t maxColour) {
    amount = amount > 100.0 ? 100.0 : (amount >= 0.0 ? amount : 0.0);
    // Amounts from 0 to 50 merge from minColour towards the middle colour, and amounts from 50 to
    // 100 merge from there to maxColour: 75 merges mid and max at 0.5.
    const int32_t mid = MergeColor(uint32_t(minColour), uint32_t(maxColour), 0.5);
    if (amount > 50) return MergeColor(uint32_t(mid), uint32_t(maxColour), (amount - 50) / 50);
    return MergeColor(uint32_t(minColour), uint32_t(mid), amount / 50);
}

void Draw_HealthBar(const RHealthBar& bar) {
    CGraphics& g = Graphics();
    const double a = g.draw.alpha;
    const uint32_t black = Draw_ColorWord(0, a);
    auto fill = [&](double x1, double y1, double x2, double y2, uint32_t c, bool outline) {
        Draw_Rectangle(x1, y1, x2, y2, {c, c, c, c}, outline);
    };
    if (bar.showBack) {
        fill(bar.x1, bar.y1, bar.x2, bar.y2, Draw_ColorWord(bar.backColour, a), false);
        if (bar.showBorder) fill(bar.x1, bar.y1, bar.x2, bar.y2, black, true);
    }
    const double amount = bar.amount > 100.0 ? 100.0 : (bar.amount >= 0.0 ? bar.amount : 0.0);
    const double f = amount / 100;
    double x1 = bar.x1, y1 = bar.y1, x2 = bar.x2, y2 = bar.y2;
    // Direction 1 on a box from 0 to 100 with amount 25 moves x1 to 75; an unknown direction fills
    // from the left.
    switch (bar.direction) {
    case 1:
        x1 = x2 - (x2 - x1) * f;
        break;
    case 2:
        y2 = y1 + (y2 - y1) * f;
        break;
    case 3:
        y1 = y2 - (y2 - y1) * f;
        break;
    default:
        x2 = x1 + (x2 - x1) * f;
        break;
    }
    fill(x1, y1, x2, y2,
         Draw_ColorWord(Draw_HealthBarColour(amount, bar.minColour, bar.maxColour), a), false);
    // The border is drawn again so that it stays over the fill.
    if (bar.showBorder) fill(bar.x1, bar.y1, bar.x2, bar.y2, black, true);
}

void Draw_LineStrip(std::span<const RPoint2> points, uint32_t color) {
    CGraphics& g = Graphics();
    // Chunks of the strip buffer; each chunk starts at the last point of the one before.
    for (size_t start = 0; start + 1 < points.size(); start += kStripChunk - 1) {
        // 600 points go as chunks starting at 0, 255 and 510, of 256, 256 and 90 points, 599
        // segments in all; fewer than two points draw nothing.
        const size_t n = std::min(kStripChunk, points.size() - start);
        for (size_t i = 0; i < n; ++i)
            g.buffers.strip[i] = Vertex(g, points[start + i].x, points[start + i].y, color);
        DrawUntextured(g, EPrimitive::LineStrip, uint32_t(n - 1), g.buffers.strip);
    }
}

void Draw_PrimitiveBegin(int32_t kind, int32_t texture) {
    CGraphics& g = Graphics();
    g.buffers.listKind = kind;
    g.buffers.listTexture = texture;
    // Only the count is reset; vertices already stored stay until they are overwritten.
    g.buffers.listCount = 0;
}

void Draw_PrimitiveVertex(double x, double y, double u, double v, uint32_t color) {
    CGraphics& g = Graphics();
    if (g.buffers.listCount >= kMaxListVertices) return;
    g.buffers.list[g.buffers.listCount++] =
        RVertexTextured{Float(x), Float(y), Float(g.draw.depth), color, Float(u), Float(v)};
}

// Leftover vertices are ignored: kind 4 with 7 vertices gives 2 triangles, and a strip or fan of
// one vertex gives -1, which Draw_PrimitiveEnd treats as nothing.
int32_t Draw_PrimitiveCount(int32_t kind, int32_t vertices) {
    switch (kind) {
    case 1:
        return vertices;
    case 2:
        return vertices / 2;
    case 3:
        return vertices - 1;
    case 4:
        return vertices / 3;
    case 5:
    case 6:
        return vertices - 2;
    default:
        return 0;
    }
}

uint32_t Draw_PrimitiveEnd() {
    CGraphics& g = Graphics();
    const int32_t count = Draw_PrimitiveCount(g.buffers.listKind, g.buffers.listCount);
    Device* dev = g.display.device;
    if (!dev || count < 1) return 0;
    g.textures.Bind(g.buffers.listTexture);
    // Textured quads force clamping; lists use what the game chose.
    Display_SetRepeat(g.display.states.repeat);
    dev->Draw(EPrimitive(g.buffers.listKind), uint32_t(count), g.buffers.list);
    dev->SetTexture(0);
    return uint32_t(count);
}

void Draw_Clear(uint32_t color) {
    if (Device* dev = Dev()) dev->Clear(kClearTarget, color, 1.0f);
}

bool Draw_WholeQuad(int32_t texture, RQuad& quad) {
    const RTexture* t = Textures().Get(texture);
    if (!t) return false;
    quad.texture = texture;
    // Only the texture, part and size change; position, scale, origin, angle and colours stay as
    // they were.
    quad.left = quad.top = 0;
    quad.width = t->imageWidth;
    quad.height = t->imageHeight;
    return true;
}

void Draw_QuadVertices(const RQuad& q, const RTexture& t, float z, RVertexTextured out[4]) {
    // Half a pixel up and left: texel centres meet pixel centres.
    const double l = -q.originX * q.xscale - 0.5, tp = -q.originY * q.yscale - 0.5;
    const double r = l + q.width * q.xscale, b = tp + q.height * q.yscale;
    const double lx[4] = {l, r, r, l}, ly[4] = {tp, tp, b, b};
    const double tw = t.textureWidth, th = t.textureHeight;
    // Image pixels are divided by the texture size: a 32-pixel-wide image on a 64-wide texture
    // gives u1 = 0.5.
    const double u0 = q.left / tw, v0 = q.top / th;
    const double u1 = (q.left + q.width) / tw, v1 = (q.top + q.height) / th;
    const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    const double a = q.angle * M_PI / 180.0;
    const bool turned = !(std::fabs(a) < 0.001);
    const double ca = turned ? std::cos(a) : 1, sa = turned ? std::sin(a) : 0;
    for (int i = 0; i < 4; ++i) {
        double px = q.x + lx[i], py = q.y + ly[i];
        if (turned) {
            // With y pointing down, this turns counter-clockwise on screen: at 90 degrees, a
            // corner (10, 0) from the anchor moves to (0, -10).
            px = q.x + lx[i] * ca + ly[i] * sa;
            py = q.y - lx[i] * sa + ly[i] * ca;
        }
        out[i] = RVertexTextured{Float(px), Float(py), z, q.colors[i], Float(us[i]), Float(vs[i])};
    }
}

void Draw_Quad(const RQuad& q) {
    CGraphics& g = Graphics();
    Device* dev = g.display.device;
    if (!dev) return;
    const RTexture* t = g.textures.Get(q.texture);
    if (!t) return;
    Draw_QuadVertices(q, *t, Float(g.draw.depth), g.buffers.quad);
    // Clamp addressing on both axes, so sampling at the quad's edges does not wrap to the opposite
    // side of the texture.
    dev->SetTextureState(ETextureState::AddressU, uint32_t(ETextureAddress::Clamp));
    dev->SetTextureState(ETextureState::AddressV, uint32_t(ETextureAddress::Clamp));
    dev->SetTexture(t->texture);
    dev->Draw(EPrimitive::TriangleFan, 2, g.buffers.quad);
}

void Draw_Tiled(const RTiled& d) {
    if (!Dev()) return;
    RQuad q;
    if (!Draw_WholeQuad(d.texture, q)) return;
    // The steps are the scaled image size, rounded; under one pixel nothing is drawn, since a step
    // of 0 would never advance.
    const int64_t sw = RoundToInt64(q.width * d.xscale), sh = RoundToInt64(q.height * d.yscale);
    if (sw < 1 || sh < 1) return;
    q.originX = d.originX;
    q.originY = d.originY;
    q.xscale = d.xscale;
    q.yscale = d.yscale;
    for (uint32_t& c : q.colors) c = d.color;
    // Beyond this, reals no longer hold every whole number: nothing there is drawn.
    constexpr double kFar = 1e15;
    const double right = d.left + d.width, bottom = d.top + d.height;
    if (!(std::fabs(d.left) < kFar && std::fabs(d.top) < kFar && std::fabs(right) < kFar &&
          std::fabs(bottom) < kFar))
        return;
    int64_t copies = 0;
    // The next copy along an axis; false once that leaves the integers.
    auto advance = [](int64_t& p, int64_t step) {
        if (p > std::numeric_limits<int64_t>::max() - step) return false;
        p += step;
        return true;
    };
    // Each column restarts the row loop from TileStart; without a tiling flag, the break after the
    // first copy keeps one row or column.
    for (int64_t x0 = TileStart(d.x, sw, d.tileHorizontal, d.left); right > double(x0);) {
        for (int64_t y0 = TileStart(d.y, sh, d.tileVertical, d.top); bottom > double(y0);) {
            // Reaching the cap returns at once, leaving the rest of a huge area uncovered.
            if (++copies > kMaxTiledCopies) return;
            q.x = double(x0);
            q.y = double(y0);
            Draw_Quad(q);
            if (!d.tileVertical || !advance(y0, sh)) break;
        }
        if (!d.tileHorizontal || !advance(x0, sw)) break;
    }
}

} // namespace quarrow
