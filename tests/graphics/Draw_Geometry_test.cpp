// What drawing sends to the device, on the recording device: vertices, primitive counts,
// states and textures of each draw, and the drawing state's own rules.
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "platform/Device_Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quarrow::test {
namespace {

using namespace platform;

// Draws through a display on a 64 x 64 recording double. ClearLog after creating the device
// empties the log, so Draws() holds only what the test itself sent.
class Recorded : public ::testing::Test {
  protected:
    void SetUp() override {
        Display_CreateDevice(&dev, 64, 64, false);
        dev.ClearLog();
    }

    std::vector<const RRecordedCall*> Draws() const { return dev.Draws(); }
    // Expects exactly one draw. When there is none, it returns a static empty call, so the checks
    // that follow fail instead of indexing an empty vector.
    const RRecordedCall& OnlyDraw() const {
        static const RRecordedCall none{};
        const auto d = dev.Draws();
        EXPECT_EQ(d.size(), 1u);
        return d.empty() ? none : *d[0];
    }
    // Compares through float, the vertex's own type, so a value such as 10.01 matches what was
    // stored.
    static void ExpectAt(const RVertexAny& v, double x, double y) {
        EXPECT_FLOAT_EQ(v.x, float(x));
        EXPECT_FLOAT_EQ(v.y, float(y));
    }
    int32_t Texture(int32_t w, int32_t h) { return Textures().CreateFromImage(TBitmap32(w, h)); }

