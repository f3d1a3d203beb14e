// Golden images of the 3D mode on the headless device, expected pixels worked out by hand:
// orthographic views map world x and y (or x and z) straight to pixel centres, so coverage
// is exact; lit and fogged colours come from float arithmetic and allow the rounding of an
// 8-bit target (stated per test).
#include "Draw_Fixture.h"

#include "graphics/Graphics_3D.h"

#include <algorithm>
#include <cmath>

namespace quarrow::test {
namespace {

constexpr uint32_t kBlue = 0xFF0000FFu;

uint32_t Word(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Channel c (0 blue, 1 green, 2 red) of a word.
int Channel(uint32_t w, int c) {
    return int((w >> (8 * c)) & 0xFF);
}

class D3DTest : public DrawTest {
  protected:
    // A w x h display in 3D mode, looking down the z axis at the room rectangle without
    // perspective: pixel centre (x, y) shows world (x, y).
    void Use3D(int32_t w, int32_t h) {
        Use(w, h);
        ASSERT_TRUE(D3D_SetMode(true));
        D3D_SetProjectionOrtho(0, 0, w, h, 0);
        D3D_TransformSet(RMatrix::Identity());
        d->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f);
    }
    // A game colour from red, green and blue.
    static int32_t Colour(int r, int g, int b) { return r | g << 8 | b << 16; }
};

TEST_F(D3DTest, BlockLitByOneDirectionalLight) {
    Use3D(16, 16);
    Draw_SetColor(0xFFFFFF);
    // Travelling towards +z and +y: the face at z1 (normal (0, 0, -1)) gets N.L = 0.8 of the
    // light, the far face none; the sides are edge-on.
    D3D_LightDirection(0, 0, 0.6, 0.8, Colour(255, 128, 64));
    D3D_LightEnable(0, true);
    Display_SetLighting(true);
    D3D_DrawBlock(RShape{2, 2, 0, 14, 14, 10, -1, 1, 1});
    const RImage got = Screen();
    // 0.8 x (255, 128, 64): 204, 102.4, 51.2 (within 1 for the float arithmetic).
    const uint32_t lit = Word(204, 102, 51);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 14 && y >= 2 && y < 14;
            if (inside) {
                EXPECT_TRUE(Near(got.At(x, y), lit, 1))
                    << x << "," << y << " " << Hex(got.At(x, y));
            } else {
                EXPECT_EQ(got.At(x, y), kBlack) << x << "," << y;
            }
        }
}

TEST_F(DrawTest, PointLightIsComputedAtTheVerticesAndInterpolated) {
    Use(16, 16);
    ASSERT_TRUE(D3D_SetMode(true));
    D3D_SetProjectionOrtho(0, 0, 16, 16, 0);
    D3D_TransformSet(RMatrix::Identity());
    Draw_SetColor(0xFFFFFF);
    // Behind the floor's corner (0, 0), reaching only that corner: range 12, the other
    // corners lie 18.9 and 24.7 away.
    D3D_LightPoint(1, 0, 0, 10, 12, 0xFFFFFF);
    D3D_LightEnable(1, true);
    Display_SetLighting(true);
    D3D_DrawFloor(RShape{0, 0, 0, 16, 16, 0, -1, 1, 1});
    const RImage got = Screen();
    // The lit corner: N.L = 1 over 1 + (4 / 12) 10.
    const double corner = 255.0 / (1.0 + 4.0 / 12.0 * 10.0);
    // Within the fan's triangle (0,0) (0,16) (16,16) the colour falls off linearly from that
    // corner: its weight at (x, y), x <= y, is 1 - y / 16. Per-pixel lighting would leave
    // everything beyond 12 from the light black. Interpolation of an 8-bit colour: within 2.
    for (auto [x, y] : {std::pair{1, 3}, {2, 9}, {6, 10}, {3, 14}, {8, 12}}) {
        const double want = corner * (1.0 - (y / 16.0));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(got.At(x, y), c), want, 2.0) << x << "," << y;
    }
}

