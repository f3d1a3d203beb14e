// The text and font script functions in a game made in code, drawing on the recording device:
// which glyphs are drawn where and in what colour, reals as text, the current font and its
// fallback, and fonts made, replaced and deleted at run time.
#include "../world/World_Fixture.h"

#include "data/Support_Real.h"
#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Text.h"
#include "platform/Device_Recording.h"

namespace quarrow::test {
namespace {

using platform::RRecordedCall;

// Characters 32 .. 127, each the 1 x 2 cell at x = its code in a 128 x 2 sheet, advancing 2:
// a glyph's texture coordinate tells which character it is.
std::unique_ptr<CFont> Numbered() {
    auto f = std::make_unique<CFont>();
    f->first = 32;
    f->last = 127;
    // Each glyph takes the one-pixel column at x = its character code, two rows high, and advances
    // the pen by 2, so the sheet position of a drawn glyph identifies the character.
    for (int c = 32; c <= 127; ++c) f->glyphs[size_t(c)] = RGlyph{c, 0, 1, 2, 2, 0};
    f->sheetWidth = 128;
    f->sheetHeight = 2;
    // 128 x 2 = 256 bytes, all at full ink, so every cell is solid.
    f->sheet.assign(256, 255);
    return f;
}

// Fixture for script-level text tests. The numbered font is added before the game starts, and the
// recording device is created in SetUp. Begin must run before Do or Real, because self_ stays null
// until then.
class TextFunctions : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        caller_ = AddObject("caller");
        // Appended as the game's first font, so scripts select it with draw_set_font(0).
        game.fonts.Append(Numbered(), "fnt_numbered");
        Display_CreateDevice(&dev, 64, 64, false);
    }
    void TearDown() override {
        // Font textures are freed here, before Display_ReleaseDevice releases the device.
        Fonts_FreeTextures(GameFonts());
        Display_ReleaseDevice();
        WorldTest::TearDown();
    }
    // Order matters: start the game, make font textures, place the caller, then clear the log so
    // only the test's own draws are recorded.
    void Begin() {
        Start();
        Fonts_CreateTextures(GameFonts());
        self_ = Place(caller_);
        dev.ClearLog();
    }
    RValue Do(const std::string& code) { return Run(self_, code); }
    double Real(const std::string& expression) { return Do("return " + expression).Real(); }
    // The characters of the numbered font the recorded glyphs show, in drawing order.
    std::string Drawn() const {
        std::string s;
        // The glyph's u times the sheet width recovers its column, which is its character code;
        // for example, u = 50/128 gives '2'. Rounding absorbs float error in u.
        for (const RRecordedCall* d : dev.Draws()) s += char(RoundToInt32(d->vertices[0].u * 128));
        return s;
    }
    // Keeps only the text after the last "||" of each reported error.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const std::string& e : errors) {
            const size_t at = e.rfind("||");
            out.push_back(at == std::string::npos ? e : e.substr(at + 2));
        }
        return out;
    }

    platform::RecordingDevice dev{64, 64};
    CGraphics graphics;

  private:
    int caller_ = -1;
    CInstance* self_ = nullptr;
};