    RecordingDevice dev{64, 64};
    // After the device: it goes first, with its textures.
    CGraphics graphics;
};

TEST(DrawColour, WordTakesTheNearestAlphaByte) {
    EXPECT_EQ(Draw_ColorWord(0x0000FF, 1), 0xFFFF0000u);
    EXPECT_EQ(Draw_ColorWord(0x123456, 0), 0x00563412u);
    // 127.5 and 2.5 go to the even neighbour.
    EXPECT_EQ(Draw_ColorWord(0, 0.5) >> 24, 128u);
    EXPECT_EQ(Draw_ColorWord(0, 2.5 / 255) >> 24, 2u);
    EXPECT_EQ(Draw_ColorWord(0, 3.5 / 255) >> 24, 4u);
    EXPECT_EQ(Draw_ColorWord(0, 7) >> 24, 255u);
    EXPECT_EQ(Draw_ColorWord(0, -1) >> 24, 0u);
    EXPECT_EQ(Draw_ColorWord(0, std::numeric_limits<double>::quiet_NaN()) >> 24, 0u);
    // Draw_WordColour reverses the byte order back and drops the alpha.
    EXPECT_EQ(Draw_WordColour(0x80563412u), 0x123456);
}

// Alpha is clamped to 0..1 and kept in colorWord: 0.25 × 255 = 63.75 rounds to 0x40. Setting a new
// colour keeps that alpha byte.
TEST(DrawColour, AlphaIsClampedAndKeptInTheColourWord) {
    CGraphics graphics;
    Draw_SetColor(0x00FF00);
    Draw_SetAlpha(2);
    EXPECT_EQ(DrawState().alpha, 1);
    Draw_SetAlpha(0.25);
    EXPECT_EQ(DrawState().colorWord, 0x4000FF00u);
    EXPECT_EQ(Draw_GetColor(), 0x00FF00);
    Draw_SetColor(0x0000FF);
    EXPECT_EQ(DrawState().colorWord, 0x40FF0000u);
    Draw_SetAlpha(-3);
    EXPECT_EQ(DrawState().alpha, 0);
}

// 150 gives the same as 100, and -5 the same as 0, so the amount is held to 0..100.
TEST(DrawColour, HealthBarColours) {
    // Red to green; the middle is (128, 128, 0).
    EXPECT_EQ(Draw_HealthBarColour(150, 0x0000FF, 0x00FF00), 0x00FF00);
    EXPECT_EQ(Draw_HealthBarColour(100, 0x0000FF, 0x00FF00), 0x00FF00);
    EXPECT_EQ(Draw_HealthBarColour(50, 0x0000FF, 0x00FF00), 0x008080);
    EXPECT_EQ(Draw_HealthBarColour(25, 0x0000FF, 0x00FF00), 0x0040C0);
    EXPECT_EQ(Draw_HealthBarColour(-5, 0x0000FF, 0x00FF00), 0x0000FF);
}

// Precision is rounded down to a multiple of 4 and held to 4..64. So 30 gives 28, 7 gives 4, 100
// gives 64 and -5 gives 4.
TEST(DrawState, CirclePrecisionIsAMultipleOfFourWithinRange) {
    CGraphics graphics;
    const std::pair<int32_t, int32_t> cases[] = {{7, 4}, {100, 64}, {30, 28}, {-5, 4}, {24, 24}};
    for (auto [n, want] : cases) {
        Draw_SetCirclePrecision(n);
        EXPECT_EQ(DrawState().circlePrecision, want) << n;
    }
}

// The index wraps into 0..count-1, negatives included: -3 gives 2 and -5 gives 0. A count of 0
// gives -1.
TEST(DrawState, SubimagesWrap) {
    EXPECT_EQ(Draw_Subimage(7, 5), 2);
    EXPECT_EQ(Draw_Subimage(-3, 5), 2);
    EXPECT_EQ(Draw_Subimage(-5, 5), 0);
    EXPECT_EQ(Draw_Subimage(4, 5), 4);
    EXPECT_EQ(Draw_Subimage(3, 0), -1);
}

// The corners (10, 10) and (0, 0) are swapped into order, and the whole far edges move out by
// 0.01. The four corner colours follow the fan order.
TEST_F(Recorded, RectangleCornersSortedAndFarEdgesMoved) {
    Draw_Rectangle(10, 10, 0, 0, {1, 2, 3, 4}, false);
    const RRecordedCall& d = OnlyDraw();
    EXPECT_EQ(d.text, "Draw TriangleFan 2 Color");
    ASSERT_EQ(d.vertices.size(), 4u);
    ExpectAt(d.vertices[0], 0, 0);
    ExpectAt(d.vertices[1], 10.01, 0);
    ExpectAt(d.vertices[2], 10.01, 10.01);
    ExpectAt(d.vertices[3], 0, 10.01);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(d.vertices[i].color, i + 1);
    // Untextured drawing unbinds the texture.
    EXPECT_EQ(d.state.boundTexture, 0u);
    // Edges that are not whole stay; an outline goes round and back to the start.
    dev.ClearLog();
    // The far edges 3.25 and 4.5 are not whole, so they stay. The outline uses five vertices for
    // four segments.
    Draw_Rectangle(1.5, 2, 3.25, 4.5, {1, 1, 1, 1}, true);
    const RRecordedCall& o = OnlyDraw();
    EXPECT_EQ(o.text, "Draw LineStrip 4 Color");
    ASSERT_EQ(o.vertices.size(), 5u);
    ExpectAt(o.vertices[2], 3.25, 4.5);
    EXPECT_EQ(o.vertices[4], o.vertices[0]);
}

// At precision 4 the fan is the centre (10, 5) in the first colour, four perimeter points from
// angle 0, and the first point again: 6 vertices, 4 triangles. The second point, (10, 10), lies
// below the centre in y.
TEST_F(Recorded, EllipseFanAndClosedOutline) {
    Draw_SetCirclePrecision(4);
    Draw_Ellipse(0, 0, 20, 10, 7, 9, false);
    const RRecordedCall& d = OnlyDraw();
    EXPECT_EQ(d.text, "Draw TriangleFan 4 Color");
    ASSERT_EQ(d.vertices.size(), 6u);
    ExpectAt(d.vertices[0], 10, 5);
    EXPECT_EQ(d.vertices[0].color, 7u);
    const double pts[5][2] = {{20, 5}, {10, 10}, {0, 5}, {10, 0}, {20, 5}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(d.vertices[size_t(i + 1)].x, pts[i][0], 1e-5);
        EXPECT_NEAR(d.vertices[size_t(i + 1)].y, pts[i][1], 1e-5);
        EXPECT_EQ(d.vertices[size_t(i + 1)].color, 9u);
    }
    dev.ClearLog();
    // The circle outline has the same five points, but it starts at (10, 0) and goes on to (15,
    // 5).
    Draw_Circle(10, 5, 5, 7, 9, true);
    const RRecordedCall& o = OnlyDraw();
    EXPECT_EQ(o.text, "Draw LineStrip 4 Color");
    ASSERT_EQ(o.vertices.size(), 5u);
    // From the point before the last one round to it.
    EXPECT_NEAR(o.vertices[0].x, 10, 1e-5);
    EXPECT_NEAR(o.vertices[0].y, 0, 1e-5);
    EXPECT_EQ(o.vertices[0].color, 9u);
    EXPECT_NEAR(o.vertices[1].x, 15, 1e-5);
    EXPECT_EQ(o.vertices[4], o.vertices[0]);
}

// The box edges become 40.01 and 20.01, putting the centre at (20.005, 10.005). Precision 24 gives
// each quarter 6 steps, so 7 points; four quarters make 28. Vertex 1 begins the first quarter at
// angle 0, vertex 7 ends it at 90, and vertex 8 starts the next corner's quarter at 90.
TEST_F(Recorded, RoundRectQuartersAroundTheCornerCentres) {
    Draw_RoundRect(0, 0, 40, 20, 5, 6, false);
    const RRecordedCall& d = OnlyDraw();
    // Precision 24: 28 perimeter points, the first once more, and the centre.
    EXPECT_EQ(d.text, "Draw TriangleFan 28 Color");
    ASSERT_EQ(d.vertices.size(), 30u);
    ExpectAt(d.vertices[0], 20.005, 10.005);
    // Radius 10 makes half-radii of 5 around corners 15 and 5 from the centre.
    ExpectAt(d.vertices[1], 20.005 + 15.005 + 5, 10.005 + 5.005);
    EXPECT_NEAR(d.vertices[7].x, 20.005 + 15.005, 1e-4);
    EXPECT_NEAR(d.vertices[7].y, 10.005 + 5.005 + 5, 1e-4);
    EXPECT_NEAR(d.vertices[8].x, 20.005 - 15.005, 1e-4); // second quarter starts at its 90
    EXPECT_EQ(d.vertices[29], d.vertices[1]);
    dev.ClearLog();
    // In a 4 × 4 box the radius shrinks to half the box. Vertex 1 then lies a radius from the
    // centre at 2.005, and the closed strip of 30 vertices ends where it began.
    Draw_RoundRect(0, 0, 4, 4, 5, 6, true); // radius limited to the box
    const RRecordedCall& o = OnlyDraw();
    EXPECT_EQ(o.text, "Draw LineStrip 29 Color");
    EXPECT_EQ(o.vertices[0], o.vertices[29]);
    EXPECT_NEAR(o.vertices[1].x, 2.005 + 2.005, 1e-4);
}

// A width of 4 sets each side 2 away from the line. The start vertices take colour 1 and the end
// vertices colour 2.
TEST_F(Recorded, WideLineArrowAndButton) {
    Draw_LineWidth(0, 0, 10, 0, 4, 1, 2);
    const RRecordedCall& d = OnlyDraw();
    EXPECT_EQ(d.text, "Draw TriangleFan 2 Color");
    ExpectAt(d.vertices[0], 0, 2);
    ExpectAt(d.vertices[1], 10, 2);
    ExpectAt(d.vertices[2], 10, -2);
    ExpectAt(d.vertices[3], 0, -2);
    EXPECT_EQ(d.vertices[0].color, 1u);
    EXPECT_EQ(d.vertices[1].color, 2u);
    dev.ClearLog();
    // A zero-length line or arrow sends nothing.
    Draw_LineWidth(3, 3, 3, 3, 4, 1, 2);
    Draw_Arrow(3, 3, 3, 3, 4);
    EXPECT_TRUE(Draws().empty());

    // An arrow of 30 with size 9 is a shaft line plus a head whose tip is at 30 and whose base is
    // at x 21, half-width 3.
    Draw_Arrow(0, 0, 30, 0, 9);
    auto a = Draws();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0]->text, "Draw LineList 1 Color");
    EXPECT_EQ(a[1]->text, "Draw TriangleList 1 Color");
    ExpectAt(a[1]->vertices[0], 21, 3);
    ExpectAt(a[1]->vertices[1], 30, 0);
    ExpectAt(a[1]->vertices[2], 21, -3);

    dev.ClearLog();
    Draw_SetColor(0x0000FF);
    Draw_SetAlpha(0.5);
    // There are three draws: one edge, an edge in white starting at (0, 10), and the face in the
    // draw colour at half alpha. The face is inset by 2 in the 10 box, with far edges at 8 + 0.01.
    Draw_Button(0, 0, 10, 10, false);
    auto b = Draws();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0]->vertices[0].color, 0x80808080u); // pressed: grey top-left
    EXPECT_EQ(b[1]->vertices[0].color, 0x80FFFFFFu);
    ExpectAt(b[1]->vertices[0], 0, 10);
    EXPECT_EQ(b[2]->text, "Draw TriangleFan 2 Color");
    EXPECT_EQ(b[2]->vertices[0].color, 0x80FF0000u);
    ExpectAt(b[2]->vertices[0], 2, 2);
    ExpectAt(b[2]->vertices[2], 8.01, 8.01);
}

