// The device in a real window (run under Xvfb by CTest) draws what the headless device
// draws, and presenting copies the back buffer into the window unchanged.
#include "Device_Fixture.h"

namespace quarrow::test {
namespace {

// A little of everything: a cleared port, a textured quad, a blended triangle and lines.
void DrawScene(Device& d, TextureHandle tex) {
    Set2DView(d, 0, 0, 32, 24);
    d.SetRenderState(ERenderState::CullMode, uint32_t(ECull::None));
    d.Clear(kClearTarget, 0xFF203040, 1.0f);
    d.SetViewport(RViewport{2, 2, 28, 20, 0.0f, 1.0f});
    d.Clear(kClearTarget, 0xFF000000, 1.0f);
    d.SetViewport(RViewport{0, 0, 32, 24, 0.0f, 1.0f});
    d.SetTexture(tex);
    d.SetTextureState(ETextureState::AlphaOp, uint32_t(ETextureOp::Modulate));
    auto q = SpriteQuad(4, 3, 8, 8, 0xFFFFFFFF, 0, 0, 1, 1);
    d.Draw(EPrimitive::TriangleFan, 2, q.data());
    d.SetTexture(0);
    d.SetRenderState(ERenderState::AlphaBlendEnable, 1);
    d.SetRenderState(ERenderState::SrcBlend, uint32_t(EBlend::SrcAlpha));
    d.SetRenderState(ERenderState::DestBlend, uint32_t(EBlend::InvSrcAlpha));
    RVertexColor tri[3] = {{6, 6, 0, 0x80FF0000}, {28, 8, 0, 0x8000FF00}, {12, 21, 0, 0x800000FF}};
    d.Draw(EPrimitive::TriangleList, 1, tri);
    RVertexColor lines[3] = {
        {1, 22, 0, 0xFFFFFFFF}, {30, 1, 0, 0xFFFFFF00}, {30, 22, 0, 0xFF00FFFF}};
    d.Draw(EPrimitive::LineStrip, 2, lines);
}

std::vector<uint32_t> Checker() {
    std::vector<uint32_t> px(16);
    for (int i = 0; i < 16; ++i) px[size_t(i)] = ((i + i / 4) % 2) ? 0xFFE0C040 : 0xFF3060A0;
    return px;
}

TEST(WindowDevice, PresentShowsWhatTheHeadlessDeviceDraws) {
    std::string error;
    std::unique_ptr<Device> win;
    if (std::getenv("DISPLAY"))
        win = OpenWindowDevice("quarrow device test", 32, 24, 32, 24, error);
    else
        error = "no X display (DISPLAY is not set)";
    if (!win) {
        if (RequireDevice()) FAIL() << "no window device: " << error;
        GTEST_SKIP() << "no window device: " << error;
    }
    Device* headless = nullptr;
    QUARROW_SHARED_DEVICE(headless);
    RestoreDefaults(*headless, 32, 24);
    ASSERT_TRUE(win->Reset(32, 24, false));

    std::vector<uint32_t> checker = Checker();
    TextureHandle th = headless->CreateTexture(4, 4, false);
    TextureHandle tw = win->CreateTexture(4, 4, false);
    ASSERT_TRUE(headless->UploadTexture(th, 0, 0, 4, 4, checker.data(), 4));
    ASSERT_TRUE(win->UploadTexture(tw, 0, 0, 4, 4, checker.data(), 4));
    DrawScene(*headless, th);
    DrawScene(*win, tw);
    RImage fromHeadless = ReadAll(*headless);
    RImage fromWindow = ReadAll(*win);
    EXPECT_EQ(fromWindow, fromHeadless) << Diff(fromWindow, fromHeadless);
    headless->FreeTexture(th);

    // The whole back buffer, unscaled.
    ASSERT_TRUE(win->Present(RRect{0, 0, 32, 24}, RRect{0, 0, 32, 24}));
    RImage shown;
    ASSERT_TRUE(ReadWindow(*win, shown.width, shown.height, shown.pixels));
    ASSERT_EQ(shown.width, 32);
    ASSERT_EQ(shown.height, 24);
    EXPECT_EQ(shown, fromHeadless) << Diff(shown, fromHeadless);

    // A region of it at an offset; the rest of the window is black.
    ASSERT_TRUE(win->Present(RRect{4, 3, 20, 15}, RRect{10, 8, 26, 20}));
    ASSERT_TRUE(ReadWindow(*win, shown.width, shown.height, shown.pixels));
    RImage want = Filled(32, 24, 0xFF000000);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) want.At(10 + x, 8 + y) = fromHeadless.At(4 + x, 3 + y);
    EXPECT_EQ(shown, want) << Diff(shown, want);
}

// Render targets (surfaces) on the window's device: what is drawn into one and what it
// gives drawn back onto the back buffer equal the headless device's pixels.
TEST(WindowDevice, RenderTargetsDrawAsOnTheHeadlessDevice) {
    std::string error;
    std::unique_ptr<Device> win;
    if (std::getenv("DISPLAY"))
        win = OpenWindowDevice("quarrow render target test", 32, 24, 32, 24, error);
    else
        error = "no X display (DISPLAY is not set)";
    if (!win) {
        if (RequireDevice()) FAIL() << "no window device: " << error;
        GTEST_SKIP() << "no window device: " << error;
    }
    Device* headless = nullptr;
    QUARROW_SHARED_DEVICE(headless);
    RestoreDefaults(*headless, 32, 24);
    ASSERT_TRUE(win->Reset(32, 24, false));

    std::vector<uint32_t> checker = Checker();
    std::vector<uint32_t> inTarget[2];
    RImage onScreen[2];
    Device* devices[2] = {headless, win.get()};
    for (int i = 0; i < 2; ++i) {
        Device& d = *devices[i];
        TextureHandle tex = d.CreateTexture(4, 4, false);
        ASSERT_TRUE(d.UploadTexture(tex, 0, 0, 4, 4, checker.data(), 4));
        TextureHandle rt = d.CreateTexture(32, 32, true);
        ASSERT_NE(rt, 0u);
        ASSERT_TRUE(d.SetRenderTarget(rt));
        DrawScene(d, tex);
        ASSERT_TRUE(d.ReadTexture(rt, 0, 0, 32, 32, inTarget[i]));
        ASSERT_TRUE(d.SetRenderTarget(0));
        d.SetRenderState(ERenderState::AlphaBlendEnable, 0);
        Set2DView(d, 0, 0, 32, 24);
        d.Clear(kClearTarget, 0xFF000000u, 1.0f);
        d.SetTexture(rt);
        d.SetTextureState(ETextureState::ColorOp, uint32_t(ETextureOp::SelectArg1));
        auto q = SpriteQuad(0, 0, 32, 32, 0xFFFFFFFF);
        d.Draw(EPrimitive::TriangleFan, 2, q.data());
        onScreen[i] = ReadAll(d);
        d.SetTexture(0);
        d.FreeTexture(rt);
        d.FreeTexture(tex);
    }
    EXPECT_EQ(inTarget[1], inTarget[0]);
    // The target's row 0 is the scene's top row; the port is cleared from (2, 2).
    EXPECT_EQ(inTarget[0][0], 0xFF203040u);
    EXPECT_EQ(inTarget[0][2 * 32 + 1], 0xFF203040u);
    EXPECT_EQ(inTarget[0][2 * 32 + 2], 0xFF000000u);
    EXPECT_EQ(onScreen[1], onScreen[0]) << Diff(onScreen[1], onScreen[0]);
    EXPECT_EQ(onScreen[0].At(0, 0), 0xFF203040u);
}

} // namespace
} // namespace quarrow::test
