// What the 3D mode sends to the device, on the recording device: the mode switch and its
// reset, the drawing depth, the world transform and its stack, the vertices of the shapes
// and of replayed models.
#include "graphics/Graphics_3D.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_D3DX8.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "platform/Device_Recording.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarrow::test {
namespace {

using namespace platform;

// Every test draws on a 64 x 64 RecordingDevice that logs each call the graphics code makes, so
// checks read the log and the device's state instead of pixels.
class Recorded3D : public ::testing::Test {
  protected:
    void SetUp() override {
        // Creating the display logs calls of its own; clearing the log afterwards lets counts such
        // as Resets start from zero in every test.
        Display_CreateDevice(&dev, 64, 64, false);
        dev.ClearLog();
    }
    // Counts the Reset entries in the log since the last ClearLog.
    size_t Resets() const {
        return size_t(std::count_if(dev.Calls().begin(), dev.Calls().end(),
                                    [](const auto& c) { return c.call == EDeviceCall::Reset; }));
    }
    // Where the world transform puts a point.
    std::array<float, 3> World(float x, float y, float z) const {
        // Applies the world transform to the row vector (x, y, z, 1): rows 0 to 2 weighted by the
        // coordinates plus row 3 as the translation, with no division by w.
        const RMatrix m = dev.GetTransform(ETransform::World);
        std::array<float, 3> r{};
        for (int k = 0; k < 3; ++k)
            r[size_t(k)] = x * m.m[0][k] + y * m.m[1][k] + z * m.m[2][k] + m.m[3][k];
        return r;
    }