TEST_F(D3DTest, FoggedFloorIsFoggedPerPixelByEyeDepth) {
    Use3D(16, 16);
    // The default 3D view of the rectangle: the eye 16 before the plane z = 0, which shows the
    // rectangle exactly. The floor sinks from z = 0 at x = 0 to z = 32 at x = 16.
    D3D_SetProjectionPerspective(0, 0, 16, 16, 0);
    d->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f);
    Draw_SetColor(0x0000FF); // red
    const double start = 20, end = 36;
    Display_SetFog(true, 0xFF0000, start, end); // blue fog
    D3D_DrawFloor(RShape{0, 0, 0, 16, 16, 32, -1, 1, 1});
    const RImage got = Screen();
    // Pixel column px shows the floor point with x = 16 px / (32 - 2 px): the ray
    // x - 8 = (px - 8) (z + 16) / 16 meets z = 2 x; columns from 11 on lie beyond the floor.
    // Its eye depth is z + 16. The fog factor (end - depth) / (end - start), clamped, weighs
    // the floor's colour; per-vertex fog would instead spread the corners' factors 1 and 0
    // over the floor. Colours within 2 for the float arithmetic.
    for (int px = 1; px <= 10; ++px) {
        const double x = 16.0 * px / (32.0 - 2.0 * px);
        const double depth = 2 * x + 16;
        const double f = std::clamp((end - depth) / (end - start), 0.0, 1.0);
        const uint32_t pixel = got.At(px, 8);
        EXPECT_NEAR(Channel(pixel, 2), 255 * f, 2.0) << px;
        EXPECT_NEAR(Channel(pixel, 0), 255 * (1 - f), 2.0) << px;
        EXPECT_EQ(Channel(pixel, 1), 0) << px;
    }
}

TEST_F(D3DTest, CullingDropsFacesThatWindCounterClockwiseOnScreen) {
    // Seen from -z with rows downwards, the block's near face (z1) winds counter-clockwise on
    // screen and its far face (z2) clockwise. Lit from -z, the near face is white and the far
    // face black; the background is blue.
    struct Case {
        bool culling;
        uint32_t centre;
    };
    for (Case k : {Case{false, 0xFFFFFFFFu}, Case{true, kBlack}}) {
        Use3D(8, 8);
        d->Clear(kClearTarget, kBlue, 1.0f);
        Draw_SetColor(0xFFFFFF);
        D3D_LightDirection(0, 0, 0, 1, 0xFFFFFF);
        D3D_LightEnable(0, true);
        Display_SetLighting(true);
        Display_SetCulling(k.culling);
        D3D_DrawBlock(RShape{2, 2, 0, 6, 6, 4, -1, 1, 1});
        const RImage got = Screen();
        EXPECT_EQ(got.At(4, 4), k.centre) << k.culling;
        EXPECT_EQ(got.At(0, 0), kBlue) << k.culling;
    }
}

TEST_F(D3DTest, CrossingWallsShowTheNearerOneWhateverTheOrder) {
    // Looking along +y from y = -16000, up being -z: pixel (px, py) shows x = px, z = 16 - py.
    // Wall A runs from (0, 0) to (16, 16), wall B from (0, 16) to (16, 0): A is nearer left
    // of x = 8, B right of it. The 16-bit depth buffer parts them where their y differ by
    // at least 4, so the columns next to the crossing are not checked.
    for (bool aFirst : {true, false}) {
        Use3D(16, 16);
        D3D_SetView(RCamera{{8, -16000, 8}, {8, 0, 8}, {0, 0, -1}});
        const RShape a{0, 0, 0, 16, 16, 16, -1, 1, 1}, b{0, 16, 0, 16, 0, 16, -1, 1, 1};
        for (int i = 0; i < 2; ++i) {
            const bool drawA = (i == 0) == aFirst;
            Draw_SetColor(drawA ? 0x0000FF : 0x00FF00);
            if (drawA)
                D3D_DrawWall(a);
            else
                D3D_DrawWall(b);
        }
        const RImage got = Screen();
        for (int py = 1; py < 15; ++py)
            for (int px = 0; px < 16; ++px) {
                if (px >= 6 && px <= 10) continue;
                EXPECT_EQ(got.At(px, py), px < 8 ? 0xFFFF0000u : 0xFF00FF00u)
                    << px << "," << py << " a first " << aFirst;
            }
    }
}

TEST_F(D3DTest, TexturedFloorRepeatsItsTexture) {
    Use3D(16, 16);
    const int32_t tex = NumberedImage(4, 4);
    ASSERT_GE(tex, 0);
    Draw_SetColor(0xFFFFFF);
    // Two repeats each way over 16 pixels: a texel covers 2 x 2 pixels. The floor is moved by
    // half a pixel so that no pixel centre falls on a texel edge.
    D3D_DrawFloor(RShape{-0.5, -0.5, 0, 15.5, 15.5, 0, tex, 2, 2});
    RImage want = Filled(16, 16, kBlack);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) want.At(x, y) = Numbered((x / 2) % 4, (y / 2) % 4);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
    // The shape put the game's clamping back.
    EXPECT_FALSE(Display().states.repeat);
    EXPECT_EQ(d->GetTextureState(ETextureState::AddressU), uint32_t(ETextureAddress::Clamp));
}

} // namespace
} // namespace quarrow::test
