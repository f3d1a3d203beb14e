// Golden images of the OpenGL device, headless. Expected pixels come from Direct3D's rules
// (pixel centres on integers, top-left fill rule, lines without their last pixel) and from
// the blending arithmetic, never from the device's own output.
#include "Device_Fixture.h"

#include <cmath>

namespace quarrow::test {
namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of a word.
int Channel(uint32_t w, int c) {
    return int((w >> (8 * c)) & 0xFF);
}

class DeviceGL : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (!d) return;
        Set2DView(*d, 0, 0, 16, 12);
        d->SetRenderState(ERenderState::CullMode, uint32_t(ECull::None));
        d->Clear(kClearTarget, kBlack, 1.0f);
    }
    void Opaque(EPrimitive p, std::vector<RVertexColor> v, uint32_t count) {
        d->Draw(p, count, v.data());
    }
};

TEST_F(DeviceGL, ClearCoversTheViewportOnlyAndLeavesNoAlpha) {
    d->Clear(kClearTarget, 0x00112233, 1.0f);
    ASSERT_TRUE(d->SetViewport(RViewport{3, 2, 5, 4, 0.0f, 1.0f}));
    d->Clear(kClearTarget, 0x80A0B0C0, 1.0f);
    RImage want = Filled(16, 12, 0xFF112233);
    FillRect(want, 3, 2, 5, 4, 0xFFA0B0C0);
    RImage got = ReadAll(*d);
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DeviceGL, LinesAndPointsFollowTheDiamondRule) {
    // A line covers the pixels it leaves, so its last pixel stays empty.
    Opaque(EPrimitive::LineList, {{2, 3, 0, kWhite}, {10, 3, 0, kWhite}}, 1);
    Opaque(EPrimitive::LineList, {{12, 1, 0, kWhite}, {12, 9, 0, kWhite}}, 1);
    Opaque(EPrimitive::LineList, {{1, 5, 0, kWhite}, {6, 10, 0, kWhite}}, 1);
    Opaque(EPrimitive::PointList, {{14, 10, 0, kWhite}}, 1);
    RImage want = Filled(16, 12, kBlack);
    FillRect(want, 2, 3, 8, 1, kWhite);
    FillRect(want, 12, 1, 1, 8, kWhite);
    for (int i = 0; i < 5; ++i) want.At(1 + i, 5 + i) = kWhite;
    want.At(14, 10) = kWhite;
    RImage got = ReadAll(*d);
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DeviceGL, RectanglesFollowTheTopLeftRule) {
    // The runner's rectangle: the far corner moved by 0.01 so that its pixels are included.
    Opaque(EPrimitive::LineStrip,
           {{2, 2, 0, kWhite},
            {8.01f, 2, 0, kWhite},
            {8.01f, 6.01f, 0, kWhite},
            {2, 6.01f, 0, kWhite},
            {2, 2, 0, kWhite}},
           4);
    Opaque(EPrimitive::TriangleFan,
           {{10, 2, 0, kRed}, {14.01f, 2, 0, kRed}, {14.01f, 6.01f, 0, kRed}, {10, 6.01f, 0, kRed}},
           2);
    // Edges on pixel centres: the left and top ones are inside, the right and bottom ones not.
    Opaque(EPrimitive::TriangleFan,
           {{2, 8, 0, kGreen}, {6, 8, 0, kGreen}, {6, 11, 0, kGreen}, {2, 11, 0, kGreen}}, 2);
    RImage want = Filled(16, 12, kBlack);
    FillRect(want, 2, 2, 7, 1, kWhite);
    FillRect(want, 2, 6, 7, 1, kWhite);
    FillRect(want, 2, 2, 1, 5, kWhite);
    FillRect(want, 8, 2, 1, 5, kWhite);
    FillRect(want, 10, 2, 5, 5, kRed);
    FillRect(want, 2, 8, 4, 3, kGreen);
    RImage got = ReadAll(*d);
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DeviceGL, FlatShadingTakesTheFirstVertexOfEachTriangle) {
    d->SetRenderState(ERenderState::ShadeMode, uint32_t(EShade::Flat));
    const uint32_t c[5] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0, 0xFFD0E0F0};
    // List: one colour, the first vertex's.
    Opaque(EPrimitive::TriangleList, {{0, 0, 0, c[0]}, {6, 0, 0, c[1]}, {0, 6, 0, c[2]}}, 1);
    EXPECT_EQ(ReadAll(*d).At(1, 1), c[0]);
    // Strip: triangle i takes vertex i.
    d->Clear(kClearTarget, kBlack, 1.0f);
    Opaque(EPrimitive::TriangleStrip,
           {{0, 0, 0, c[0]}, {8, 0, 0, c[1]}, {0, 8, 0, c[2]}, {8, 8, 0, c[3]}}, 2);
    RImage got = ReadAll(*d);
    EXPECT_EQ(got.At(1, 1), c[0]);
    EXPECT_EQ(got.At(6, 6), c[1]);
    // Quad as a fan (drawn through the batch): triangle i takes vertex i + 1.
    d->Clear(kClearTarget, kBlack, 1.0f);
    Opaque(EPrimitive::TriangleFan,
           {{0, 0, 0, c[0]}, {8, 0, 0, c[1]}, {8, 8, 0, c[2]}, {0, 8, 0, c[3]}}, 2);
    got = ReadAll(*d);
    EXPECT_EQ(got.At(6, 1), c[1]);
    EXPECT_EQ(got.At(1, 6), c[2]);
    // A longer fan: the same rule.
    d->Clear(kClearTarget, kBlack, 1.0f);
    Opaque(
        EPrimitive::TriangleFan,
        {{6, 6, 0, c[0]}, {0, 0, 0, c[1]}, {12, 0, 0, c[2]}, {12, 12, 0, c[3]}, {0, 12, 0, c[4]}},
        3);
    got = ReadAll(*d);
    EXPECT_EQ(got.At(6, 1), c[1]);
    EXPECT_EQ(got.At(10, 6), c[2]);
    EXPECT_EQ(got.At(6, 10), c[3]);
    EXPECT_EQ(got.At(1, 6), kBlack);
}