// Kind 4 is a triangle list: 7 vertices make 2 triangles and the spare one is dropped. The
// vertices are sent textured even when no texture is given.
TEST_F(Recorded, PrimitiveListCountsAndCap) {
    Draw_PrimitiveBegin(4, -1);
    for (int i = 0; i < 7; ++i) Draw_PrimitiveVertex(i, 0, 0, 0, 5);
    EXPECT_EQ(Draw_PrimitiveEnd(), 2u);
    EXPECT_EQ(OnlyDraw().text, "Draw TriangleList 2 Textured");
    // The list stays: drawn again.
    EXPECT_EQ(Draw_PrimitiveEnd(), 2u);
    // Kind 1 counts 7 points, 2 gives 3 lines, 3 gives 6 strip segments, and 5 and 6 each give 5
    // triangles. Kinds 7 and 0 give 0.
    const std::pair<int, uint32_t> kinds[] = {{1, 7}, {2, 3}, {3, 6}, {5, 5},
                                              {6, 5}, {7, 0}, {0, 0}};
    for (auto [kind, want] : kinds) {
        Draw_PrimitiveBegin(kind, -1);
        for (int i = 0; i < 7; ++i) Draw_PrimitiveVertex(i, 0, 0, 0, 5);
        EXPECT_EQ(Draw_PrimitiveEnd(), want) << kind;
    }
    dev.ClearLog();
    // Only the first 1001 vertices are kept, so the last one drawn has x 1000.
    Draw_PrimitiveBegin(1, -1);
    for (int i = 0; i < 1500; ++i) Draw_PrimitiveVertex(i, 0, 0, 0, 5);
    EXPECT_EQ(Draw_PrimitiveEnd(), 1001u);
    EXPECT_FLOAT_EQ(OnlyDraw().vertices.back().x, 1000);
    // Too few vertices draw nothing.
    dev.ClearLog();
    Draw_PrimitiveBegin(5, -1);
    Draw_PrimitiveVertex(0, 0, 0, 0, 5);
    Draw_PrimitiveVertex(1, 0, 0, 0, 5);
    EXPECT_EQ(Draw_PrimitiveEnd(), 0u);
    EXPECT_TRUE(Draws().empty());
}

