// The rules every device applies alike, run on the recording double and on the OpenGL
// device, so that code tested against the double meets the same answers on the real one; and
// what the double records.
#include "Device_Fixture.h"

#include "platform/Device_Recording.h"

namespace quarrow::test {
namespace {

// Selects which device a DeviceRules case runs on; the naming function at 158 turns each value
// into the suite suffix, so a failure names the device it came from.
enum class EKind { Recording, OpenGL };

// Runs every case once per EKind, so the same expectations hold for the recording double and for
// the OpenGL device. Both start with a 16 x 12 back buffer, which the viewport and read-back
// bounds below depend on: 16 and 12 are the edges tested.
class DeviceRules : public ::testing::TestWithParam<EKind> {
  protected:
    // The recording branch owns a fresh double for each case. The OpenGL branch gets d from the
    // shared-device macro and then runs RestoreDefaults at 16 x 12, so both kinds begin at the
    // same size.
    void SetUp() override {
        if (GetParam() == EKind::Recording) {
            own = std::make_unique<RecordingDevice>(16, 12);
            d = own.get();
            return;
        }
        QUARROW_SHARED_DEVICE(d);
        RestoreDefaults(*d, 16, 12);
    }
    // Frees every texture Make handed out. The guard is needed because d starts null and is only
    // set in SetUp.
    void TearDown() override {
        if (d)
            for (TextureHandle t : textures) d->FreeTexture(t);
    }
    // Keeps only nonzero handles for TearDown, because 0 is the refusal value (see the cases at
    // 178 and 179).
    TextureHandle Make(int32_t w, int32_t h, bool renderTarget = false) {
        TextureHandle t = d->CreateTexture(w, h, renderTarget);
        if (t) textures.push_back(t);
        return t;
    }