TEST_F(TextFunctions, RealsAreDrawnAsTheirText) {
    Begin();
    Do("draw_set_font(0); draw_text(0, 0, 2.5)");
    // A real with a fraction is drawn with two decimals, and a whole real is drawn with none.
    EXPECT_EQ(Drawn(), "2.50");
    dev.ClearLog();
    Do("draw_text(0, 0, 3)");
    EXPECT_EQ(Drawn(), "3");
    dev.ClearLog();
    Do("draw_text(0, 0, 1 / 3)");
    EXPECT_EQ(Drawn(), "0.33");
    dev.ClearLog();
    Do("draw_text(0, 0, -0.5)");
    EXPECT_EQ(Drawn(), "-0.50");
    // "2.50" is 4 glyphs of advance 2, giving 8; "3" is a single glyph, giving 2.
    EXPECT_EQ(Real("string_width(2.5)"), 8);
    EXPECT_EQ(Real("string_width(3)"), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextFunctions, MeasuringWithTheCurrentFont) {
    Begin();
    Do("draw_set_font(0)");
    // An empty string still measures 1 by 1.
    EXPECT_EQ(Real("string_width('')"), 1);
    EXPECT_EQ(Real("string_height('')"), 1);
    // The widest line, "abc", is 3 x 2 = 6 wide, and two lines of height 2 make 4.
    EXPECT_EQ(Real("string_width('abc#d')"), 6);
    EXPECT_EQ(Real("string_height('abc#d')"), 4);
    // Wrapped at 4: "a " and "bb" (each 4 wide), then "c"; separation 5.
    EXPECT_EQ(Real("string_width_ext('a bb#c', 5, 4)"), 4);
    EXPECT_EQ(Real("string_height_ext('a bb#c', 5, 4)"), 2 + 5 + 5);
    // With -1 for both separation and width there is no wrapping, so two lines of 2 give 4.
    EXPECT_EQ(Real("string_height_ext('a bb#c', -1, -1)"), 4);
}

// Every drawing function, with its arguments in their places: the first glyph's top-left and
// bottom-right corners and colours, and where the last glyph goes.
TEST_F(TextFunctions, DrawingFunctionsTakeTheirArgumentsInOrder) {
    // Blue comes from the draw colour; the colour variants instead use c_red at alpha 0.5, which
    // makes the 0x80 alpha byte.
    Begin();
    Do("draw_set_font(0); draw_set_color(c_blue)");
    const uint32_t blue = 0xFF0000FFu, red = 0x80FF0000u;
    // Two lines when wrapped: "a " and "b" (each 2 pixels a character), separation 5.
    const struct {
        const char* code;
        size_t glyphs;
        double right, bottom; // first glyph's bottom-right corner
        double lastX, lastY;  // last glyph's top-left corner
        uint32_t topLeft;
    } cases[] = {
        {"draw_text(10, 20, 'a b')", 3, 10.5, 21.5, 13.5, 19.5, blue},
        {"draw_text_ext(10, 20, 'a b', 5, 3)", 3, 10.5, 21.5, 9.5, 24.5, blue},
        {"draw_text_transformed(10, 20, 'a b', 2, 3, 0)", 3, 11.5, 25.5, 17.5, 19.5, blue},
        {"draw_text_ext_transformed(10, 20, 'a b', 5, 3, 2, 3, 0)", 3, 11.5, 25.5, 9.5, 34.5, blue},
        {"draw_text_color(10, 20, 'a b', c_red, c_red, c_red, c_red, 0.5)", 3, 10.5, 21.5, 13.5,
         19.5, red},
        {"draw_text_ext_color(10, 20, 'a b', 5, 3, c_red, c_red, c_red, c_red, 0.5)", 3, 10.5, 21.5,
         9.5, 24.5, red},
        {"draw_text_transformed_color(10, 20, 'a b', 2, 3, 0, c_red, c_red, c_red, c_red, 0.5)", 3,
         11.5, 25.5, 17.5, 19.5, red},
        {"draw_text_ext_transformed_color(10, 20, 'a b', 5, 3, 2, 3, 0, c_red, c_red, c_red, "
         "c_red, 0.5)",
         3, 11.5, 25.5, 9.5, 34.5, red},
    };
    for (const auto& c : cases) {
        dev.ClearLog();
        Do(c.code);
        const auto draws = dev.Draws();
        ASSERT_EQ(draws.size(), c.glyphs) << c.code;
        const auto& first = draws.front()->vertices;
        const auto& last = draws.back()->vertices;
        EXPECT_FLOAT_EQ(first[0].x, 9.5f) << c.code;
        EXPECT_FLOAT_EQ(first[0].y, 19.5f) << c.code;
        EXPECT_FLOAT_EQ(first[2].x, float(c.right)) << c.code;
        EXPECT_FLOAT_EQ(first[2].y, float(c.bottom)) << c.code;
        EXPECT_FLOAT_EQ(last[0].x, float(c.lastX)) << c.code;
        EXPECT_FLOAT_EQ(last[0].y, float(c.lastY)) << c.code;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(first[size_t(k)].color, c.topLeft) << c.code;
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TextFunctions, AlignmentFromTheScript) {
    Begin();
    Do("draw_set_font(0); draw_set_halign(fa_right); draw_set_valign(fa_bottom)");
    // fa_right and fa_bottom are both stored as 2.
    EXPECT_EQ(TextState().halign, 2);
    EXPECT_EQ(TextState().valign, 2);
    Do("draw_text(10, 20, 'ab')");
    const auto draws = dev.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // 4 wide, one line of 2.
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].x, 5.5f);
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].y, 17.5f);
    // Values outside the alignments are stored as 0.
    Do("draw_set_halign(7); draw_set_valign(-1)");
    EXPECT_EQ(TextState().halign, 0);
    EXPECT_EQ(TextState().valign, 0);
}

