// The resource functions on the headless device: textures that follow every image change and
// are freed with their resources, sprites and backgrounds grabbed from the screen, and a
// sprite changed or deleted by the draw event of the instance drawing it.
#include "Paint_Fixture.h"

#include "data/Game_Data.h"
#include "graphics/Room_Paint.h"

namespace quarrow::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kGrey = 0xFFC0C0C0u; // the room's default colour

class ResourceScreen : public PaintTest {
  protected:
    CInstance* Self() {
        if (!self_) {
            const int o = AddObject("caller");
            Start();
            self_ = Place(o);
        }
        return self_;
    }
    RValue Do(const std::string& code) { return Run(Self(), code); }
    static int LiveTextures() {
        int n = 0;
        for (int i = 0; i < Textures().Count(); ++i) n += Textures().Exists(i) ? 1 : 0;
        return n;
    }

    CInstance* self_ = nullptr;
};

TEST_F(ResourceScreen, TexturesFollowEveryChangeAndAreFreedWithTheirResources) {
    const int red = SolidSprite(4, 4, kRed), green = SolidSprite(4, 4, kGreen);
    const int clear = SolidSprite(4, 4, 0xFF000000u);
    Self();
    // Merging, taking alpha and replacing change what is drawn at once.
    Do("sprite_merge(" + std::to_string(red) + ", " + std::to_string(green) +
       ");"
       "draw_sprite(" +
       std::to_string(red) +
       ", 1, 0, 0);"
       "s = sprite_duplicate(" +
       std::to_string(red) +
       ");"
       "sprite_set_alpha_from_sprite(s, " +
       std::to_string(clear) +
       ");"
       "draw_sprite(s, 0, 4, 0);"
       "b = background_create_color(4, 4, c_blue); draw_background(b, 8, 0);"
       "sprite_assign(s, " +
       std::to_string(green) + "); draw_sprite(s, 0, 12, 0)");
    RImage want = Filled(16, 12, kBlack);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            want.At(x, y) = x < 4 ? kGreen : x < 8 ? kBlack : x < 12 ? kBlue : kGreen;
    EXPECT_EQ(Screen(), want);
    const CSprite& merged = *game.sprites.Get(red);
    ASSERT_EQ(merged.textures.size(), 2u);
    EXPECT_TRUE(Textures().Exists(merged.textures[1]));

    // Many cycles of making and deleting leave as many textures as before, in a table that
    // does not grow: every id is freed and used again.
    Do("sprite_delete(s); background_delete(b)");
    const int live = LiveTextures();
    int table = 0;
    for (int i = 0; i < 100; ++i) {
        Do("s = sprite_duplicate(" + std::to_string(red) +
           "); sprite_merge(s, s);"
           "t = sprite_create_from_screen(0, 0, 4, 4, 0, 0, 0, 0);"
           "sprite_add_from_screen(t, 0, 0, 8, 8, 1, 1); sprite_assign(t, s);"
           "sprite_set_alpha_from_sprite(t, s); sprite_collision_mask(t, 1, 0, 0, 0, 0, 0, 0, 0);"
           "b = background_create_gradient(8, 8, c_red, c_blue, 3);"
           "c = background_create_from_screen(0, 0, 8, 8, 1, 0); background_assign(c, b);"
           "background_set_alpha_from_background(c, b);"
           "sprite_delete(s); sprite_delete(t); background_delete(b); background_delete(c)");
        if (i == 0) table = Textures().Count();
    }
    EXPECT_EQ(LiveTextures(), live);
    EXPECT_EQ(Textures().Count(), table);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(ResourceScreen, SpritesAndBackgroundsGrabbedFromTheScreen) {
    // Left half red, right half green, the bottom-left pixel blue.
    std::vector<uint32_t> words(16 * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) words[size_t(y * 16 + x)] = x < 8 ? kRed : kGreen;
    words[11 * 16] = kBlue;
    const int picture = Sprite(16, 12, 0, 0, {words});
    Self();
    Do("draw_sprite(" + std::to_string(picture) +
       ", 0, 0, 0);"
       "s = sprite_create_from_screen(6, 2, 4, 3, 0, 0, 1, 2);"
       "sprite_add_from_screen(s, 0, 0, 16, 12, 0, 0);"
       "k = sprite_create_from_screen(0, 9, 4, 3, 1, 0, 0, 0);"
       "b = background_create_from_screen(7, 0, 2, 1, 0, 0);"
       "n = sprite_create_from_screen(20, 20, 4, 4, 0, 0, 0, 0)");
    const CSprite& s = *game.sprites.Get(int(Do("return s").Real()));
    ASSERT_EQ(s.ImageCount(), 2);
    EXPECT_EQ(s.images[0].pixels,
              std::vector<uint32_t>({kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen, kRed,
                                     kRed, kGreen, kGreen}));
    EXPECT_EQ(s.xOrigin, 1);
    EXPECT_EQ(s.yOrigin, 2);
    EXPECT_EQ(s.bbox, (RBox{0, 0, 3, 2}));
    // The whole screen shrunk to 4 x 3: every fourth column.
    EXPECT_EQ(s.images[1].width, 4);
    EXPECT_EQ(s.images[1].PixelAt(1, 0), kRed);
    EXPECT_EQ(s.images[1].PixelAt(2, 0), kGreen);
    EXPECT_EQ(s.images[1].PixelAt(0, 2), kRed);
    ASSERT_EQ(s.textures.size(), 2u);
    EXPECT_TRUE(Textures().Exists(s.textures[1]));
    // Removeback: the blue key is clear and takes its right neighbour's colour.
    const CSprite& k = *game.sprites.Get(int(Do("return k").Real()));
    EXPECT_EQ(k.images[0].PixelAt(0, 2), kRed & 0x00FFFFFFu);
    EXPECT_EQ(k.bbox, (RBox{0, 0, 3, 2}));
    const CBackground& b = *game.backgrounds.Get(int(Do("return b").Real()));
    EXPECT_EQ(b.image.pixels, std::vector<uint32_t>({kRed, kGreen}));
    EXPECT_TRUE(Textures().Exists(b.texture));
    // Nothing of the screen lies there: no sprite.
    EXPECT_EQ(Do("return n").Real(), -1);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// The same rectangles taken from a surface the picture was drawn into.
TEST_F(ResourceScreen, SpritesAndBackgroundsGrabbedFromASurface) {
    std::vector<uint32_t> words(16 * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) words[size_t(y * 16 + x)] = x < 8 ? kRed : kGreen;
    const int picture = Sprite(16, 12, 0, 0, {words});
    Self();
    Do("f = surface_create(16, 12); surface_set_target(f); draw_sprite(" + std::to_string(picture) +
       ", 0, 0, 0); surface_reset_target();"
       "s = sprite_create_from_surface(f, 6, 2, 4, 3, 0, 0, 1, 2);"
       "sprite_add_from_surface(s, f, 0, 0, 16, 12, 0, 0);"
       "b = background_create_from_surface(f, 7, 0, 2, 1, 0, 0);"
       "n = sprite_create_from_surface(f + 1, 0, 0, 4, 4, 0, 0, 0, 0);"
       "m = background_create_from_surface(f, 20, 20, 4, 4, 0, 0)");
    const CSprite& s = *game.sprites.Get(int(Do("return s").Real()));
    ASSERT_EQ(s.ImageCount(), 2);
    EXPECT_EQ(s.images[0].pixels,
              std::vector<uint32_t>({kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen, kRed,
                                     kRed, kGreen, kGreen}));
    EXPECT_EQ(s.xOrigin, 1);
    EXPECT_EQ(s.yOrigin, 2);
    EXPECT_EQ(s.images[1].width, 4);
    EXPECT_EQ(s.images[1].PixelAt(1, 0), kRed);
    EXPECT_EQ(s.images[1].PixelAt(2, 0), kGreen);
    const CBackground& b = *game.backgrounds.Get(int(Do("return b").Real()));
    EXPECT_EQ(b.image.pixels, std::vector<uint32_t>({kRed, kGreen}));
    EXPECT_TRUE(Textures().Exists(b.texture));
    EXPECT_EQ(Do("return n").Real(), -1);
    EXPECT_EQ(Do("return m").Real(), -1);
    EXPECT_TRUE(errors.empty()) << errors.front();
    Do("sprite_add_from_surface(999, f, 0, 0, 4, 4, 0, 0)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Trying to add to non-existing sprite."), std::string::npos)
        << errors[0];
}

// Draw events change the sprite of the instance being drawn: an instance assigns another
// image to its sprite between two draws, so a later instance of that sprite draws the new
// one; another deletes its own sprite and then tries to draw it.
TEST_F(ResourceScreen, ASpriteChangedOrDeletedByTheDrawEventDrawingIt) {
    const int red = SolidSprite(4, 4, kRed), green = SolidSprite(4, 4, kGreen);
    const int blue = SolidSprite(4, 4, kBlue);
    const int changer = AddObject("changer", red), plain = AddObject("plain", red);
    const int deleter = AddObject("deleter", blue);
    AddCode(changer, kEvDraw, 0,
            "draw_sprite(sprite_index, 0, x, y); sprite_assign(sprite_index, " +
                std::to_string(green) + "); draw_sprite(sprite_index, 0, x + 4, y)");
    AddCode(
        deleter, kEvDraw, 0,
        "if (sprite_exists(sprite_index)) sprite_delete(sprite_index);"
        "draw_sprite(sprite_index, 0, x, y); global.trace += string(sprite_exists(sprite_index))");
    const int32_t blueTexture = game.sprites.Get(blue)->textures[0];
    Start();
    Place(changer, 0, 0)->depth = 0;
    Place(plain, 8, 0)->depth = -1;
    Place(deleter, 12, 0)->depth = -2;
    Room_Draw(*d, Room_Painter());
    RImage want = Filled(16, 12, kGrey);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 12; ++x) want.At(x, y) = x < 4 ? kRed : kGreen;
    EXPECT_EQ(Screen(), want);
    EXPECT_EQ(Trace(), "0");
    EXPECT_FALSE(Textures().Exists(blueTexture));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Trying to draw non-existing sprite."), std::string::npos);
    // In the next frame the first instance's sprite is green from the start.
    errors.clear();
    Room_Draw(*d, Room_Painter());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) want.At(x, y) = kGreen;
    EXPECT_EQ(Screen(), want);
    EXPECT_EQ(errors.size(), 1u);
}

} // namespace
} // namespace quarrow::test