TEST_F(DeviceGL, GouraudShadingInterpolatesAcrossPixelCentres) {
    // Black on the left edge (x = -0.5), white on the right (x = 15.5): pixel x gets
    // (x + 0.5) / 16 of white. Tolerance 1 for the rasteriser's interpolation.
    Opaque(EPrimitive::TriangleFan,
           {{-0.5f, 0, 0, kBlack},
            {15.5f, 0, 0, kWhite},
            {15.5f, 4, 0, kWhite},
            {-0.5f, 4, 0, kBlack}},
           2);
    RImage got = ReadAll(*d);
    for (int x = 0; x < 16; ++x) {
        double want = (x + 0.5) / 16.0 * 255.0;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(Channel(got.At(x, 2), c), want, 1.0) << "x " << x << " channel " << c;
    }
}

TEST_F(DeviceGL, CullingFollowsTheWindingOnScreen) {
    // On screen (y down): the first triangle runs clockwise, the second counter-clockwise.
    std::vector<RVertexColor> cw = {{0, 0, 0, kRed}, {6, 0, 0, kRed}, {0, 6, 0, kRed}};
    std::vector<RVertexColor> ccw = {{8, 0, 0, kGreen}, {8, 6, 0, kGreen}, {14, 0, 0, kGreen}};
    struct Case {
        ECull cull;
        bool cwShown, ccwShown;
    };
    for (Case k : {Case{ECull::None, true, true}, Case{ECull::CounterClockwise, true, false},
                   Case{ECull::Clockwise, false, true}}) {
        d->Clear(kClearTarget, kBlack, 1.0f);
        d->SetRenderState(ERenderState::CullMode, uint32_t(k.cull));
        Opaque(EPrimitive::TriangleList, cw, 1);
        Opaque(EPrimitive::TriangleList, ccw, 1);
        RImage got = ReadAll(*d);
        EXPECT_EQ(got.At(1, 1), k.cwShown ? kRed : kBlack) << int(k.cull);
        EXPECT_EQ(got.At(9, 1), k.ccwShown ? kGreen : kBlack) << int(k.cull);
    }
}