    RecordingDevice dev{64, 64};
    CGraphics graphics;
};

// Asking for 3D while it is already on does no second reset, so two calls give one Reset. The
// logged line carries the size 64 x 64 and a final 1, the depth buffer. Leaving 3D resets once
// more, making 2, and turns ZEnable off again.
TEST_F(Recorded3D, StartingTwiceResetsOnceWithADepthBuffer) {
    EXPECT_TRUE(D3D_SetMode(true));
    EXPECT_TRUE(D3D_SetMode(true));
    EXPECT_EQ(Resets(), 1u);
    for (const std::string& line : dev.Lines())
        if (line.starts_with("Reset")) {
            EXPECT_EQ(line, "Reset 64 64 1");
        }
    // Entering 3D also switches on perspective and states.hidden.
    EXPECT_TRUE(Display().mode3d && Display().perspective && Display().states.hidden);
    EXPECT_EQ(dev.State().Render(ERenderState::ZEnable), 1u);
    EXPECT_TRUE(D3D_SetMode(false));
    EXPECT_EQ(Resets(), 2u);
    EXPECT_FALSE(Display().mode3d || Display().perspective);
    EXPECT_EQ(dev.State().Render(ERenderState::ZEnable), 0u);
}

// With the device released, the reset cannot happen; the failure reaches the user only through the
// showMessage hook, and mode3d stays false.
TEST_F(Recorded3D, AFailedResetLeaves2DInForce) {
    std::string shown;
    State3D().showMessage = [&](const std::string& m) { shown = m; };
    Display_ReleaseDevice();
    EXPECT_FALSE(D3D_SetMode(true));
    EXPECT_EQ(shown, "Failed to use 3D mode.");
    EXPECT_FALSE(Display().mode3d);
}

// In 2D the depth is 0 whatever is asked (500 gives 0); in 3D it is clamped to ±16000 (20000 gives
// 16000), and values inside that range, such as 123.5, are kept exactly.
TEST_F(Recorded3D, DepthIsClampedIn3DAndZeroIn2D) {
    struct Case {
        bool mode3d;
        double depth, z;
    };
    for (Case k : {Case{false, 500, 0}, Case{true, 20000, 16000}, Case{true, -20000, -16000},
                   Case{true, 123.5, 123.5}}) {
        ASSERT_TRUE(D3D_SetMode(k.mode3d));
        D3D_SetDepth(k.depth);
        EXPECT_EQ(DrawState().depth, k.z) << k.depth;
    }
}

// TransformAdd puts the new matrix before the existing one, so the translation acts first and the
// rotation second: (0, 0, 0) moves to (10, 0, 0), and D3D_RotationZ(90) then turns it to (0, -10,
// 0). That is the opposite turn to MatrixRotationZ(pi / 2), which carries x towards y.
TEST_F(Recorded3D, AddedTransformsActOnVerticesFirst) {
    D3D_TransformSet(D3D_RotationZ(90));
    D3D_TransformAdd(MatrixTranslation(10, 0, 0));
    // Moved to (10, 0, 0) first, then turned by 90 degrees the script's way: (0, -10, 0).
    const auto p = World(0, 0, 0);
    EXPECT_NEAR(p[0], 0, 1e-5);
    EXPECT_NEAR(p[1], -10, 1e-5);
    EXPECT_NEAR(p[2], 0, 1e-5);
    // Setting replaces what was there.
    D3D_TransformSet(MatrixScaling(2, 3, 4));
    EXPECT_EQ(World(1, 1, 1), (std::array<float, 3>{2, 3, 4}));
}

// Pushes 0 to kTransformStackSize - 1 all succeed and the next one fails; the last push holds
// 1000, which makes 1001 places. StackTop copies the top into the transform without removing it,
// StackDiscard removes the top without changing the transform, and StackPop loads the top and
// removes it, so after the discard it gives 999. On an empty stack Pop, Top and Discard return
// false.
TEST_F(Recorded3D, TheStackHoldsAThousandAndOneTransforms) {
    EXPECT_TRUE(D3D_StackEmpty());
    EXPECT_FALSE(D3D_StackPop());
    EXPECT_FALSE(D3D_StackTop());
    EXPECT_FALSE(D3D_StackDiscard());
    for (int i = 0; i < kTransformStackSize; ++i) {
        D3D_TransformSet(MatrixTranslation(i, 0, 0));
        ASSERT_TRUE(D3D_StackPush()) << i;
    }
    EXPECT_FALSE(D3D_StackPush());
    D3D_TransformSet(RMatrix::Identity());
    EXPECT_TRUE(D3D_StackTop()); // kept
    EXPECT_EQ(World(0, 0, 0)[0], 1000);
    EXPECT_TRUE(D3D_StackDiscard()); // 1000 gone, the transform stays
    EXPECT_EQ(World(0, 0, 0)[0], 1000);
    EXPECT_TRUE(D3D_StackPop());
    EXPECT_EQ(World(0, 0, 0)[0], 999);
    D3D_StackClear();
    EXPECT_TRUE(D3D_StackEmpty());
}

// The block spans (1, 2, 3) to (4, 5, 6) with no texture (-1) and repeats 2 and 3. It is drawn as
// six fans of two triangles each. Colour 0x00FF00 gains full alpha, and texture addressing is set
// to Wrap for the draws so repeats above 1 tile.
TEST_F(Recorded3D, BlockFacesCarryTheirNormalsAndRepeats) {
    Draw_SetColor(0x00FF00);
    D3D_DrawBlock(RShape{1, 2, 3, 4, 5, 6, -1, 2, 3});
    const auto draws = dev.Draws();
    ASSERT_EQ(draws.size(), 6u);
    // Face order is z1, z2, y2, x2, y1, x1; each face's normal points out of the block along its
    // axis.
    const float normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, 1, 0},
                                 {1, 0, 0},  {0, -1, 0}, {-1, 0, 0}};
    for (size_t f = 0; f < 6; ++f) {
        EXPECT_EQ(draws[f]->primitive, EPrimitive::TriangleFan);
        EXPECT_EQ(draws[f]->format, EVertexFormat::Normal);
        EXPECT_EQ(draws[f]->count, 2u);
        EXPECT_EQ(draws[f]->state.Texture(ETextureState::AddressU),
                  uint32_t(ETextureAddress::Wrap));
        for (const RVertexAny& v : draws[f]->vertices) {
            EXPECT_EQ(v.nx, normals[f][0]);
            EXPECT_EQ(v.ny, normals[f][1]);
            EXPECT_EQ(v.nz, normals[f][2]);
            EXPECT_EQ(v.color, 0xFF00FF00u);
        }
    }
    // The face at x = x2 from its table: (y2, z1) (0, 0); (y2, z2) (0, v); (y1, z2) (h, v);
    // (y1, z1) (h, 0).
    const auto& side = draws[3]->vertices;
    // On the x2 face, u runs from 0 at y2 to the horizontal repeat 2 at y1, and v from 0 at z1 to
    // the vertical repeat 3 at z2.
    const RVertexAny want[4] = {{4, 5, 3, 1, 1, 0, 0, 0xFF00FF00u, 0, 0},
                                {4, 5, 6, 1, 1, 0, 0, 0xFF00FF00u, 0, 3},
                                {4, 2, 6, 1, 1, 0, 0, 0xFF00FF00u, 2, 3},
                                {4, 2, 3, 1, 1, 0, 0, 0xFF00FF00u, 2, 0}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(side[size_t(i)], want[i]) << i;
    // The game's clamping came back.
    EXPECT_EQ(dev.State().Texture(ETextureState::AddressU), uint32_t(ETextureAddress::Clamp));
}

