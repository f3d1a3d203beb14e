// The image script functions in a game made in code: colours, the textures of sprites and
// backgrounds on the headless device, and saving the screen.
#include "../fixtures/Scratch_Folder.h"
#include "../world/World_Fixture.h"
#include "Device_Fixture.h"

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_Capture.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_State.h"
#include "platform/Image_BMP.h"
#include "platform/Image_PNG.h"

#include <filesystem>
#include <fstream>

namespace quarrow::test {
namespace {

// Every test gets a fresh world with one extra object named "caller". Tests that need graphics
// call QUARROW_NEED_DEVICE first, and TearDown undoes the textures and the display whether or not
// a test made them.
class ImageFunctions : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Only the object is added here; its instance is placed later by Caller, because placing
        // has to wait until the test has called Start.
        caller_ = AddObject("caller");
    }
    void TearDown() override {
        // Resource textures are freed while the display device is still set, and only then is the
        // device released, before the world itself is torn down.
        Textures_FreeForResources();
        Display_ReleaseDevice();
        WorldTest::TearDown();
    }
    // The shared headless device as the display, with a drawing region of w x h.
    bool UseDevice(int32_t w, int32_t h) {
        std::string error;
        // SharedHeadlessDevice returns null when no device can be had and explains why in error.
        d = SharedHeadlessDevice(error);
        if (!d) {
            // A missing device counts as a failure only when RequireDevice asks for one; otherwise
            // the false result lets the macro skip the test.
            if (RequireDevice()) ADD_FAILURE() << "no headless OpenGL device: " << error;
            return false;
        }
        // The device's defaults are restored for the w x h region before it becomes the display,
        // so one test's state cannot leak into the next.
        RestoreDefaults(*d, w, h);
        Display_CreateDevice(d, w, h, false);
        return true;
    }
    // An instance to run code for, placed once the game has started.
    CInstance* Caller() {
        // The first call places the instance and later calls reuse it, so every Real and Run in a
        // test runs for the same instance.
        if (!callerInstance_) callerInstance_ = Place(caller_);
        return callerInstance_;
    }
    double Real(const std::string& expression) {
        // The expression is turned into a one-line script, so Real("make_color_rgb(1, 2, 3)") runs
        // "return make_color_rgb(1, 2, 3)" and returns its real value.
        return Run(Caller(), "return " + expression).Real();
    }
    // The reported messages without the place they were reported at.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const std::string& e : errors) {
            // The last "||" splits off the place, so "thing||Trying..." yields "Trying...". A
            // message without "||" is kept whole.
            const size_t at = e.rfind("||");
            out.push_back(at == std::string::npos ? e : e.substr(at + 2));
        }
        return out;
    }
    // Fills the rectangle of the back buffer with an opaque colour.
    void Paint(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
        // Setting the viewport limits the clear to the rectangle, which is how a single pixel is
        // painted.
        d->SetViewport(RViewport{x, y, w, h});
        d->Clear(kClearTarget, color, 1.0f);
    }

    // Stays null until UseDevice finds the shared headless device.
    platform::Device* d = nullptr;
    CGraphics graphics;

  private:
    // Stays -1 until SetUp adds the caller object.
    int caller_ = -1;
    CInstance* callerInstance_ = nullptr;
};

// The skip has to happen in the test body itself, so this is a macro; the do-while(0) lets it be
// used like a single statement.
#define QUARROW_NEED_DEVICE(w, h)                                                                  \
    do {                                                                                           \
        if (!UseDevice(w, h)) GTEST_SKIP() << "no headless OpenGL device";                         \
    } while (0)