    // own holds the recording double and stays empty in OpenGL runs. d is the device every case
    // uses, whichever kind it is.
    std::unique_ptr<Device> own;
    Device* d = nullptr;
    std::vector<TextureHandle> textures;
};

INSTANTIATE_TEST_SUITE_P(Both, DeviceRules, ::testing::Values(EKind::Recording, EKind::OpenGL),
                         [](const auto& info) {
                             return info.param == EKind::Recording ? "Recording" : "OpenGL";
                         });

// CheckTextureSize takes w and h by reference. When it accepts, it rounds each up to the next
// power of two, e.g. 33 x 20 becomes 64 x 32. When it refuses (zero, negative or 1 << 20), it
// leaves both unchanged.
TEST_P(DeviceRules, TextureSizesAreRoundedUpToPowersOfTwo) {
    struct Case {
        int32_t w, h;
        bool ok;
        int32_t tw, th;
    };
    const Case cases[] = {{33, 20, true, 64, 32}, {64, 64, true, 64, 64},
                          {1, 1, true, 1, 1},     {0, 5, false, 0, 5},
                          {5, -1, false, 5, -1},  {1 << 20, 4, false, 1 << 20, 4}};
    for (const Case& c : cases) {
        int32_t w = c.w, h = c.h;
        EXPECT_EQ(d->CheckTextureSize(w, h), c.ok) << c.w << "x" << c.h;
        EXPECT_EQ(w, c.tw);
        EXPECT_EQ(h, c.th);
    }
    // CreateTexture does no rounding of its own. A width of 3 is refused with handle 0, while 4 x
    // 8, already powers of two, is accepted.
    EXPECT_EQ(Make(3, 4), 0u);
    EXPECT_EQ(Make(0, 4), 0u);
    EXPECT_NE(Make(4, 8), 0u);
}

// The 2 x 2 block goes to x 1, y 2 with a pitch of 3 words, so the third word of each source row
// (0xDEADBEEF) is skipped. Every other pixel reads back 0, which shows a new texture starts fully
// transparent.
TEST_P(DeviceRules, UploadsAndReadsStayInsideTheTextureAndStartTransparent) {
    TextureHandle t = Make(4, 4);
    ASSERT_NE(t, 0u);
    // A 2 x 2 block out of rows of 3 words.
    const uint32_t block[6] = {0x11111111, 0x22222222, 0xDEADBEEF,
                               0x33333333, 0x44444444, 0xDEADBEEF};
    EXPECT_TRUE(d->UploadTexture(t, 1, 2, 2, 2, block, 3));
    std::vector<uint32_t> px;
    ASSERT_TRUE(d->ReadTexture(t, 0, 0, 4, 4, px));
    std::vector<uint32_t> want(16, 0);
    want[2 * 4 + 1] = 0x11111111, want[2 * 4 + 2] = 0x22222222;
    want[3 * 4 + 1] = 0x33333333, want[3 * 4 + 2] = 0x44444444;
    EXPECT_EQ(px, want);
    // Refused in turn: x 3 plus width 2 passes the width of 4, a negative x, a pitch of 1 below
    // the width of 2, and a handle that was never made.
    EXPECT_FALSE(d->UploadTexture(t, 3, 0, 2, 1, block, 3));
    EXPECT_FALSE(d->UploadTexture(t, -1, 0, 1, 1, block, 3));
    EXPECT_FALSE(d->UploadTexture(t, 0, 0, 2, 1, block, 1)); // pitch below the width
    EXPECT_FALSE(d->UploadTexture(t + 1000, 0, 0, 1, 1, block, 1));
    // Refused: rows 3 and 4 would pass the height of 4, and a read of width 0.
    EXPECT_FALSE(d->ReadTexture(t, 0, 3, 4, 2, px));
    EXPECT_FALSE(d->ReadTexture(t, 0, 0, 0, 1, px));
}

// RRect gives left, top, right and bottom, so {1, 0, 3, 2} is columns 1 and 2 of both rows.
TEST_P(DeviceRules, CopiesBetweenAndWithinTextures) {
    TextureHandle a = Make(4, 2, true), b = Make(4, 2);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    const uint32_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(d->UploadTexture(a, 0, 0, 4, 2, pixels, 4));
    // Columns 1 and 2 of a (2, 3 and 6, 7) land at x 2 in b, and b's other pixels stay 0.
    EXPECT_TRUE(d->CopyTextureRect(a, RRect{1, 0, 3, 2}, b, 2, 0));
    // A copy within one texture: 1, 2 from row 0 overwrite 7, 8 at x 2 of row 1, as the read at
    // 218 shows.
    EXPECT_TRUE(d->CopyTextureRect(a, RRect{0, 0, 2, 1}, a, 2, 1));
    EXPECT_FALSE(d->CopyTextureRect(a, RRect{0, 0, 2, 1}, b, 3, 0)); // past the right edge
    EXPECT_FALSE(d->CopyTextureRect(a, RRect{2, 0, 2, 1}, b, 0, 0)); // empty
    std::vector<uint32_t> px;
    ASSERT_TRUE(d->ReadTexture(b, 0, 0, 4, 2, px));
    EXPECT_EQ(px, (std::vector<uint32_t>{0, 0, 2, 3, 0, 0, 6, 7}));
    ASSERT_TRUE(d->ReadTexture(a, 0, 0, 4, 2, px));
    EXPECT_EQ(px, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 1, 2}));
}

// The inside viewport fits exactly, because 2 + 14 = 16 and 3 + 9 = 12. Each rejected viewport has
// a negative x, passes the right edge (10 + 7 = 17), has a zero width, or passes the bottom
// (height 13). A refusal leaves the previous viewport in place.
TEST_P(DeviceRules, ViewportsMustLieInsideTheTarget) {
    const RViewport inside{2, 3, 14, 9, 0.0f, 1.0f};
    EXPECT_TRUE(d->SetViewport(inside));
    for (RViewport vp : {RViewport{-1, 0, 4, 4}, RViewport{10, 10, 7, 2}, RViewport{0, 0, 0, 5},
                         RViewport{0, 0, 16, 13}}) {
        EXPECT_FALSE(d->SetViewport(vp)) << vp.x << " " << vp.y << " " << vp.width;
        EXPECT_EQ(d->GetViewport(), inside);
    }
}