// Vertex counts show the step clamping. A cylinder of 2 steps becomes 3, giving a strip of (3 + 1)
// x 2 = 8. One of 500 becomes 128, giving end fans of 1 centre + 129 ring points = 130 and a side
// strip of 129 x 2 = 258. A cone of 4 steps gives a side strip of 5 x 2 = 10 and one closing fan
// of 6.
TEST_F(Recorded3D, RoundShapesClampTheirSteps) {
    struct Case {
        const char* shape;
        int32_t steps;
        bool closed;
        std::vector<std::pair<EPrimitive, uint32_t>> draws; // kind and vertex count
    };
    using P = EPrimitive;
    const Case cases[] = {
        {"cylinder", 2, false, {{P::TriangleStrip, 8}}},
        {"cylinder",
         500,
         true,
         {{P::TriangleFan, 130}, {P::TriangleStrip, 258}, {P::TriangleFan, 130}}},
        {"cone", 4, true, {{P::TriangleStrip, 10}, {P::TriangleFan, 6}}},
        {"ellipsoid", 3, false, {{P::TriangleStrip, 8}, {P::TriangleStrip, 8}}},
    };
    // Box 0..10 by 0..20 by 0..30, untextured, repeats 1; its centre on the x and y axes is (5,
    // 10).
    const RShape s{0, 0, 0, 10, 20, 30, -1, 1, 1};
    for (const Case& k : cases) {
        dev.ClearLog();
        const std::string shape = k.shape;
        if (shape == "cylinder") D3D_DrawCylinder(s, k.closed, k.steps);
        if (shape == "cone") D3D_DrawCone(s, k.closed, k.steps);
        if (shape == "ellipsoid") D3D_DrawEllipsoid(s, k.steps);
        const auto draws = dev.Draws();
        ASSERT_EQ(draws.size(), k.draws.size()) << k.shape << " " << k.steps;
        for (size_t i = 0; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i]->primitive, k.draws[i].first) << k.shape << " " << i;
            EXPECT_EQ(draws[i]->vertices.size(), k.draws[i].second) << k.shape << " " << i;
        }
    }
    // An ellipsoid of 24 steps has 12 bands; its poles lie on the axis.
    dev.ClearLog();
    D3D_DrawEllipsoid(s, 24);
    const auto bands = dev.Draws();
    ASSERT_EQ(bands.size(), 12u);
    // The first band starts at the top pole, at z2 = 30 on the vertical axis through x = 5.
    EXPECT_FLOAT_EQ(bands[0]->vertices[0].z, 30);
    EXPECT_FLOAT_EQ(bands[0]->vertices[0].x, 5);
    EXPECT_FLOAT_EQ(bands[11]->vertices[1].z, 0);
    // The cylinder's side: ring point i at z2, then at z1, normal (cos, sin, 0).
    dev.ClearLog();
    // With 4 steps, ring point 0 sits at angle 0, that is x = 5 + 5 = 10 and y = 10, first at z2
    // with v = 1 and then at z1 with v = 0. side[4] is ring point 2 at 180 degrees: x = 0, normal
    // x -1, and u = 2 / 4 = 0.5.
    D3D_DrawCylinder(s, false, 4);
    const auto& side = dev.Draws().at(0)->vertices;
    EXPECT_EQ(side[0], (RVertexAny{10, 10, 30, 1, 1, 0, 0, 0xFF000000u, 0, 1}));
    EXPECT_EQ(side[1], (RVertexAny{10, 10, 0, 1, 1, 0, 0, 0xFF000000u, 0, 0}));
    EXPECT_NEAR(side[4].x, 0, 1e-5);
    EXPECT_FLOAT_EQ(side[4].nx, -1);
    EXPECT_FLOAT_EQ(side[4].u, 0.5f);
}

TEST_F(Recorded3D, WallsAndFloors) {
    // A wall whose two ends meet, (3, 4) to (3, 4), has no length and draws nothing.
    D3D_DrawWall(RShape{3, 4, 0, 3, 4, 10, -1, 1, 1});
    EXPECT_TRUE(dev.Draws().empty());
    // From (0, 0) to (3, 4) the length d is 5, so the normal (dy, -dx) / d is (4, -3) / 5 = (0.8,
    // -0.6). The third vertex, (3, 4, 10), takes u = 2 from the horizontal repeat.
    D3D_DrawWall(RShape{0, 0, 0, 3, 4, 10, -1, 2, 1});
    D3D_DrawFloor(RShape{0, 0, 1, 8, 6, 2, -1, 1, 1});
    const auto draws = dev.Draws();
    ASSERT_EQ(draws.size(), 2u);
    const auto& wall = draws[0]->vertices;
    // Normal (dy, -dx) / d.
    EXPECT_FLOAT_EQ(wall[0].nx, 0.8f);
    EXPECT_FLOAT_EQ(wall[0].ny, -0.6f);
    EXPECT_EQ(wall[2], (RVertexAny{3, 4, 10, 1, 0.8f, -0.6f, 0, 0xFF000000u, 2, 1}));
    // The floor slopes from z1 along x1 to z2 along x2.
    const auto& floor = draws[1]->vertices;
    // Here z1 is 1 and z2 is 2; the vertex at x2 carries a normal z of 1.
    EXPECT_EQ(floor[1].z, 1);
    EXPECT_EQ(floor[2].z, 2);
    EXPECT_EQ(floor[2].nz, 1);
}

