// Drawing through the display on the shared headless device: the display takes the device
// with the remembered states at their start values (point sampling unless a test turns
// interpolation on), the drawing state is fresh, and the back buffer starts black.
#pragma once

#include "Device_Fixture.h"

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "data/BM32_Bitmap.h"

namespace quarrow::test {

constexpr uint32_t kBlack = 0xFF000000u;

// The display on `d` with a back buffer and drawing region of w x h, the remembered states at
// their start values with point sampling, a fresh drawing state, cleared black.
inline void UseDisplay(Device& d, int32_t w, int32_t h) {
    RestoreDefaults(d, w, h);
    Display().states = RRenderMemory{};
    Display().states.interpolation = false;
    Display().mode3d = false;
    DrawState() = RDrawState{};
    Display_CreateDevice(&d, w, h, false);
    Draw_Clear(kBlack);
}

class DrawTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (IsSkipped() || !d) return;
        Use(16, 12);
    }
    void TearDown() override {
        Display_ReleaseDevice();
        HeadlessTest::TearDown();
    }
    // The back buffer and the drawing region w x h, cleared black.
    void Use(int32_t w, int32_t h) { UseDisplay(*d, w, h); }
    // A texture holding a w x h image of the given words (rows from the top).
    static int32_t Image(int32_t w, int32_t h, const std::vector<uint32_t>& words) {
        TBitmap32 img(w, h);
        img.pixels = words;
        return Textures().CreateFromImage(img);
    }
    // A w x h image whose pixel (x, y) is opaque with red 40 x + 1 and green 40 y + 1.
    static uint32_t Numbered(int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(40 * x + 1) << 16 | uint32_t(40 * y + 1) << 8;
    }
    static int32_t NumberedImage(int32_t w, int32_t h) {
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) words.push_back(Numbered(x, y));
        return Image(w, h, words);
    }
    RImage Screen() { return ReadAll(*d); }
};

// Channels of two words differ by at most `tolerance`.
inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int s = 0; s < 32; s += 8) {
        const int x = int((a >> s) & 0xFF), y = int((b >> s) & 0xFF);
        if (x - y > tolerance || y - x > tolerance) return false;
    }
    return true;
}

} // namespace quarrow::test