// An image whose pixel (x, y) is opaque with red x + 1 and green y + 1.
TBitmap32 Numbered(int32_t w, int32_t h) {
    // Because red and green start at 1, no pixel is ever 0. An empty texel is therefore never
    // confused with the image. For example, pixel (2, 3) is 0xFF030400.
    TBitmap32 img(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            img.SetPixel(x, y, 0xFF000000u | uint32_t(x + 1) << 16 | uint32_t(y + 1) << 8);
    return img;
}

TEST_F(ImageFunctions, ColoursAreComputedOnRoundedArgumentsWithoutClamping) {
    Start();
    // Red 300 is kept as 300 and does not become 255.
    EXPECT_EQ(Real("make_color_rgb(300, 0, 0)"), 300);
    // Only the low byte is taken: 300 - 256 = 44.
    EXPECT_EQ(Real("color_get_red(300)"), 44);
    // Each argument is rounded half to even (1.5 -> 2, 2.5 -> 2, 3.4 -> 3), and red sits in the
    // lowest byte.
    EXPECT_EQ(Real("make_color(1.5, 2.5, 3.4)"), 2 + 256 * 2 + 65536 * 3);
    EXPECT_EQ(Real("color_get_green(make_color_rgb(1, 2, 3))"), 2);
    // The colour is rounded before its blue byte is taken, so the 0.4 disappears.
    EXPECT_EQ(Real("color_get_blue(make_color_rgb(1, 2, 3) + 0.4)"), 3);
    // (192, 96, 48): hue 20 degrees is 14, saturation 0.75 is 191, value 192.
    EXPECT_EQ(Real("color_get_hue(make_color_rgb(192, 96, 48))"), 14);
    EXPECT_EQ(Real("color_get_saturation(make_color_rgb(192, 96, 48))"), 191);
    EXPECT_EQ(Real("color_get_value(make_color_rgb(192, 96, 48))"), 192);
    // Hue 14, saturation 193, value 192 gives (192, 94, 46).
    EXPECT_EQ(Real("make_color_hsv(14, 193, 192)"), 192 + 256 * 94 + 65536 * 46);
    // Halves go to the even neighbour: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2.
    EXPECT_EQ(Real("merge_color(0, make_color_rgb(1, 3, 5), 0.5)"), 2 * 256 + 2 * 65536);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ImageFunctions, ResourcesGetTexturesWithTheImageInTheirCorner) {
    QUARROW_NEED_DEVICE(16, 12);
    // A 33 x 20 image needs a texture of 64 x 32, the next powers of two above its sides.
    const int spr = AddSprite(33, 20, 0, 0, 1);
    game.sprites.Get(spr)->images[0] = Numbered(33, 20);
    auto back = std::make_unique<CBackground>();
    back->image = Numbered(64, 64);
    game.backgrounds.Append(std::move(back), "back0");
    Start();
    // Textures are made only after Start.
    Textures_CreateForResources();

    // Backgrounds first.
    EXPECT_EQ(GameBackgrounds().Get(0)->texture, 0);
    // Background 0 takes texture id 0, so the sprite's only subimage gets id 1.
    ASSERT_EQ(GameSprites().Get(spr)->textures, std::vector<int32_t>{1});
    EXPECT_EQ(Real("background_get_texture(0)"), 0);
    EXPECT_EQ(Real("sprite_get_texture(0, 0)"), 1);
    EXPECT_EQ(Real("texture_exists(1)"), 1);
    // Texture widths and heights are reported as the fraction of the texture that the image
    // covers: 33 / 64 and 20 / 32.
    EXPECT_EQ(Real("texture_get_width(1)"), 33.0 / 64.0);
    EXPECT_EQ(Real("texture_get_height(1)"), 20.0 / 32.0);
    EXPECT_EQ(Real("texture_get_width(0)"), 1);

    // The 64 x 32 texture holds the image, its last column and row once more, and nothing
    // beyond them.
    const RTexture* t = Textures().Get(1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->textureWidth, 64);
    ASSERT_EQ(t->textureHeight, 32);
    std::vector<uint32_t> texels;
    ASSERT_TRUE(d->ReadTexture(t->texture, 0, 0, 64, 32, texels));
    const TBitmap32& img = GameSprites().Get(spr)->images[0];
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t want =
                x <= 33 && y <= 20 ? img.PixelAt(std::min(x, 32), std::min(y, 19)) : 0;
            ASSERT_EQ(texels[size_t(y) * 64 + size_t(x)], want) << x << "," << y;
        }
    // The background fills its texture exactly.
    const RTexture* b = Textures().Get(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->textureWidth, 64);
    ASSERT_TRUE(d->ReadTexture(b->texture, 0, 0, 64, 64, texels));
    EXPECT_EQ(texels, GameBackgrounds().Get(0)->image.pixels);

    // Freeing empties the sprite's texture list and sets the background's texture back to -1.
    Textures_FreeForResources();
    EXPECT_TRUE(GameSprites().Get(spr)->textures.empty());
    EXPECT_EQ(GameBackgrounds().Get(0)->texture, -1);
    EXPECT_EQ(Real("texture_exists(1)"), 0);
    // A texture that no longer exists reports a width of 1 and existence 0, and it raises no
    // error.
    EXPECT_EQ(Real("texture_get_width(1)"), 1);
    EXPECT_EQ(Real("sprite_get_texture(0, 0)"), -1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ImageFunctions, SubimagesWrapAndNegativeOnesMeanTheCurrentImage) {
    QUARROW_NEED_DEVICE(16, 12);
    const int spr = AddSprite(4, 4, 0, 0, 5);
    const int obj = AddObject("thing", spr);
    Start();
    Textures_CreateForResources();
    // The five subimages take ids 0 to 4, in order.
    ASSERT_EQ(GameSprites().Get(spr)->textures, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    CInstance* inst = Place(obj);
    inst->image_index = 3.9;
    // Subimage 7 wraps modulo 5 to subimage 2.
    EXPECT_EQ(Run(inst, "return sprite_get_texture(0, 7)").Real(), 2);
    // A negative subimage means the instance's image_index, floored: 3.9 gives 3.
    EXPECT_EQ(Run(inst, "return sprite_get_texture(0, -1)").Real(), 3);
    inst->image_index = -2.5; // floored to -3, which wraps to 2
    EXPECT_EQ(Run(inst, "return sprite_get_texture(0, -1)").Real(), 2);
    EXPECT_TRUE(errors.empty());
    // No sprite 1 or background 0 exists. Each call reports its own message, and the script runs
    // on after the first one.
    Run(inst, "sprite_get_texture(1, 0); background_get_texture(0)");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Trying to get texture from non-existing sprite.",
                                        "Trying to get texture from non-existing background."}));
}