// Vertices past kMax3DVertices are dropped, and PrimitiveEnd returns how many were kept. A list
// begun with kind 7 draws nothing and returns 0.
TEST_F(Recorded3D, PrimitiveListKeepsAtMost32001Vertices) {
    D3D_PrimitiveBegin(1, -1);
    for (int i = 0; i < kMax3DVertices + 5; ++i) D3D_Vertex(i, 0, 0, 0, 0, 0, 0, 0, 0xFF000000u);
    EXPECT_EQ(D3D_PrimitiveEnd(), uint32_t(kMax3DVertices));
    D3D_PrimitiveBegin(7, -1);
    D3D_Vertex(0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(D3D_PrimitiveEnd(), 0u);
    // A shape between begin and end takes the list over.
    D3D_PrimitiveBegin(4, -1);
    D3D_Vertex(0, 0, 0, 0, 0, 0, 0, 0, 0);
    D3D_DrawWall(RShape{0, 0, 0, 1, 0, 1, -1, 1, 1});
    EXPECT_EQ(D3D_PrimitiveEnd(), 2u); // the wall's fan again
}

// The model is replayed at an x offset of 100, so the block's x range 0..10 lands at 100..110.
// With the draw's texture -1, all six block faces have no texture bound. Kind 4 gives a
// TriangleList. Colour 255 with alpha 0.5 becomes 0x80FF0000, and vertices without a colour take
// the draw colour 0xFFFFFF with full alpha.
TEST_F(Recorded3D, ModelsReplayMovedWithTheDrawsTexture) {
    C3D_Model m;
    m.Add({kModelBlock, {0, 0, 0, 10, 10, 10, 1, 1}});
    m.Add({kModelBegin, {4}});
    m.Add({kModelVertexColor, {1, 2, 3, 255, 0.5}});
    m.Add({kModelVertexNormalTexture, {4, 5, 6, 0, 0, 1, 0.5, 0.25}});
    m.Add({kModelVertex, {7, 8, 9}});
    m.Add({kModelEnd, {}});
    Draw_SetColor(0xFFFFFF);
    D3D_ModelDraw(m, 100, 0, 0, -1);
    const auto draws = dev.Draws();
    ASSERT_EQ(draws.size(), 7u);
    float minX = 1e9f, maxX = -1e9f;
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(draws[i]->state.boundTexture, 0u);
        for (const RVertexAny& v : draws[i]->vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
    }
    EXPECT_EQ(minX, 100);
    EXPECT_EQ(maxX, 110);
    const auto& tri = draws[6]->vertices;
    EXPECT_EQ(draws[6]->primitive, EPrimitive::TriangleList);
    EXPECT_EQ(tri[0], (RVertexAny{101, 2, 3, 1, 0, 0, 0, 0x80FF0000u, 0, 0}));
    EXPECT_EQ(tri[1], (RVertexAny{104, 5, 6, 1, 0, 0, 1, 0xFFFFFFFFu, 0.5f, 0.25f}));
    EXPECT_EQ(tri[2], (RVertexAny{107, 8, 9, 1, 0, 0, 0, 0xFFFFFFFFu, 0, 0}));
}

// In perspective a 64 x 32 view is projected as width 1 and height 32 / 64 = 0.5. Without
// perspective, the orthographic projection takes a negative height so that y runs downwards; both
// use the depth range 1 to 32000.
TEST_F(Recorded3D, ViewsAreSeenInPerspectiveWhileTheFlagsSaySo) {
    ASSERT_TRUE(D3D_SetMode(true));
    dev.ClearLog();
    Display_SetProjection(dev, 0, 0, 64, 32, 0);
    EXPECT_EQ(dev.State().Transform(ETransform::Projection), MatrixPerspectiveLH(1, 0.5, 1, 32000));
    Display().perspective = false;
    Display_SetProjection(dev, 0, 0, 64, 32, 0);
    EXPECT_EQ(dev.State().Transform(ETransform::Projection), MatrixOrthoLH(64, -32, 1, 32000));
}

} // namespace
} // namespace quarrow::test