// Only textures created as render targets, or the back buffer (handle 0), are accepted. A refusal
// keeps the back buffer.
TEST_P(DeviceRules, RenderTargetsAreRenderTargetTexturesOrTheBackBuffer) {
    TextureHandle plain = Make(8, 8), target = Make(32, 4, true);
    EXPECT_FALSE(d->SetRenderTarget(plain));
    EXPECT_FALSE(d->SetRenderTarget(target + 1000));
    EXPECT_EQ(d->GetRenderTarget(), 0u);
    ASSERT_TRUE(d->SetRenderTarget(target));
    EXPECT_EQ(d->GetRenderTarget(), target);
    // Setting a target resets the viewport to the whole 32 x 4 target.
    EXPECT_EQ(d->GetViewport(), (RViewport{0, 0, 32, 4, 0.0f, 1.0f}));
    // The viewport is checked against the target, not the back buffer.
    EXPECT_TRUE(d->SetViewport(RViewport{20, 0, 12, 4, 0.0f, 1.0f}));
    // Clear is limited to the viewport. Column 19 stays 0 and column 20 takes the colour, as the
    // read below shows.
    d->Clear(kClearTarget, 0x40302010, 1.0f);
    std::vector<uint32_t> px;
    ASSERT_TRUE(d->ReadTexture(target, 19, 0, 2, 1, px));
    EXPECT_EQ(px, (std::vector<uint32_t>{0, 0x40302010}));
    // Freeing the current target sends drawing back to the back buffer.
    d->FreeTexture(target);
    EXPECT_EQ(d->GetRenderTarget(), 0u);
    // Once the target is freed, the viewport is the whole 16 x 12 back buffer again.
    EXPECT_EQ(d->GetViewport(), (RViewport{0, 0, 16, 12, 0.0f, 1.0f}));
}

// Reads of the back buffer come back with alpha 0xFF whatever was cleared. The second clear covers
// only x 1 and 2 of row 1, so the row reads old, new, new, old.
TEST_P(DeviceRules, ClearsOfTheBackBufferReadBackOpaque) {
    d->Clear(kClearTarget, 0x00102030, 1.0f);
    ASSERT_TRUE(d->SetViewport(RViewport{1, 1, 2, 1, 0.0f, 1.0f}));
    d->Clear(kClearTarget, 0x80405060, 1.0f);
    std::vector<uint32_t> px;
    ASSERT_TRUE(d->ReadBackBuffer(0, 1, 4, 1, px));
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF405060, 0xFF102030}));
    // Refused because 14 + 3 passes the width of 16.
    EXPECT_FALSE(d->ReadBackBuffer(14, 0, 3, 1, px));
}

// 0 and 14 lie outside the blend values, so SrcAlpha stays. A cull mode of 4 is ignored, keeping
// CounterClockwise as it stood after SetUp. The same holds for an address mode of 0.
TEST_P(DeviceRules, StateValuesOutsideTheirRangeAreIgnored) {
    d->SetRenderState(ERenderState::SrcBlend, uint32_t(EBlend::SrcAlpha));
    d->SetRenderState(ERenderState::SrcBlend, 0);
    d->SetRenderState(ERenderState::SrcBlend, 14);
    EXPECT_EQ(d->GetRenderState(ERenderState::SrcBlend), uint32_t(EBlend::SrcAlpha));
    d->SetRenderState(ERenderState::CullMode, 4);
    EXPECT_EQ(d->GetRenderState(ERenderState::CullMode), uint32_t(ECull::CounterClockwise));
    d->SetTextureState(ETextureState::AddressU, 0);
    EXPECT_EQ(d->GetTextureState(ETextureState::AddressU), uint32_t(ETextureAddress::Wrap));
    d->SetTextureState(ETextureState::AddressU, uint32_t(ETextureAddress::Clamp));
    EXPECT_EQ(d->GetTextureState(ETextureState::AddressU), uint32_t(ETextureAddress::Clamp));
}

// Freeing a bound texture unbinds it. Binding the freed handle again leaves 0 bound, and reading
// from it fails.
TEST_P(DeviceRules, AFreedTextureIsNoTexture) {
    TextureHandle t = Make(2, 2);
    d->SetTexture(t);
    EXPECT_EQ(d->GetTexture(), t);
    d->FreeTexture(t);
    EXPECT_EQ(d->GetTexture(), 0u);
    d->SetTexture(t);
    EXPECT_EQ(d->GetTexture(), 0u);
    std::vector<uint32_t> px;
    EXPECT_FALSE(d->ReadTexture(t, 0, 0, 1, 1, px));
}