// A 3 x 2 image with distinct opaque texels, stored in a 4 x 2 texture.
const std::vector<uint32_t> kImage = {0xFF112233, 0xFF445566, 0xFF778899, 0xFF000000,
                                      0xFFAABBCC, 0xFFDDEEFF, 0xFF123456, 0xFF000000};

TEST_F(DeviceGL, PointSampledSpriteQuadsCopyTexelsExactly) {
    TextureHandle t = Texture(4, 2, kImage);
    d->SetTexture(t);
    d->SetTextureState(ETextureState::AddressU, uint32_t(ETextureAddress::Clamp));
    d->SetTextureState(ETextureState::AddressV, uint32_t(ETextureAddress::Clamp));
    auto q = SpriteQuad(5, 1, 3, 2, kWhite, 0, 0, 0.75f, 1);
    d->Draw(EPrimitive::TriangleFan, 2, q.data());
    // Twice the size: every texel covers 2 x 2 pixels.
    auto q2 = SpriteQuad(1, 6, 6, 4, kWhite, 0, 0, 0.75f, 1);
    d->Draw(EPrimitive::TriangleFan, 2, q2.data());
    RImage want = Filled(16, 12, kBlack);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            want.At(5 + x, 1 + y) = kImage[size_t(y) * 4 + x];
            FillRect(want, 1 + 2 * x, 6 + 2 * y, 2, 2, kImage[size_t(y) * 4 + x]);
        }
    RImage got = ReadAll(*d);
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DeviceGL, ClampRepeatsTheEdgeTexelAndWrapRepeatsTheTexture) {
    TextureHandle t = Texture(2, 1, {kRed, kBlue});
    d->SetTexture(t);
    // u from 0 to 4 over 8 pixels: pixel x samples texel x, clamped or wrapped.
    auto q = SpriteQuad(0, 0, 8, 1, kWhite, 0, 0, 4, 1);
    d->SetTextureState(ETextureState::AddressU, uint32_t(ETextureAddress::Clamp));
    d->Draw(EPrimitive::TriangleFan, 2, q.data());
    auto w = SpriteQuad(0, 1, 8, 1, kWhite, 0, 0, 4, 1);
    d->SetTextureState(ETextureState::AddressU, uint32_t(ETextureAddress::Wrap));
    d->Draw(EPrimitive::TriangleFan, 2, w.data());
    RImage got = ReadAll(*d);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(got.At(x, 0), x == 0 ? kRed : kBlue) << x;
        EXPECT_EQ(got.At(x, 1), x % 2 == 0 ? kRed : kBlue) << x;
    }
}

TEST_F(DeviceGL, LinearFilteringWeighsTheTwoNearestTexels) {
    TextureHandle t = Texture(2, 1, {kBlack, kWhite});
    d->SetTexture(t);
    d->SetTextureState(ETextureState::AddressU, uint32_t(ETextureAddress::Clamp));
    d->SetTextureState(ETextureState::MagFilter, uint32_t(ETextureFilter::Linear));
    d->SetTextureState(ETextureState::MinFilter, uint32_t(ETextureFilter::Linear));
    auto q = SpriteQuad(0, 0, 8, 1, kWhite);
    d->Draw(EPrimitive::TriangleFan, 2, q.data());
    RImage got = ReadAll(*d);
    // Pixel x samples texel position (x + 0.5) / 4 - 0.5, clamped to the texel centres.
    // Tolerance 2: filter weights are quantised to 1/256.
    for (int x = 0; x < 8; ++x) {
        double s = std::clamp((x + 0.5) / 4.0 - 0.5, 0.0, 1.0);
        EXPECT_NEAR(Channel(got.At(x, 0), 1), s * 255.0, 2.0) << x;
    }
}

