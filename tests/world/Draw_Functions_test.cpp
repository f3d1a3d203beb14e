// The drawing functions of the scripts: state, subimage rules, the error messages of missing
// resources, and what they draw (on the headless device, or as recorded draws).
#include "Paint_Fixture.h"

#include "data/Game_Data.h"

namespace quarrow::test {
namespace {

// Opaque white in the 0xAARRGGBB words that the screen and colorWord use.
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Adds to PaintTest a caller instance made on first use and a search through the reported errors.
class DrawFunctions : public PaintTest {
  protected:
    // Runs code for a fresh instance (started game, one object without sprite).
    CInstance* Self() {
        // The first call adds an object without a sprite, starts the game and places the instance;
        // later calls reuse that instance.
        if (!self_) {
            const int o = AddObject("caller");
            Start();
            self_ = Place(o);
        }
        return self_;
    }
    // Runs code as that instance and returns the script's result.
    RValue Do(const std::string& code) { return Run(Self(), code); }
    // True if any recorded error contains text as a substring.
    bool ErrorsContain(const std::string& text) const {
        for (const std::string& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    CInstance* self_ = nullptr;
};

TEST_F(DrawFunctions, ColourAlphaAndRenderStates) {
    // An alpha of 2 is clamped to 1.
    EXPECT_EQ(Do("draw_set_alpha(2); return draw_get_alpha()").Real(), 1);
    // c_red reads back as 255, while the draw state holds it as 0xFFFF0000 with full alpha.
    EXPECT_EQ(Do("draw_set_color(c_red); return draw_get_color()").Real(), 255);
    EXPECT_EQ(DrawState().colorWord, 0xFFFF0000u);
    // Alpha 0.5 becomes 0x80 in the top byte of colorWord, and the colour bits stay unchanged.
    Do("draw_set_alpha(0.5)");
    EXPECT_EQ(DrawState().colorWord, 0x80FF0000u);
    // The precision is not kept as given: 30 becomes 28.
    Do("draw_set_circle_precision(30)");
    EXPECT_EQ(DrawState().circlePrecision, 28);
    using platform::EBlend;
    // Each blend mode is paired with its expected source and destination factors; 9 is outside the
    // listed modes and ends up like mode 0.
    const std::pair<int, std::pair<EBlend, EBlend>> modes[] = {
        {1, {EBlend::SrcAlpha, EBlend::One}},         {2, {EBlend::SrcAlpha, EBlend::InvSrcColor}},
        {3, {EBlend::Zero, EBlend::InvSrcColor}},     {0, {EBlend::SrcAlpha, EBlend::InvSrcAlpha}},
        {9, {EBlend::SrcAlpha, EBlend::InvSrcAlpha}},
    };
    for (auto [mode, want] : modes) {
        Do("draw_set_blend_mode(" + std::to_string(mode) + ")");
        EXPECT_EQ(Display().states.srcBlend, want.first) << mode;
        EXPECT_EQ(Display().states.destBlend, want.second) << mode;
    }
    // The extended form takes both factors by number: 9 and 1 give DestColor and Zero.
    Do("draw_set_blend_mode_ext(9, 1)");
    EXPECT_EQ(Display().states.srcBlend, EBlend::DestColor);
    EXPECT_EQ(Display().states.destBlend, EBlend::Zero);
    Do("texture_set_interpolation(1); texture_set_blending(0); texture_set_repeat(1)");
    EXPECT_TRUE(Display().states.interpolation);
    EXPECT_FALSE(Display().states.blending);
    EXPECT_TRUE(Display().states.repeat);
}

TEST_F(DrawFunctions, SubimagesWrapAndNegativeMeansTheCallersImage) {
    // Five 1 x 1 subimages of different greys.
    std::vector<std::vector<uint32_t>> images;
    // Grey i has all three channels at 40 * i + 10, so every subimage has a different colour.
    for (uint32_t i = 0; i < 5; ++i) images.push_back({0xFF000000u | (40 * i + 10) * 0x010101u});
    const int spr = Sprite(1, 1, 0, 0, images);
    auto grey = [&](int i) { return images[size_t(i)][0]; };
    // When a negative subimage is given, the caller's image_index of 3.7 is used instead.
    Self()->image_index = 3.7;
    // 7 wraps to 2, -1 and -3 both take the caller's image, and 4 is used as it is.
    Do("var s; s = " + std::to_string(spr) +
       "; draw_sprite(s, 7, 0, 0); draw_sprite(s, -1, 1, 0); draw_sprite(s, -3, 2, 0);"
       "draw_sprite(s, 4, 3, 0)");
    // A negative image_index on the caller wraps as well: -3 plus 5 gives 2.
    Self()->image_index = -3;
    Do("draw_sprite(" + std::to_string(spr) + ", -1, 4, 0)");
    const RImage got = Screen();
    EXPECT_EQ(got.At(0, 0), grey(2)); // 7 of 5
    EXPECT_EQ(got.At(1, 0), grey(3)); // the caller's 3.7 floored
    // Any negative subimage, not just -1, takes the caller's image.
    EXPECT_EQ(got.At(2, 0), grey(3));
    EXPECT_EQ(got.At(3, 0), grey(4));
    EXPECT_EQ(got.At(4, 0), grey(2)); // the caller's -3 wraps upwards
    EXPECT_TRUE(errors.empty());
}

TEST_F(DrawFunctions, MissingResourcesReportTheirErrors) {
    // Each missing resource reports its own message and draws nothing, so the 16 x 12 screen stays
    // black.
    Do("draw_sprite(99, 0, 0, 0)");
    EXPECT_TRUE(ErrorsContain("Trying to draw non-existing sprite.")) << errors.size();
    errors.clear();
    Do("draw_background_tiled(99, 0, 0)");
    EXPECT_TRUE(ErrorsContain("Trying to draw non-existing background."));
    errors.clear();
    Do("draw_path(3, 0, 0, 1)");
    EXPECT_TRUE(ErrorsContain("Trying to drawn non-existing path."));
    EXPECT_EQ(Screen(), Filled(16, 12, kBlack));
}

TEST_F(DrawFunctions, SpriteVariantsPlaceTheirImages) {
    // One 2 x 2 subimage with blue and green on top, red and white below, and origin (1, 1).
    const int spr = Sprite(2, 2, 1, 1, {{0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, kWhite}});
    const std::string s = std::to_string(spr);
    // Stretched with width 0 draws nothing; the plain one sits at its origin.
    Do("draw_sprite_stretched(" + s + ", 0, 0, 0, 0, 5); draw_sprite(" + s + ", 0, 1, 1)");
    // Drawn at (1, 1) with origin (1, 1), the image's top left lands at (0, 0).
    RImage want = Filled(16, 12, kBlack);
    want.At(0, 0) = 0xFF0000FFu;
    want.At(1, 0) = 0xFF00FF00u;
    want.At(0, 1) = 0xFFFF0000u;
    want.At(1, 1) = kWhite;
    RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
    // Stretched to 4 x 2 from (4, 0), origin ignored; the part (1, 0, 1, 2) at (10, 0).
    Do("draw_sprite_stretched_ext(" + s + ", 0, 4, 0, 4, 2, c_white, 1);" + "draw_sprite_part(" +
       s + ", 0, 1, 0, 1, 2, 10, 0)");
    // The 2 x 2 image is stretched to 4 x 2, so each source pixel becomes a 2 x 1 block.
    FillRect(want, 4, 0, 2, 1, 0xFF0000FFu);
    FillRect(want, 6, 0, 2, 1, 0xFF00FF00u);
    FillRect(want, 4, 1, 2, 1, 0xFFFF0000u);
    FillRect(want, 6, 1, 2, 1, kWhite);
    want.At(10, 0) = 0xFF00FF00u;
    want.At(10, 1) = kWhite;
    got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
    // Tiled over the room from one copy at (1, 1), origin (1, 1): copies on the even grid.
    Do("draw_sprite_tiled(" + s + ", 0, 1, 1)");
    got = Screen();
    // Every pixel equals the pixel of the 2 x 2 pattern at (x % 2, y % 2).
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(got.At(x, y), want.At(x % 2, y % 2)) << x << "," << y;
}

TEST_F(DrawFunctions, BackgroundsDrawAtTheirCorner) {
    // A 2 x 1 background, blue then green.
    const int back = Background(2, 1, {0xFF0000FFu, 0xFF00FF00u});
    const std::string b = std::to_string(back);
    Do("draw_background(" + b + ", 3, 4); draw_background_ext(" + b +
       ", 3, 6, 2, 1, 0, c_white, 1); draw_background_part_ext(" + b +
       ", 1, 0, 1, 1, 0, 8, 1, 3, c_aqua, 1)");
    RImage want = Filled(16, 12, kBlack);
    // A background has no origin, so the plain draw starts at (3, 4).
    want.At(3, 4) = 0xFF0000FFu;
    want.At(4, 4) = 0xFF00FF00u;
    // Scale (2, 1) doubles each pixel across.
    FillRect(want, 3, 6, 2, 1, 0xFF0000FFu);
    FillRect(want, 5, 6, 2, 1, 0xFF00FF00u);
    FillRect(want, 0, 8, 1, 3, 0xFF00FF00u); // green times aqua, three times as high
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(DrawFunctions, HealthBarPathAndClear) {
    // A full bar at 150 in the maximum colour, from the left.
    Do("draw_healthbar(0, 0, 9, 1, 150, c_blue, c_red, c_lime, 0, 1, 0)");
    RImage want = Filled(16, 12, kBlack);
    // From 0 to 9 and from 0 to 1, both inclusive, the bar fills 10 x 2 pixels in c_lime's green.
    FillRect(want, 0, 0, 10, 2, 0xFF00FF00u);
    RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
    // A relative path starts at (x, y); an absolute one stays where it lies.
    auto path = std::make_unique<CPath>();
    path->closed = false;
    // An open path of two points six apart on the x axis, both at speed 100.
    path->points = {RPathPoint{0, 0, 100}, RPathPoint{6, 0, 100}};
    game.paths.Append(std::move(path), "p");
    // The first call draws the path relative from (4, 5); the second draws it absolute at its own
    // y of 0.
    Do("draw_set_color(c_white); draw_clear(c_black); draw_path(0, 4, 5, 0); draw_path(0, 2, 9, "
       "1)");
    got = Screen();
    for (int x = 5; x <= 8; ++x) EXPECT_EQ(got.At(x, 5), kWhite) << x;
    for (int x = 1; x <= 4; ++x) EXPECT_EQ(got.At(x, 0), kWhite) << x;
    // The line is one pixel thick and ends before x 12.
    EXPECT_EQ(got.At(6, 4), kBlack);
    EXPECT_EQ(got.At(6, 6), kBlack);
    EXPECT_EQ(got.At(12, 5), kBlack);
    // Even with alpha 0, the cleared screen reads back yellow with full alpha.
    Do("draw_clear_alpha(c_yellow, 0)");
    EXPECT_EQ(Screen(), Filled(16, 12, 0xFFFFFF00u));
}

TEST_F(DrawFunctions, PrimitiveListFromScripts) {
    platform::RecordingDevice& rec = recorder;
    // Draws go to the recording device, so they can be read back as log entries with their
    // vertices.
    Display_CreateDevice(&rec, 16, 12, false);
    rec.ClearLog();
    // Seven vertices in a triangle list make two triangles with one vertex left over; the line
    // strip has three vertices.
    Do("draw_set_color(c_red); draw_primitive_begin(pr_trianglelist);"
       "repeat (7) draw_vertex(1, 2); draw_primitive_end();"
       "draw_primitive_begin_texture(pr_linestrip, -1); draw_vertex_color(0, 0, c_lime, 0.5);"
       "draw_vertex_texture(1, 1, 0.25, 0.5); draw_vertex_texture_color(2, 2, 1, 1, c_blue, 1);"
       "draw_primitive_end()");
    const auto draws = rec.Draws();
    ASSERT_EQ(draws.size(), 2u);
    // Both lists are logged as Textured, the second even though it asks for texture -1.
    EXPECT_EQ(draws[0]->text, "Draw TriangleList 2 Textured");
    // A plain draw_vertex takes the current colour, c_red with full alpha.
    EXPECT_EQ(draws[0]->vertices[0].color, 0xFFFF0000u);
    EXPECT_EQ(draws[1]->text, "Draw LineStrip 2 Textured");
    // draw_vertex_color sets lime at alpha 0.5, while draw_vertex_texture falls back to the
    // current red.
    EXPECT_EQ(draws[1]->vertices[0].color, 0x8000FF00u);
    EXPECT_EQ(draws[1]->vertices[1].u, 0.25f);
    EXPECT_EQ(draws[1]->vertices[1].color, 0xFFFF0000u);
    EXPECT_EQ(draws[1]->vertices[2].color, 0xFF0000FFu);
}

} // namespace
} // namespace quarrow::test

namespace quarrow::test {
namespace {

TEST_F(DrawFunctions, GeneralExtendedAndTiledQuadsAsSent) {
    Display_CreateDevice(&recorder, 16, 12, false); // textures are made on the display's device
    // The sprite and background are all white, so vertex colours come only from the colour
    // arguments.
    const int spr = Sprite(2, 2, 1, 1, {{kWhite, kWhite, kWhite, kWhite}});
    const int back = Background(2, 1, {kWhite, kWhite});
    // Clearing after the textures are made leaves only the draws in the log.
    recorder.ClearLog();
    const std::string s = std::to_string(spr), b = std::to_string(back);
    // The part (1, 0, 1, 2) scaled (2, 3), turned a quarter about (10, 20), a colour per corner.
    Do("draw_sprite_general(" + s + ", 0, 1, 0, 1, 2, 10, 20, 2, 3, 90, c_red, c_lime, c_blue, " +
       "c_white, 0.5)");
    // Mirrored about the origin (1, 1).
    Do("draw_sprite_ext(" + s + ", 0, 5, 5, -1, 1, 0, c_white, 1)");
    auto draws = recorder.Draws();
    ASSERT_EQ(draws.size(), 2u);
    const auto& g = draws[0]->vertices;
    // The four corner colours, with alpha 0.5 as 0x80.
    const uint32_t corners[4] = {0x80FF0000u, 0x8000FF00u, 0x800000FFu, 0x80FFFFFFu};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g[size_t(i)].color, corners[i]) << i;
    // Local corners (-0.5, -0.5) ... (1.5, 5.5) go to (10 + dy, 20 - dx).
    EXPECT_NEAR(g[0].x, 9.5, 1e-5);
    EXPECT_NEAR(g[0].y, 20.5, 1e-5);
    EXPECT_NEAR(g[2].x, 15.5, 1e-5);
    EXPECT_NEAR(g[2].y, 18.5, 1e-5);
    // u starts at 0.5 because the part begins at column 1 of the 2-wide image.
    EXPECT_EQ(g[0].u, 0.5f);
    EXPECT_EQ(g[2].u, 1.0f);
    EXPECT_EQ(g[2].v, 1.0f);
    const auto& e = draws[1]->vertices;
    // With xscale -1, the quad runs from 5.5 leftwards to 3.5 about the origin (1, 1), which puts
    // its top at 5 - 1 - 0.5.
    EXPECT_EQ(e[0].x, 5.5f);
    EXPECT_EQ(e[1].x, 3.5f);
    EXPECT_EQ(e[0].y, 3.5f);
    // Tiled over the 16 x 12 room at scale (2, 2): 4 columns of 6 rows, in the colour given.
    recorder.ClearLog();
    Do("draw_background_tiled_ext(" + b + ", 0, 0, 2, 2, c_red, 1)");
    draws = recorder.Draws();
    // Each scaled tile is 4 x 2, so 16 / 4 gives 4 columns and 12 / 2 gives 6 rows, one draw each.
    ASSERT_EQ(draws.size(), 24u);
    EXPECT_EQ(draws[0]->vertices[0].color, 0xFFFF0000u);
    // The last tile starts at (12, 10) and is shifted by half a pixel like the other quads.
    EXPECT_EQ(draws[23]->vertices[0].x, 11.5f);
    EXPECT_EQ(draws[23]->vertices[0].y, 9.5f);
}

} // namespace
} // namespace quarrow::test
