// Drawing through a new display on the shared headless device: a fresh display state takes
// the device (point sampling unless a test turns interpolation on), and the back buffer
// starts black.
#pragma once

#include "Device_Fixture.h"

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Window.h"
#include "data/BM32_Bitmap.h"

#include <optional>

namespace quarrow::test {

constexpr uint32_t kBlack = 0xFF000000u;

// A new display state in `graphics` (the previous one and its textures gone) on `d`, with a
// headless window, a back buffer and drawing region of w x h, point sampling, cleared black.
inline void UseDisplay(std::optional<CGraphics>& graphics, Device& d, int32_t w, int32_t h) {
    graphics.reset();
    RestoreDefaults(d, w, h);
    graphics.emplace();
    Window_Init(nullptr);
    Display().states.interpolation = false;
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
        graphics.reset();
        HeadlessTest::TearDown();
    }
    // A new display with the back buffer and the drawing region w x h, cleared black.
    void Use(int32_t w, int32_t h) { UseDisplay(graphics, *d, w, h); }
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

    std::optional<CGraphics> graphics;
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