TEST_F(DeviceGL, TextureStageModulatesOrSelects) {
    // Texels of full or empty channels make the products exact.
    TextureHandle t = Texture(1, 1, {0xFFFF00FF});
    const uint32_t vertex = 0xFF123456;
    struct Case {
        ETextureOp op;
        bool bound;
        uint32_t want;
    };
    const Case cases[] = {
        {ETextureOp::Modulate, true, 0xFF120056},
        {ETextureOp::SelectArg1, true, 0xFFFF00FF},
        {ETextureOp::SelectArg2, true, vertex},
        // Without a texture, what would read it passes the diffuse colour.
        {ETextureOp::Modulate, false, vertex},
        {ETextureOp::SelectArg1, false, vertex},
        // A disabled stage passes the diffuse colour.
        {ETextureOp::Disable, true, vertex},
    };
    for (const Case& k : cases) {
        d->Clear(kClearTarget, kBlack, 1.0f);
        d->SetTexture(k.bound ? t : 0);
        d->SetTextureState(ETextureState::ColorOp, uint32_t(k.op));
        auto q = SpriteQuad(2, 2, 2, 2, vertex);
        d->Draw(EPrimitive::TriangleFan, 2, q.data());
        EXPECT_EQ(ReadAll(*d).At(3, 3), k.want) << int(k.op) << " bound " << k.bound;
    }
}

// The blend arithmetic of one channel: source and destination in 0 ... 255, the back buffer's
// alpha counting as 1.
double Factor(EBlend f, int c, uint32_t src, uint32_t dst) {
    double as = Channel(src, 3) / 255.0, ad = 1.0;
    double sc = Channel(src, c) / 255.0, dc = Channel(dst, c) / 255.0;
    switch (f) {
    case EBlend::Zero:
        return 0;
    case EBlend::One:
        return 1;
    case EBlend::SrcColor:
        return sc;
    case EBlend::InvSrcColor:
        return 1 - sc;
    case EBlend::SrcAlpha:
        return as;
    case EBlend::InvSrcAlpha:
        return 1 - as;
    case EBlend::DestAlpha:
        return ad;
    case EBlend::InvDestAlpha:
        return 1 - ad;
    case EBlend::DestColor:
        return dc;
    case EBlend::InvDestColor:
        return 1 - dc;
    case EBlend::SrcAlphaSat:
        return c == 3 ? 1 : std::min(as, 1 - ad);
    default:
        return -1;
    }
}

TEST_F(DeviceGL, EveryBlendFactorPairFollowsItsArithmetic) {
    RestoreDefaults(*d, 11, 11);
    Set2DView(*d, 0, 0, 11, 11);
    const uint32_t dst = 0xFF33CC99, src = 0x99CC6633;
    d->Clear(kClearTarget, dst, 1.0f);
    d->SetRenderState(ERenderState::AlphaBlendEnable, 1);
    for (uint32_t s = 1; s <= 11; ++s)
        for (uint32_t t = 1; t <= 11; ++t) {
            d->SetRenderState(ERenderState::SrcBlend, s);
            d->SetRenderState(ERenderState::DestBlend, t);
            RVertexColor p{float(s - 1), float(t - 1), 0, src};
            d->Draw(EPrimitive::PointList, 1, &p);
        }
    RImage got = ReadAll(*d);
    for (uint32_t s = 1; s <= 11; ++s)
        for (uint32_t t = 1; t <= 11; ++t)
            for (int c = 0; c < 3; ++c) {
                double v = Channel(src, c) * Factor(EBlend(s), c, src, dst) +
                           Channel(dst, c) * Factor(EBlend(t), c, src, dst);
                v = std::clamp(v, 0.0, 255.0);
                int g = Channel(got.At(int(s - 1), int(t - 1)), c);
                // Whole results are exact; others may round either way.
                if (std::abs(v - std::round(v)) < 1e-6) {
                    EXPECT_EQ(g, int(std::round(v))) << s << " " << t << " channel " << c;
                } else
                    EXPECT_TRUE(g == int(std::floor(v)) || g == int(std::ceil(v)))
                        << s << " " << t << " channel " << c << ": " << g << " for " << v;
            }
    // The back buffer has no alpha to read.
    for (uint32_t w : got.pixels) EXPECT_EQ(w >> 24, 0xFFu);
}