// Reset resizes the back buffer and its viewport to 20 x 10. Render states and the texture's
// pixels survive it.
TEST_P(DeviceRules, ResetKeepsStatesAndTexturesAndResizes) {
    TextureHandle t = Make(2, 1);
    const uint32_t pixels[2] = {7, 9};
    ASSERT_TRUE(d->UploadTexture(t, 0, 0, 2, 1, pixels, 2));
    d->SetRenderState(ERenderState::DestBlend, uint32_t(EBlend::One));
    ASSERT_TRUE(d->Reset(20, 10, true));
    EXPECT_EQ(d->BackBufferWidth(), 20);
    EXPECT_EQ(d->GetViewport(), (RViewport{0, 0, 20, 10, 0.0f, 1.0f}));
    EXPECT_EQ(d->GetRenderState(ERenderState::DestBlend), uint32_t(EBlend::One));
    std::vector<uint32_t> px;
    ASSERT_TRUE(d->ReadTexture(t, 0, 0, 2, 1, px));
    EXPECT_EQ(px, (std::vector<uint32_t>{7, 9}));
}

// ClearLog at 305 drops the setup calls, so the log starts at BeginScene. Each draw stores the
// state as it stood when that draw was made: the first draw sees texture t and the SrcBlend value
// One, while the second sees the changes made after it. The log prints SrcAlpha as 5 and the clear
// colour in lower-case hex.
TEST(RecordingDevice, RecordsEachCallAndTheStateOfEachDraw) {
    RecordingDevice d(64, 48);
    TextureHandle t = d.CreateTexture(4, 4, false);
    d.SetRenderState(ERenderState::AlphaBlendEnable, 1);
    d.SetTexture(t);
    d.ClearLog();
    d.BeginScene();
    d.Clear(kClearTarget, 0xFF102030, 1.0f);
    RVertexTextured q[4] = {{0, 0, 0, 0xFFFFFFFF, 0, 0},
                            {4, 0, 0, 0xFFFFFFFF, 1, 0},
                            {4, 4, 0, 0xFFFFFFFF, 1, 1},
                            {0, 4, 0, 0x80FFFFFF, 0, 1}};
    d.Draw(EPrimitive::TriangleFan, 2, q);
    d.SetRenderState(ERenderState::SrcBlend, uint32_t(EBlend::SrcAlpha));
    d.SetTexture(0);
    RVertexColor p{1.5f, 2, 0, 0xFF00FF00};
    d.Draw(EPrimitive::PointList, 1, &p);
    d.EndScene();
    EXPECT_EQ(d.Lines(),
              (std::vector<std::string>{"BeginScene", "Clear 1 ff102030 1",
                                        "Draw TriangleFan 2 Textured", "RenderState SrcBlend 5",
                                        "SetTexture 0", "Draw PointList 1 Color", "EndScene"}));
    auto draws = d.Draws();
    ASSERT_EQ(draws.size(), 2u);
    ASSERT_EQ(draws[0]->vertices.size(), 4u);
    // The textured vertex is stored widened to RVertexAny, with its position, colour and texture
    // coordinates kept and the remaining fields set as the expected value shows.
    EXPECT_EQ(draws[0]->vertices[3], (RVertexAny{0, 4, 0, 1, 0, 0, 0, 0x80FFFFFF, 0, 1}));
    EXPECT_EQ(draws[0]->state.boundTexture, t);
    EXPECT_EQ(draws[0]->state.Render(ERenderState::SrcBlend), uint32_t(EBlend::One));
    EXPECT_EQ(draws[1]->state.boundTexture, 0u);
    EXPECT_EQ(draws[1]->state.Render(ERenderState::SrcBlend), uint32_t(EBlend::SrcAlpha));
    EXPECT_EQ(draws[1]->vertices[0].x, 1.5f);
}

// SetRefuseTextures makes CreateTexture return 0. SetMaxTextureSize(8) refuses a width of 16 but
// accepts 8. Only the one texture made is counted.
TEST(RecordingDevice, RefusesTexturesWhenTold) {
    RecordingDevice d(8, 8);
    d.SetRefuseTextures(true);
    EXPECT_EQ(d.CreateTexture(4, 4, false), 0u);
    d.SetRefuseTextures(false);
    d.SetMaxTextureSize(8);
    EXPECT_EQ(d.CreateTexture(16, 4, false), 0u);
    EXPECT_NE(d.CreateTexture(8, 4, false), 0u);
    EXPECT_EQ(d.TextureCount(), 1u);
}

} // namespace
} // namespace quarrow::test