TEST_F(TextFunctions, AMissingOrDeletedFontFallsBackToTheDefault) {
    Begin();
    // A missing font index leaves the current font at -1, and Text_Font then gives the default
    // font.
    Do("draw_set_font(42)");
    EXPECT_EQ(TextState().font, -1);
    EXPECT_EQ(&Text_Font(), &DefaultFont());
    Do("draw_set_font(0)");
    EXPECT_EQ(TextState().font, 0);
    EXPECT_EQ(&Text_Font(), GameFonts().Get(0));
    const int32_t texture = GameFonts().Get(0)->texture;
    ASSERT_GE(texture, 0);
    // Deleting the font frees its texture as well.
    Do("font_delete(0)");
    EXPECT_EQ(Real("font_exists(0)"), 0);
    EXPECT_FALSE(Textures().Exists(texture));
    // The next drawing uses the default font.
    dev.ClearLog();
    Do("draw_text(0, 0, 'A')");
    ASSERT_EQ(dev.Draws().size(), 1u);
    EXPECT_EQ(dev.Draws()[0]->state.boundTexture, Textures().Handle(DefaultFont().texture));
    // A second delete of the same font is reported.
    Do("font_delete(0)");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Trying to delete non-existing font."}));
}

TEST_F(TextFunctions, FontsMadeAndReplacedAtRunTime) {
    Begin();
    const size_t textures = dev.TextureCount();
    // Italic 0.4 reads back as 0, the last character 300 is limited to 255, and the name is made
    // from the new index.
    const double added = Real("font_add('Arial', 12, 1, 0.4, 65, 300)");
    EXPECT_EQ(added, 1);
    EXPECT_EQ(Do("return font_get_name(1)").Str(), "__newfont1");
    EXPECT_EQ(Do("return font_get_fontname(1)").Str(), "Arial");
    EXPECT_EQ(Real("font_get_bold(1)"), 1);
    EXPECT_EQ(Real("font_get_italic(1)"), 0);
    EXPECT_EQ(Real("font_get_first(1)"), 65);
    EXPECT_EQ(Real("font_get_last(1)"), 255);
    EXPECT_TRUE(Textures().Exists(GameFonts().Get(1)->texture));
    EXPECT_EQ(dev.TextureCount(), textures + 1);
    // The default font is still the current one here, and measuring with it creates its texture,
    // so the count is taken only after that.
    EXPECT_GT(Real("string_width('A')"), 1) << "the default font measures too";
    // The default font's texture is made at its first use.
    const size_t before = dev.TextureCount();

    // Replacing frees the old texture and makes one for the new sheet.
    Do("font_replace(1, 'Arial', 20, 0, 1, 48, 57)");
    EXPECT_EQ(Real("font_get_size(1)"), 20);
    EXPECT_EQ(Real("font_get_italic(1)"), 1);
    EXPECT_EQ(Real("font_get_first(1)"), 48);
    // The replace frees one texture and creates one, so the count is unchanged.
    EXPECT_EQ(dev.TextureCount(), before);
    Do("draw_set_font(1)");
    const double twenty = Real("string_height('0')");
    Do("font_replace(1, 'Arial', 10, 0, 0, 48, 57)");
    EXPECT_LT(Real("string_height('0')"), twenty);

    // Replacing an index that holds no font is reported.
    Do("font_replace(7, 'Arial', 10, 0, 0, 32, 127)");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Trying to replace non-existing font."}));
}