TEST_F(DeviceGL, RenderTargetsKeepAlphaAndRowsFromTheTop) {
    TextureHandle rt = Texture(16, 8, {}, true);
    ASSERT_TRUE(d->SetRenderTarget(rt));
    EXPECT_EQ(d->GetViewport(), (RViewport{0, 0, 16, 8, 0.0f, 1.0f}));
    Set2DView(*d, 0, 0, 16, 8);
    d->Clear(kClearTarget, 0x80FF0000, 1.0f);
    RVertexColor p{1, 0, 0, 0x4000FF00};
    d->Draw(EPrimitive::PointList, 1, &p);
    // Normal blending on a target with alpha: alpha = 0x40 * 0x40/255 + 0x80 * (1 - 0x40/255).
    d->SetRenderState(ERenderState::AlphaBlendEnable, 1);
    d->SetRenderState(ERenderState::SrcBlend, uint32_t(EBlend::SrcAlpha));
    d->SetRenderState(ERenderState::DestBlend, uint32_t(EBlend::InvSrcAlpha));
    RVertexColor p2{2, 0, 0, 0x4000FF00};
    d->Draw(EPrimitive::PointList, 1, &p2);
    std::vector<uint32_t> px;
    ASSERT_TRUE(d->ReadTexture(rt, 0, 0, 16, 8, px));
    EXPECT_EQ(px[0], 0x80FF0000u);
    EXPECT_EQ(px[1], 0x4000FF00u);
    double a = 0x40 * 0x40 / 255.0 + 0x80 * (1 - 0x40 / 255.0);
    EXPECT_NEAR(double(px[2] >> 24), a, 1.0);
    EXPECT_EQ(px[16 + 1], 0x80FF0000u);

    // Back to the back buffer: the target's top row is drawn at the top, its alpha dropped.
    ASSERT_TRUE(d->SetRenderTarget(0));
    EXPECT_EQ(d->GetViewport(), (RViewport{0, 0, 16, 12, 0.0f, 1.0f}));
    Set2DView(*d, 0, 0, 16, 12);
    d->SetRenderState(ERenderState::AlphaBlendEnable, 0);
    d->SetTexture(rt);
    d->SetTextureState(ETextureState::ColorOp, uint32_t(ETextureOp::SelectArg1));
    auto q = SpriteQuad(0, 2, 16, 8, kWhite);
    d->Draw(EPrimitive::TriangleFan, 2, q.data());
    RImage got = ReadAll(*d);
    EXPECT_EQ(got.At(0, 2), kRed);
    EXPECT_EQ(got.At(1, 2), kGreen);
    EXPECT_EQ(got.At(1, 3), kRed);
    EXPECT_EQ(got.At(1, 1), kBlack);
}