// With repeat on, a quad still clamps both axes, while a list uses Wrap. The list binds the
// texture's handle and passes u 2 through unscaled.
TEST_F(Recorded, ListsRepeatAsChosenWhileQuadsClamp) {
    const int32_t tex = Texture(4, 4);
    Display_SetRepeat(true);
    RQuad q;
    ASSERT_TRUE(Draw_WholeQuad(tex, q));
    Draw_Quad(q);
    Draw_PrimitiveBegin(6, tex);
    Draw_PrimitiveVertex(0, 0, 0, 0, 5);
    Draw_PrimitiveVertex(1, 0, 2, 0, 5);
    Draw_PrimitiveVertex(1, 1, 2, 2, 5);
    Draw_PrimitiveEnd();
    auto d = Draws();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]->state.Texture(ETextureState::AddressU), uint32_t(ETextureAddress::Clamp));
    EXPECT_EQ(d[0]->state.Texture(ETextureState::AddressV), uint32_t(ETextureAddress::Clamp));
    EXPECT_EQ(d[1]->state.Texture(ETextureState::AddressU), uint32_t(ETextureAddress::Wrap));
    EXPECT_EQ(d[1]->state.boundTexture, Textures().Handle(tex));
    EXPECT_FLOAT_EQ(d[1]->vertices[1].u, 2);
    // The list unbinds its texture afterwards; a missing texture draws untextured.
    EXPECT_EQ(dev.State().boundTexture, 0u);
    dev.ClearLog();
    // Index 99 is no texture, so the list draws unbound.
    Draw_PrimitiveBegin(6, 99);
    for (int i = 0; i < 3; ++i) Draw_PrimitiveVertex(i, i * i, 0, 0, 5);
    Draw_PrimitiveEnd();
    EXPECT_EQ(OnlyDraw().state.boundTexture, 0u);
}