TEST_F(TextFunctions, SpriteFonts) {
    const int spr = AddSprite(4, 3, 1, 2, 2);
    // Only the first image gets ink, in column 2; the second image stays empty.
    for (int y = 0; y < 3; ++y) game.sprites.Get(spr)->images[0].SetPixel(2, y, 0xFFFFFFFFu);
    Begin();
    CSprite* sprite = GameSprites().Get(spr);
    // The sprite's textures are made by hand after Begin, once the device exists, and are freed at
    // the end.
    for (const TBitmap32& image : sprite->images)
        sprite->textures.push_back(Textures().CreateFromImage(image));

    // The font gets index 1 and covers one character per image, 65 and 66. It has no texture of
    // its own and binds the sprite's textures instead.
    EXPECT_EQ(Real("font_add_sprite(" + std::to_string(spr) + ", 65, 1, 1)"), 1);
    const CFont* font = GameFonts().Get(1);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->spriteIndex, spr);
    EXPECT_EQ(font->last, 66);
    EXPECT_EQ(font->texture, -1);
    Do("draw_set_font(1); draw_text(10, 20, 'AB')");
    const auto draws = dev.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->state.boundTexture, Textures().Handle(sprite->textures[0]));
    EXPECT_EQ(draws[1]->state.boundTexture, Textures().Handle(sprite->textures[1]));
    // "A" has ink in column 2 only: offset -2, minus the origin (1, 2); it advances 1 + 1.
    // "B" has none: its whole width, offset 0.
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].x, 10 - 2 - 1 - 0.5f);
    EXPECT_FLOAT_EQ(draws[0]->vertices[0].y, 20 - 2 - 0.5f);
    EXPECT_FLOAT_EQ(draws[1]->vertices[0].x, 12 - 1 - 0.5f);
    EXPECT_EQ(Real("string_height('AB')"), 3);

    // With first 70 and last argument 0, "F" takes the full width of 4 as its advance.
    Do("font_replace_sprite(1, " + std::to_string(spr) + ", 70, 0, 0)");
    EXPECT_EQ(GameFonts().Get(1)->first, 70);
    EXPECT_EQ(GameFonts().Get(1)->glyphs[70].advance, 4);

    // A deleted sprite draws nothing.
    const std::vector<int32_t> spriteTextures = sprite->textures;
    game.sprites.Delete(spr);
    dev.ClearLog();
    // "F" and "G" belong to the replaced font, but their sprite is gone, so nothing is drawn.
    Do("draw_text(10, 20, 'FG')");
    EXPECT_TRUE(dev.Draws().empty());

    // Sprite 0 is deleted, and font 9 does not exist, so the three calls report the three messages
    // in order.
    Do("font_add_sprite(0, 65, 1, 1)");
    Do("font_replace_sprite(9, 0, 65, 1, 1)");
    Do("font_replace_sprite(1, 0, 65, 1, 1)");
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              "Trying to create font from non-existing sprite.",
                              "Trying to replace non-existing font.",
                              "Trying to replace font from non-existing sprite.",
                          }));
    for (int32_t t : spriteTextures) Textures().Free(t);
}

} // namespace
} // namespace quarrow::test
