// Splash screens and the game information: where an image goes, rich text laid out in lines,
// the settings and failures of the functions, and an image splash drawn on the headless device.
#include "Forms_Fixture.h"

#include "../graphics/Draw_Fixture.h"

#include "data/BM32_PNG.h"
#include "forms/Splash_Main.h"

#include <filesystem>

namespace quarrow::test {
namespace {

TEST(SplashImage, PlacedInItsPanel) {
    struct Case {
        int32_t pw, ph, iw, ih;
        double scale;
        RFormRect want;
    };
    const Case cases[] = {
        {640, 480, 1280, 960, -1, {0, 0, 640, 480}},   // fitted
        {640, 480, 100, 100, 2, {220, 140, 200, 200}}, // scaled, centred
        {640, 480, 100, 50, 0, {0, 80, 640, 320}},     // 0 fits too
        {640, 480, 101, 51, 1, {269, 214, 101, 51}},   // integer halves
        {640, 480, 0, 10, 1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Splash_ImageRect(c.pw, c.ph, c.iw, c.ih, c.scale), c.want)
            << c.iw << "x" << c.ih << " scale " << c.scale;
}

// Every character 10 pixels wide; a run's line as high as its size.
RRtfMeasure TenPixels() {
    RRtfMeasure m;
    m.width = [](const RRtfRun&, std::string_view t) { return int32_t(10 * t.size()); };
    m.lineHeight = [](const RRtfRun& r) { return r.size; };
    return m;
}

RRtfRun Sized(std::string text, int32_t size) {
    RRtfRun r;
    r.text = std::move(text);
    r.size = size;
    return r;
}

TEST(RichTextLayout, WrapsAlignsAndStacksLines) {
    const std::vector<RRtfParagraph> text{
        {0, {Sized("one two three", 12)}},        {1, {Sized("mid", 12)}},     {0, {}},
        {2, {Sized("ab ", 12), Sized("CD", 20)}}, {0, {Sized("x\ny\tz", 10)}},
    };
    const std::vector<RRtfPiece> got = Rtf_Layout(text, 80, 7, TenPixels());
    const std::vector<RRtfPiece> want{
        {0, 0, 40, 12, "one ", 0, 0},
        {40, 0, 40, 12, "two ", 0, 0}, // "three" needs 50 more
        {0, 12, 50, 12, "three", 0, 0},
        {25, 24, 30, 12, "mid", 1, 0}, // centred
        // the empty paragraph: 7 high
        {30, 43, 30, 20, "ab ", 3, 0},
        {60, 43, 20, 20, "CD", 3, 1}, // right, one line of 20
        {0, 63, 10, 10, "x", 4, 0},
        {0, 73, 10, 10, "y", 4, 0},
        {48, 73, 10, 10, "z", 4, 0},
    };
    EXPECT_EQ(got, want);
    // A word wider than the line stands alone.
    const std::vector<RRtfPiece> wide =
        Rtf_Layout({{0, {Sized("a abcdefghij b", 12)}}}, 50, 7, TenPixels());
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_EQ(wide[1].y, 12);
    EXPECT_EQ(wide[2].y, 24);
}

class SplashFunctions : public FormsTest {};

TEST_F(SplashFunctions, SettingsAndFailures) {
    Call("splash_set_main(0)");
    Call("splash_set_position(-1, 50)");
    Call("splash_set_size(300, 200)");
    Call("splash_set_fullscreen(0.4)"); // rounds to 0
    Call("splash_set_scale(2)");
    Call("splash_set_caption('Intro')");
    const RSplashSettings& s = forms->splash;
    EXPECT_FALSE(s.main);
    EXPECT_EQ(s.x, -1);
    EXPECT_EQ(s.y, 50);
    EXPECT_EQ(s.width, 300);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_EQ(s.scale, 2);
    EXPECT_EQ(s.caption, "Intro");
    Call("splash_set_fullscreen(0.6)");
    EXPECT_TRUE(s.fullscreen);
    Call("action_splash_settings('Cap', 0, 1, 0, 1)");
    EXPECT_TRUE(s.main);
    EXPECT_FALSE(s.fullscreen);
    EXPECT_FALSE(s.closeButton);
    EXPECT_TRUE(s.stopKey);
    EXPECT_FALSE(s.stopMouse);

    Call("splash_show_image('missing.png', 0)");
    EXPECT_EQ(TakeError(), "Image file not found.");
    Call("splash_show_text('missing.rtf', 0)");
    EXPECT_EQ(TakeError(), "Text file not found.");
    Call("action_splash_image('missing.png')");
    EXPECT_EQ(TakeError(), "Image file not found.");
    // A file too large to hold is refused before it is read.
    { std::ofstream(Folder() / "huge.rtf"); }
    std::filesystem::resize_file(Folder() / "huge.rtf", kRtfMaxInput + 1);
    Call("splash_show_text('huge.rtf', 0)");
    EXPECT_EQ(TakeError(), "Text file too large.");
    Put(Folder() / "text.rtf", "{\\rtf1 Hello}");
    Call("splash_show_text('text.rtf', 0)"); // headless: closes at once
    EXPECT_EQ(TakeError(), "");
    // show_image makes later splashes full screen and not in the game window.
    Call("show_image('missing.png', 1, 0)");
    EXPECT_TRUE(s.fullscreen);
    EXPECT_FALSE(s.main);
    EXPECT_EQ(TakeError(), "Image file not found.");
}

TEST_F(SplashFunctions, LoadInfoReplacesTheText) {
    Call("load_info('none.rtf')");
    EXPECT_FALSE(forms->infoText.has_value());
    Put(Folder() / "info.rtf", "{\\rtf1 About}");
    Call("load_info('info.rtf')");
    ASSERT_TRUE(forms->infoText.has_value());
    EXPECT_EQ(std::string(forms->infoText->begin(), forms->infoText->end()), "{\\rtf1 About}");
    Input_KeyDown('A');
    Call("show_info()");
    EXPECT_EQ(Real("keyboard_check(ord('A'))"), 0);
}

class SplashDrawTest : public SplashFunctions {
  protected:
    void SetUp() override {
        SplashFunctions::SetUp();
        QUARROW_SHARED_DEVICE(d);
        UseDisplay(graphics, *d, 40, 30);
    }
    void TearDown() override {
        forms.reset();
        graphics.reset();
        SplashFunctions::TearDown();
    }
    Device* d = nullptr;
    std::optional<CGraphics> graphics;
};

TEST_F(SplashDrawTest, AnImageFittedInTheGameWindow) {
    // 4 x 2 pixels: left half red, right half blue; fitted to 40 x 20, centred at y 5.
    TBitmap32 image(4, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            image.pixels[size_t(y * 4 + x)] = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    ASSERT_TRUE(PNG_Save(image, (Folder() / "pic.png").string()));
    Call("splash_set_color(c_lime)");
    Call("splash_show_image('pic.png', 0)");
    EXPECT_EQ(TakeError(), "");
    RImage want = Filled(40, 30, 0xFF00FF00u);
    FillRect(want, 0, 5, 20, 20, 0xFFFF0000u);
    FillRect(want, 20, 5, 20, 20, 0xFF0000FFu);
    // The close button at the top right covers the image's corner there.
    const RImage got = ReadAll(*d);
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40 - 24; ++x) {
            EXPECT_EQ(got.At(x, y), want.At(x, y)) << x << "," << y;
        }
    EXPECT_EQ(got.At(16, 0), 0xFF505050u); // the close button's edge
    EXPECT_EQ(got.At(17, 1), 0xFFC8C8C8u); // and its face
}

} // namespace
} // namespace quarrow::test