// The 33 × 20 image sits in a 64 × 32 texture, so u and v divide by 64 and 32. The origin (2, 1)
// scaled by (2, 3) puts the left edge at 100 - 4 - 0.5 and the top at 50 - 3 - 0.5. The width is
// 10 × 2 = 20 and the height 6 × 3 = 18. The region 3..13 by 4..10 gives the u and v values. Each
// corner keeps its colour, and depth 250 becomes every z.
TEST_F(Recorded, QuadCornersCoordinatesAndDepth) {
    const int32_t tex = Texture(33, 20); // in a 64 x 32 texture
    DrawState().depth = 250;
    RQuad q;
    q.texture = tex;
    q.left = 3;
    q.top = 4;
    q.width = 10;
    q.height = 6;
    q.x = 100;
    q.y = 50;
    q.originX = 2;
    q.originY = 1;
    q.xscale = 2;
    q.yscale = 3;
    q.colors[2] = 0x12345678u;
    Draw_Quad(q);
    const RRecordedCall& d = OnlyDraw();
    EXPECT_EQ(d.text, "Draw TriangleFan 2 Textured");
    EXPECT_EQ(d.state.boundTexture, Textures().Handle(tex));
    const double l = 100 - 4 - 0.5, t = 50 - 3 - 0.5;
    ExpectAt(d.vertices[0], l, t);
    ExpectAt(d.vertices[1], l + 20, t);
    ExpectAt(d.vertices[2], l + 20, t + 18);
    ExpectAt(d.vertices[3], l, t + 18);
    EXPECT_FLOAT_EQ(d.vertices[0].u, 3 / 64.0f);
    EXPECT_FLOAT_EQ(d.vertices[0].v, 4 / 32.0f);
    EXPECT_FLOAT_EQ(d.vertices[2].u, 13 / 64.0f);
    EXPECT_FLOAT_EQ(d.vertices[2].v, 10 / 32.0f);
    EXPECT_EQ(d.vertices[2].color, 0x12345678u);
    for (const RVertexAny& v : d.vertices) EXPECT_EQ(v.z, 250);

    // Turned about the anchor: (dx, dy) goes to (x + dx cos + dy sin, y - dx sin + dy cos).
    dev.ClearLog();
    q.angle = 30;
    Draw_Quad(q);
    const double a = 30 * M_PI / 180;
    // Corner 0 lies 4 + 0.5 left of the anchor and 3 + 0.5 above it.
    const double dx = -4.5, dy = -3.5;
    EXPECT_NEAR(OnlyDraw().vertices[0].x, 100 + dx * std::cos(a) + dy * std::sin(a), 1e-4);
    EXPECT_NEAR(OnlyDraw().vertices[0].y, 50 - dx * std::sin(a) + dy * std::cos(a), 1e-4);

    // A texture that does not exist draws nothing.
    dev.ClearLog();
    q.texture = 77;
    Draw_Quad(q);
    EXPECT_TRUE(Draws().empty());
}

// With a 2-wide texture on a grid through x 0, the last copy at or before 1001 is at 1000. 1002
// and 1004 follow, and 1006 lies past the area's end at 1005. The 0.5 shift gives 999.5, and the
// row at y 7 gives 6.5.
TEST_F(Recorded, TiledStartsAtTheLastCopyBeforeTheArea) {
    RTiled t;
    t.texture = Texture(2, 2);
    t.x = 0;
    t.y = 7;
    t.left = 1001;
    t.width = 4;
    t.top = 0;
    t.height = 10;
    t.tileVertical = false;
    Draw_Tiled(t);
    auto d = Draws();
    // Columns at 1000 (the last before 1001 on the grid through 0), 1002 and 1004; one row
    // at 7.
    ASSERT_EQ(d.size(), 3u);
    ExpectAt(d[0]->vertices[0], 999.5, 6.5);
    ExpectAt(d[2]->vertices[0], 1003.5, 6.5);
    // Step sizes below one pixel draw nothing.
    dev.ClearLog();
    // A scale of 0.2 makes a step of 0.4 pixels.
    t.xscale = 0.2;
    Draw_Tiled(t);
    EXPECT_TRUE(Draws().empty());
    // Without tiling, a copy whose anchor lies past the area is not drawn.
    t.xscale = 1;
    t.tileHorizontal = false;
    t.x = 2000;
    Draw_Tiled(t);
    EXPECT_TRUE(Draws().empty());
}