TEST_F(ImageFunctions, FreedTextureIdsAreTakenAgain) {
    QUARROW_NEED_DEVICE(16, 12);
    for (int i = 0; i < 6; ++i) AddSprite(2, 2, 0, 0, 1);
    Start();
    // Sprites 0 to 4 get ids 0 to 4; sprite 5 gets no texture yet.
    for (int i = 0; i < 5; ++i) Sprite_MakeTextures(*GameSprites().Get(i));
    Sprite_FreeTextures(*GameSprites().Get(2));
    EXPECT_EQ(Real("texture_exists(2)"), 0);
    // The freed id 2 is the one handed out next, not id 5.
    Sprite_MakeTextures(*GameSprites().Get(5));
    EXPECT_EQ(GameSprites().Get(5)->textures, std::vector<int32_t>{2});
    // Making them again frees the old ones first.
    Sprite_MakeTextures(*GameSprites().Get(5));
    EXPECT_EQ(GameSprites().Get(5)->textures, std::vector<int32_t>{2});
    // Ids 0 to 4 are in use again, and the remade texture added no sixth.
    EXPECT_EQ(Textures().Count(), 5);
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    // If the file cannot be opened, the result is an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST_F(ImageFunctions, ScreenSavesArePngByExtensionAndBmpOtherwise) {
    QUARROW_NEED_DEVICE(6, 4);
    Start();
    // Paints the whole 6 x 4 region with one colour, then marks the single pixel at (2, 1).
    Paint(0, 0, 6, 4, 0xFF102030u);
    Paint(2, 1, 1, 1, 0xFFA0B0C0u);
    ScratchFolder dir;
    // The extension is checked without regard to case, so ".PNG" gives a PNG file. The ".jpg" name
    // still gets a BMP, since only PNG is chosen by extension.
    const std::string png = (dir.Path() / "shot.PNG").string();
    const std::string bmp = (dir.Path() / "shot.jpg").string();
    // The part starts at (2, 1) and asks for 2 x 9. It is cut to the 3 rows that remain below y =
    // 1.
    Run(Caller(), "screen_save(\"" + png + "\"); screen_save_part(\"" + bmp + "\", 2, 1, 2, 9)");
    EXPECT_TRUE(errors.empty());

    std::vector<uint8_t> file = ReadFile(png);
    platform::RPngImage shot;
    std::string error;
    ASSERT_TRUE(platform::DecodePNG(file.data(), file.size(), shot, error)) << error;
    ASSERT_EQ(shot.width, 6);
    ASSERT_EQ(shot.height, 4);
    std::vector<uint32_t> want(24, 0xFF102030u);
    // The marked pixel is at row 1, column 2 of the row-major list.
    want[1 * 6 + 2] = 0xFFA0B0C0u;
    EXPECT_EQ(shot.pixels, want);

    // The part is clamped to the region: 2 x 3 from (2, 1).
    file = ReadFile(bmp);
    ASSERT_GE(file.size(), 2u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    platform::RDecodedImage part;
    ASSERT_TRUE(platform::DecodeBMP(file.data(), file.size(), part));
    EXPECT_EQ(part.width, 2);
    EXPECT_EQ(part.height, 3);
    // The part's first pixel is its top-left corner, which is the marked pixel at (2, 1) of the
    // screen.
    EXPECT_EQ(part.pixels, (std::vector<uint32_t>{0xFFA0B0C0u, 0xFF102030u, 0xFF102030u,
                                                  0xFF102030u, 0xFF102030u, 0xFF102030u}));

    // Nothing to grab: no file.
    EXPECT_FALSE(Screen_Save((dir.Path() / "none.png").string(), 6, 0, 3, 3));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "none.png"));
    // An empty file name is reported once for each call.
    Run(Caller(), "screen_save(\"\"); screen_save_part(\"\", 0, 0, 1, 1)");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Trying to save screen to empty image file name.",
                                        "Trying to save screen to empty image file name."}));
}

} // namespace
} // namespace quarrow::test