TEST_F(DeviceGL, ScreenVerticesArePixelsOfTheTargetClippedToTheViewport) {
    ASSERT_TRUE(d->SetViewport(RViewport{4, 4, 8, 6, 0.0f, 1.0f}));
    // Corners half a pixel out cover pixels 5 ... 7 and 5 ... 6.
    RVertexScreen q[4] = {{4.5f, 4.5f, 0, 1, kRed, 0, 0},
                          {7.5f, 4.5f, 0, 1, kRed, 0, 0},
                          {7.5f, 6.5f, 0, 1, kRed, 0, 0},
                          {4.5f, 6.5f, 0, 1, kRed, 0, 0}};
    d->Draw(EPrimitive::TriangleFan, 2, q);
    // A quad over the whole target only reaches the viewport.
    RVertexScreen all[4] = {{-0.5f, 8.5f, 0, 1, kBlue, 0, 0},
                            {15.5f, 8.5f, 0, 1, kBlue, 0, 0},
                            {15.5f, 11.5f, 0, 1, kBlue, 0, 0},
                            {-0.5f, 11.5f, 0, 1, kBlue, 0, 0}};
    d->Draw(EPrimitive::TriangleFan, 2, all);
    RImage want = Filled(16, 12, kBlack);
    FillRect(want, 5, 5, 3, 2, kRed);
    FillRect(want, 4, 9, 8, 1, kBlue);
    RImage got = ReadAll(*d);
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DeviceGL, ViewportMapsTheProjectionIntoItsRectangle) {
    // The room rectangle (0, 0, 8, 6) shown in the port (8, 6, 8, 6).
    ASSERT_TRUE(d->SetViewport(RViewport{8, 6, 8, 6, 0.0f, 1.0f}));
    Set2DView(*d, 0, 0, 8, 6);
    Opaque(EPrimitive::PointList, {{0, 0, 0, kRed}, {7, 5, 0, kGreen}}, 2);
    RImage want = Filled(16, 12, kBlack);
    want.At(8, 6) = kRed;
    want.At(15, 11) = kGreen;
    RImage got = ReadAll(*d);
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DeviceGL, DepthBufferKeepsTheNearerSurface) {
    RestoreDefaults(*d, 16, 12, true);
    Set2DView(*d, 0, 0, 16, 12);
    d->SetRenderState(ERenderState::CullMode, uint32_t(ECull::None));
    d->SetRenderState(ERenderState::ZEnable, 1);
    d->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f);
    auto quad = [&](float z, uint32_t col) {
        Opaque(EPrimitive::TriangleFan,
               {{0, 0, z, col}, {8, 0, z, col}, {8, 8, z, col}, {0, 8, z, col}}, 2);
    };
    quad(-100, kBlue); // nearer
    quad(100, kRed);
    EXPECT_EQ(ReadAll(*d).At(2, 2), kBlue);
    d->Clear(kClearZBuffer, 0, 1.0f);
    quad(100, kRed);
    EXPECT_EQ(ReadAll(*d).At(2, 2), kRed);
    // Without the depth test the last one drawn wins.
    d->SetRenderState(ERenderState::ZEnable, 0);
    quad(200, kGreen);
    EXPECT_EQ(ReadAll(*d).At(2, 2), kGreen);
}

TEST_F(DeviceGL, AlphaTestDropsTransparentTexels) {
    TextureHandle t = Texture(2, 1, {0x00FF0000, 0xFF0000FF});
    d->SetTexture(t);
    d->SetRenderState(ERenderState::AlphaTestEnable, 1);
    d->SetRenderState(ERenderState::AlphaRef, 0);
    d->SetRenderState(ERenderState::AlphaFunc, uint32_t(ECompare::Greater));
    auto q = SpriteQuad(3, 3, 2, 1, kWhite);
    d->Draw(EPrimitive::TriangleFan, 2, q.data());
    RImage got = ReadAll(*d);
    EXPECT_EQ(got.At(3, 3), kBlack);
    EXPECT_EQ(got.At(4, 3), kBlue);
}