// With no device bound, drawing sends nothing, PrimitiveEnd counts 0, and Draw_WholeQuad fails.
TEST(DrawWithoutDevice, NothingHappens) {
    CGraphics graphics;
    Draw_Point(1, 1, 0);
    Draw_Rectangle(0, 0, 5, 5, {0, 0, 0, 0}, false);
    Draw_Clear(0);
    Draw_PrimitiveBegin(4, -1);
    Draw_PrimitiveVertex(0, 0, 0, 0, 0);
    EXPECT_EQ(Draw_PrimitiveEnd(), 0u);
    RTiled t;
    Draw_Tiled(t);
    RQuad q;
    EXPECT_FALSE(Draw_WholeQuad(0, q));
}

} // namespace
} // namespace quarrow::test

namespace quarrow::test {
namespace {

// Coordinates, sizes, scales and angles far out of range, infinite or not a number draw or
// skip without faults and without endless tiling.
TEST_F(Recorded, ExtremeValuesDrawWithoutFaults) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int32_t tex = Texture(4, 4);
    // Each value is tried as the depth and as coordinates, sizes, scales and angles. ClearLog at
    // the end of each pass keeps the log from growing.
    for (double v : {1e300, -1e300, inf, -inf, nan, 1e-300, 0.0}) {
        DrawState().depth = v;
        Draw_Point(v, v, 1);
        Draw_LineWidth(0, 0, v, 1, v, 1, 1);
        Draw_Rectangle(v, 0, 1, v, {1, 1, 1, 1}, false);
        Draw_RoundRect(0, v, v, 1, 1, 1, true);
        Draw_Ellipse(v, v, 1, 1, 1, 1, false);
        Draw_Arrow(0, 0, v, v, v);
        Draw_HealthBar(RHealthBar{0, 0, v, 5, v, 0, 0, 0, 1, true, true});
        RQuad q;
        ASSERT_TRUE(Draw_WholeQuad(tex, q));
        q.x = q.y = q.xscale = q.angle = q.left = q.width = v;
        Draw_Quad(q);
        RTiled t;
        t.texture = tex;
        t.x = t.y = v;
        t.left = t.top = v;
        t.width = 40;
        t.height = 40;
        t.xscale = v;
        Draw_Tiled(t);
        // The second tiled draw has a sane area and scale, while its anchor is still the extreme
        // value.
        t.left = t.top = 0;
        t.xscale = 1;
        Draw_Tiled(t);
        dev.ClearLog();
    }
}

// Counts draws without keeping them (nor the state calls around them).
class CountingDevice : public RecordingDevice {
  public:
    using RecordingDevice::RecordingDevice;
    // Only DrawPrimitiveUP is counted. Texture calls do nothing, so even a very large number of
    // copies would keep no log.
    void DrawPrimitiveUP(EPrimitive, uint32_t, EVertexFormat, const void*) override { ++draws; }
    void SetTextureState(ETextureState, uint32_t) override {}
    void SetTexture(TextureHandle) override {}
    int64_t draws = 0;
};

// A 1 × 1 texture over a 1e12 × 1e12 area would need 1e24 copies. Draw_Tiled stops at exactly
// kMaxTiledCopies.
TEST(DrawTiled, AHugeAreaStopsAtTheMostCopies) {
    CountingDevice counting(64, 64);
    CGraphics graphics;
    Display_CreateDevice(&counting, 64, 64, false);
    RTiled t;
    t.texture = Textures().CreateFromImage(TBitmap32(1, 1));
    t.width = t.height = 1e12;
    Draw_Tiled(t);
    EXPECT_EQ(counting.draws, kMaxTiledCopies);
    Display_ReleaseDevice();
}

} // namespace
} // namespace quarrow::test