TEST_F(DeviceGL, DirectionalLightShadesByTheNormalAndTheVertexColour) {
    RLight light;
    light.type = ELight::Directional;
    light.diffuse = {1.0f, 0.6f, 0.2f, 0.0f};
    light.direction = {0.0f, 0.0f, 1.0f}; // away from the viewer
    d->SetLight(0, light);
    d->LightEnable(0, true);
    d->SetRenderState(ERenderState::Lighting, 1);
    auto quad = [&](float x, float nz, uint32_t col) {
        RVertexNormal v[4] = {{x, 0, 0, 0, 0, nz, col, 0, 0},
                              {x + 4, 0, 0, 0, 0, nz, col, 0, 0},
                              {x + 4, 4, 0, 0, 0, nz, col, 0, 0},
                              {x, 4, 0, 0, 0, nz, col, 0, 0}};
        d->Draw(EPrimitive::TriangleFan, 2, v);
    };
    quad(0, -1, 0xFFFFFFFF); // facing the light: colour times the light's
    quad(5, -1, 0xFF808080);
    quad(10, 1, 0xFFFFFFFF); // facing away: unlit
    // Without a normal a vertex gets no light at all (the material has no ambient part).
    Opaque(EPrimitive::PointList, {{1, 8, 0, kWhite}}, 1);
    RImage got = ReadAll(*d);
    const double lit[3] = {0.2 * 255, 0.6 * 255, 1.0 * 255}; // blue, green, red
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(Channel(got.At(2, 2), c), lit[c], 1.0) << c;
        EXPECT_NEAR(Channel(got.At(7, 2), c), lit[c] * 128 / 255, 1.0) << c;
    }
    EXPECT_EQ(got.At(12, 2), kBlack);
    EXPECT_EQ(got.At(1, 8), kBlack);
}

TEST_F(DeviceGL, BatchedQuadsKeepTheOrderOfEveryDraw) {
    TextureHandle red = Texture(1, 1, {kRed});
    TextureHandle blue = Texture(1, 1, {kBlue});
    auto draw = [&](TextureHandle t, float x, float y, float w, float h) {
        d->SetTexture(t);
        auto q = SpriteQuad(x, y, w, h, kWhite);
        d->Draw(EPrimitive::TriangleFan, 2, q.data());
    };
    draw(red, 0, 0, 6, 6);
    draw(red, 8, 0, 6, 6);  // same texture: joins the batch
    draw(blue, 4, 4, 6, 6); // over both
    d->SetTexture(0);
    Opaque(EPrimitive::LineList, {{0, 5, 0, kGreen}, {16, 5, 0, kGreen}}, 1);
    draw(red, 5, 5, 1, 1); // over the line
    // A state change between two quads of one texture.
    d->SetTextureState(ETextureState::ColorOp, uint32_t(ETextureOp::SelectArg2));
    draw(red, 0, 10, 2, 2);
    RImage got = ReadAll(*d);
    EXPECT_EQ(got.At(1, 1), kRed);
    EXPECT_EQ(got.At(9, 1), kRed);
    EXPECT_EQ(got.At(5, 4), kBlue);
    EXPECT_EQ(got.At(8, 4), kBlue);
    EXPECT_EQ(got.At(4, 5), kGreen);
    EXPECT_EQ(got.At(5, 5), kRed);
    EXPECT_EQ(got.At(1, 11), kWhite);
}

TEST_F(DeviceGL, CountsBeyondTheLimitAndUnknownKindsDrawNothing) {
    // Only three vertices exist: a count that asks for more must not read them.
    RVertexColor v[3] = {{0, 0, 0, kWhite}, {8, 0, 0, kWhite}, {0, 8, 0, kWhite}};
    d->Draw(EPrimitive::TriangleList, kMaxPrimitives + 1, v);
    d->Draw(EPrimitive::TriangleList, 0x60000000, v);
    d->Draw(EPrimitive(9), 1, v);
    d->Draw(EPrimitive::TriangleList, 0, v);
    EXPECT_EQ(ReadAll(*d), Filled(16, 12, kBlack));
}

TEST_F(DeviceGL, ResetMakesABlackBackBufferOfTheNewSize) {
    d->Clear(kClearTarget, kRed, 1.0f);
    ASSERT_TRUE(d->Reset(8, 4, false));
    EXPECT_EQ(d->BackBufferWidth(), 8);
    EXPECT_EQ(d->BackBufferHeight(), 4);
    EXPECT_EQ(d->GetViewport(), (RViewport{0, 0, 8, 4, 0.0f, 1.0f}));
    EXPECT_EQ(ReadAll(*d), Filled(8, 4, kBlack));
    EXPECT_FALSE(d->Reset(0, 4, false));
    EXPECT_EQ(d->BackBufferWidth(), 8);
}

} // namespace
} // namespace quarrow::test
