// Surfaces on the headless device: the table, drawing into a surface and back, a surface
// drawn scaled and turned, reading back (pixels and files), copies, the messages of missing
// surfaces and surfaces lost with a device reset.
#include "../fixtures/Scratch_Folder.h"
#include "../world/Paint_Fixture.h"

#include "graphics/Graphics_Surface.h"
#include "platform/Image_BMP.h"
#include "platform/Image_PNG.h"
#include "script/Code_Function.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quarrow::test {
namespace {

constexpr uint32_t kGrey = 0xFF404040u;

// Pixel (x, y) of the numbered images: opaque, red 40 x + 1, green 40 y + 1.
uint32_t Numbered(int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(40 * x + 1) << 16 | uint32_t(40 * y + 1) << 8;
}

class SurfaceTest : public PaintTest {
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
    double Real(const std::string& expression) { return Do("return " + expression).Real(); }
    // The reported messages without the place they were reported at.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const std::string& e : errors) {
            const size_t at = e.rfind("||");
            out.push_back(at == std::string::npos ? e : e.substr(at + 2));
        }
        return out;
    }
    // A w x h surface holding the numbered image, drawn into it as a sprite (so drawing into
    // a surface is part of it).
    int32_t NumberedSurface(int32_t w, int32_t h) {
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) words.push_back(Numbered(x, y));
        const int spr = Sprite(w, h, 0, 0, {words});
        const int32_t s =
            int32_t(Real("surface_create(" + std::to_string(w) + ", " + std::to_string(h) + ")"));
        Do("surface_set_target(" + std::to_string(s) + "); draw_sprite(" + std::to_string(spr) +
           ", 0, 0, 0); surface_reset_target()");
        return s;
    }
    // The surface's pixels as the device holds them.
    std::vector<uint32_t> Pixels(int32_t s) {
        const RSurface* surface = Surface_Get(s);
        EXPECT_NE(surface, nullptr);
        if (!surface) return {};
        std::optional<TBitmap32> image =
            Surface_GrabImage(s, 0, 0, surface->width, surface->height);
        return image ? image->pixels : std::vector<uint32_t>{};
    }

  private:
    CInstance* self_ = nullptr;
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST_F(SurfaceTest, TableSizesAndTextures) {
    EXPECT_EQ(Real("surface_create(100, 60)"), 0);
    EXPECT_EQ(Real("surface_create(3, 5)"), 1);
    EXPECT_EQ(Real("surface_get_width(0)"), 100);
    EXPECT_EQ(Real("surface_get_height(0)"), 60);
    // The texture is larger (powers of two); its factors show the surface's part of it.
    const int32_t tex = int32_t(Real("surface_get_texture(0)"));
    ASSERT_TRUE(Textures().Exists(tex));
    EXPECT_EQ(Textures().Get(tex)->textureWidth, 128);
    EXPECT_EQ(Textures().Get(tex)->textureHeight, 64);
    EXPECT_EQ(Real("texture_get_width(" + std::to_string(tex) + ")"), 100.0 / 128);
    // A freed slot is taken again first; the texture goes with the surface.
    Do("surface_free(0)");
    EXPECT_FALSE(Textures().Exists(tex));
    EXPECT_EQ(Real("surface_exists(0)"), 0);
    EXPECT_EQ(Real("surface_exists(1)"), 1);
    EXPECT_EQ(Real("surface_create(7, 7)"), 0);
    EXPECT_EQ(Real("surface_create(8, 8)"), 2);
    // Missing surfaces and refused sizes.
    for (const char* e :
         {"surface_get_width(5)", "surface_get_height(-1)", "surface_get_texture(3)",
          "surface_create(0, 4)", "surface_create(4, -2)", "surface_create(100000, 4)"})
        EXPECT_EQ(Real(e), -1) << e;
    EXPECT_EQ(Real("surface_exists(3)"), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SurfaceTest, DrawingTargetIsSwitchedAndRestoredToTheWholeRegion) {
    Use(16, 12);
    const int blue = SolidSprite(2, 2, 0xFF0000FFu);
    const std::string b = std::to_string(blue);
    // A view's viewport and projection in force: the room from (4, 0) shown at the right.
    Display_SetViewport(8, 0, 8, 12);
    Display_SetProjection(4, 0, 8, 12, 0);
    EXPECT_EQ(Real("surface_create(6, 5)"), 0);
    EXPECT_EQ(Real("surface_set_target(0)"), 1);
    EXPECT_EQ(Real("surface_set_target(0)"), 1);
    // In the surface: its own coordinates, the clear covering only its 6 x 5.
    Do("draw_clear(c_red); draw_sprite(" + b + ", 0, 1, 2)");
    // The back buffer is untouched meanwhile.
    EXPECT_EQ(Screen(), Filled(16, 12, kBlack));
    EXPECT_EQ(Real("surface_reset_target()"), 1);
    EXPECT_EQ(Real("surface_reset_target()"), 0);
    EXPECT_EQ(Real("surface_set_target(7)"), 0);
    // Back on the back buffer with the whole region's projection, not the view's.
    Do("draw_surface(0, 3, 4); draw_sprite(" + b + ", 0, 14, 10)");
    RImage want = Filled(16, 12, kBlack);
    FillRect(want, 3, 4, 6, 5, 0xFFFF0000u);
    FillRect(want, 4, 6, 2, 2, 0xFF0000FFu);
    FillRect(want, 14, 10, 2, 2, 0xFF0000FFu);
    EXPECT_EQ(Screen(), want) << Diff(Screen(), want);
    // Setting another surface resets the first target on the way; freeing the target
    // surface sends drawing back to the back buffer.
    EXPECT_EQ(Real("surface_create(4, 4)"), 1);
    Do("surface_set_target(0); surface_set_target(1); draw_clear(c_lime); surface_free(1)");
    EXPECT_EQ(Surfaces().target, -1);
    Do("draw_clear(c_white)");
    EXPECT_EQ(Screen(), Filled(16, 12, 0xFFFFFFFFu));
    EXPECT_EQ(Pixels(0)[0], 0xFFFF0000u);
    EXPECT_TRUE(errors.empty());
}

// Scaled and turned with point sampling: each pixel centre taken back into the surface's
// pixels, by the inverse of the turn, must show the pixel it lands in. Centres within
// 0.02 pixels of an edge of the image's pixels could round either way and are not checked.
TEST_F(SurfaceTest, DrawnScaledAndTurned) {
    Use(24, 20);
    const int32_t s = NumberedSurface(4, 3);
    struct Case {
        double x, y, xscale, yscale, angle;
    };
    const Case cases[] = {
        {4, 8, 2, 2, 90},   {12, 10, 3, 1.5, 0},   {20, 2, -2, 3, 0},
        {10, 10, 2, 2, 30}, {12, 10, 2.5, 2, 200},
    };
    for (const Case& c : cases) {
        Draw_Clear(kBlack);
        Do("draw_surface_ext(" + std::to_string(s) + ", " + std::to_string(c.x) + ", " +
           std::to_string(c.y) + ", " + std::to_string(c.xscale) + ", " + std::to_string(c.yscale) +
           ", " + std::to_string(c.angle) + ", c_white, 1)");
        const RImage got = Screen();
        const double a = c.angle * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
        int checked = 0, drawn = 0;
        for (int32_t py = 0; py < got.height; ++py)
            for (int32_t px = 0; px < got.width; ++px) {
                const double dx = px - c.x, dy = py - c.y;
                const double lx = dx * ca - dy * sa, ly = dx * sa + dy * ca;
                const double tx = (lx + 0.5) / c.xscale, ty = (ly + 0.5) / c.yscale;
                auto edge = [](double t) { return std::fabs(t - std::round(t)) < 0.02; };
                if (edge(tx) || edge(ty)) continue;
                ++checked;
                const bool inside = tx > 0 && tx < 4 && ty > 0 && ty < 3;
                const uint32_t want = inside ? Numbered(int32_t(tx), int32_t(ty)) : kBlack;
                drawn += inside;
                EXPECT_EQ(Hex(got.At(px, py)), Hex(want))
                    << "(" << px << ", " << py << ") angle " << c.angle;
            }
        // Most of the surface's scaled area was checked.
        EXPECT_GE(drawn, int(0.6 * 12 * std::fabs(c.xscale * c.yscale))) << c.angle;
        EXPECT_GT(checked, 300);
    }
    EXPECT_TRUE(errors.empty());
}

// The surface's size is the image size of every variant: the part of the texture beyond it
// is not drawn, and stretching scales the surface's own size.
TEST_F(SurfaceTest, VariantsDrawTheSurfacesOwnSize) {
    Use(16, 12);
    const int32_t s = NumberedSurface(3, 2); // in a 4 x 2 texture
    const std::string id = std::to_string(s);
    Do("draw_surface_stretched(" + id +
       ", 1, 1, 6, 4);"
       "draw_surface_part(" +
       id +
       ", 1, 0, 2, 2, 10, 1);"
       "draw_surface_part_ext(" +
       id +
       ", 0, 1, 1, 1, 10, 5, 2, 3, c_white, 1);"
       "draw_surface_stretched_ext(" +
       id +
       ", 12, 9, 3, 2, c_red, 1);"
       "draw_surface_general(" +
       id +
       ", 2, 0, 1, 1, 14, 0, 1, 2, 0, c_white, c_white,"
       " c_white, c_white, 1)");
    RImage want = Filled(16, 12, kBlack);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) want.At(1 + x, 1 + y) = Numbered(x / 2, y / 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x) want.At(10 + x, 1 + y) = Numbered(1 + x, y);
    FillRect(want, 10, 5, 2, 3, Numbered(0, 1));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) want.At(12 + x, 9 + y) = Numbered(x, y) & 0xFFFF0000u;
    FillRect(want, 14, 0, 1, 2, Numbered(2, 0));
    EXPECT_EQ(Screen(), want) << Diff(Screen(), want);

    // Tiled over the room (16 x 12) from (1, 1): copies 3 x 2 apart, up to the edges.
    Draw_Clear(kBlack);
    Do("draw_surface_tiled(" + id + ", 1, 1)");
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) want.At(x, y) = Numbered((x + 2) % 3, (y + 1) % 2);
    EXPECT_EQ(Screen(), want) << Diff(Screen(), want);
    Draw_Clear(kBlack);
    Do("draw_surface_tiled_ext(" + id + ", 0, 0, 2, 1, c_white, 1)");
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 16; ++x) want.At(x, y) = Numbered(x % 6 / 2, y % 2);
    EXPECT_EQ(Screen(), want) << Diff(Screen(), want);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SurfaceTest, PixelsReadBackWithTheirAlpha) {
    const int32_t s = NumberedSurface(3, 2);
    const std::string id = std::to_string(s);
    // getpixel gives the game colour (red in the low byte); outside the surface 0.
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 2, 1)"), 81 + 41 * 256);
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 0, 0)"), 1 + 256);
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 3, 0)"), 0);
    EXPECT_EQ(Real("surface_getpixel(" + id + ", 0, 2)"), 0);
    // Below 0 is raised to 0, as every read-back is.
    EXPECT_EQ(Real("surface_getpixel(" + id + ", -4, 1)"), 1 + 41 * 256);

    ScratchFolder dir;
    auto path = [&](const char* name) { return (dir.Path() / name).string(); };
    // A surface that is half transparent keeps its alpha in a PNG file.
    const int32_t t = int32_t(Real("surface_create(2, 2)"));
    const std::string tid = std::to_string(t);
    Do("surface_set_target(" + tid + "); draw_clear_alpha(c_blue, 0.5); surface_reset_target()");
    Do("surface_save(" + id + ", \"" + path("whole.PNG") +
       "\");"
       "surface_save_part(" +
       id + ", \"" + path("part.bmp") +
       "\", 1, -3, 5, 2);"
       "surface_save(" +
       tid + ", \"" + path("alpha.png") + "\")");
    std::string error;
    platform::RPngImage png;
    std::vector<uint8_t> file = ReadFile(path("whole.PNG"));
    ASSERT_TRUE(platform::DecodePNG(file.data(), file.size(), png, error)) << error;
    EXPECT_EQ(png.width, 3);
    EXPECT_EQ(png.height, 2);
    EXPECT_EQ(png.pixels, Pixels(s));
    EXPECT_EQ(png.pixels[5], Numbered(2, 1));
    file = ReadFile(path("alpha.png"));
    ASSERT_TRUE(platform::DecodePNG(file.data(), file.size(), png, error)) << error;
    EXPECT_EQ(png.pixels, std::vector<uint32_t>(4, 0x800000FFu));
    // The part starts at (1, 0) and is cut to the surface: 2 x 2.
    file = ReadFile(path("part.bmp"));
    platform::RDecodedImage bmp;
    ASSERT_TRUE(platform::DecodeBMP(file.data(), file.size(), bmp));
    EXPECT_EQ(bmp.width, 2);
    EXPECT_EQ(bmp.height, 2);
    EXPECT_EQ(bmp.pixels, (std::vector<uint32_t>{Numbered(1, 0), Numbered(2, 0), Numbered(1, 1),
                                                 Numbered(2, 1)}));

    // Alpha 0 everywhere: the PNG is made opaque.
    Do("surface_set_target(" + tid +
       "); draw_clear_alpha(c_lime, 0); surface_reset_target();"
       "surface_save(" +
       tid + ", \"" + path("clear.png") + "\")");
    file = ReadFile(path("clear.png"));
    ASSERT_TRUE(platform::DecodePNG(file.data(), file.size(), png, error)) << error;
    EXPECT_EQ(png.pixels, std::vector<uint32_t>(4, 0xFF00FF00u));
    // Nothing inside the surface: no file.
    Do("surface_save_part(" + id + ", \"" + path("none.png") + "\", 3, 0, 2, 2)");
    EXPECT_FALSE(std::filesystem::exists(path("none.png")));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SurfaceTest, CopiesAreClippedAgainstBothSurfaces) {
    const int32_t src = NumberedSurface(4, 3);
    const int32_t dst = int32_t(Real("surface_create(6, 4)"));
    const std::string s = std::to_string(src), d = std::to_string(dst);
    // Each case: the call, and which destination pixels come from which source pixel
    // (a source rectangle to a destination corner); everything else stays grey.
    struct Case {
        std::string call;
        int32_t sx, sy, w, h, dx, dy;
    };
    const Case cases[] = {
        // The first two columns cut off.
        {"surface_copy(" + d + ", -2, 1, " + s + ")", 2, 0, 2, 3, 0, 1},
        // A source part left of the source moves the destination along.
        {"surface_copy_part(" + d + ", 1, 0, " + s + ", -1, 1, 3, 5)", 0, 1, 2, 2, 2, 0},
        // Cut by the destination's right and bottom edges.
        {"surface_copy(" + d + ", 5, 3, " + s + ")", 0, 0, 1, 1, 5, 3},
        {"surface_copy_part(" + d + ", 0, 0, " + s + ", 1, 1, 2, 1)", 1, 1, 2, 1, 0, 0},
        // Nothing left.
        {"surface_copy(" + d + ", 6, 0, " + s + ")", 0, 0, 0, 0, 0, 0},
        {"surface_copy_part(" + d + ", 0, 0, " + s + ", 4, 0, 2, 2)", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Do("surface_set_target(" + d +
           "); draw_clear(make_color_rgb(64, 64, 64));"
           "surface_reset_target()");
        Do(c.call);
        std::vector<uint32_t> want(24, kGrey);
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x)
                want[size_t(c.dy + y) * 6 + size_t(c.dx + x)] = Numbered(c.sx + x, c.sy + y);
        EXPECT_EQ(Pixels(dst), want) << c.call;
    }
    // A surface copied onto itself.
    Do("surface_copy_part(" + s + ", 1, 0, " + s + ", 0, 0, 2, 1)");
    EXPECT_EQ(Real("surface_getpixel(" + s + ", 0, 0)"), 1 + 256);
    EXPECT_EQ(Real("surface_getpixel(" + s + ", 1, 0)"), 1 + 256);
    EXPECT_EQ(Real("surface_getpixel(" + s + ", 2, 0)"), 41 + 256);
    EXPECT_EQ(Real("surface_getpixel(" + s + ", 3, 0)"), 121 + 256);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SurfaceTest, MissingSurfacesAreReported) {
    const int32_t s = int32_t(Real("surface_create(2, 2)"));
    const std::string id = std::to_string(s);
    const char* kMissing = "Trying to use non-existing surface.";
    const std::pair<std::string, std::string> cases[] = {
        {"draw_surface(9, 0, 0)", kMissing},
        {"draw_surface_ext(9, 0, 0, 1, 1, 0, c_white, 1)", kMissing},
        {"draw_surface_stretched(9, 0, 0, 2, 2)", kMissing},
        {"draw_surface_stretched_ext(9, 0, 0, 2, 2, c_white, 1)", kMissing},
        {"draw_surface_part(9, 0, 0, 1, 1, 0, 0)", kMissing},
        {"draw_surface_part_ext(9, 0, 0, 1, 1, 0, 0, 1, 1, c_white, 1)", kMissing},
        {"draw_surface_general(9, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 1)", kMissing},
        {"draw_surface_tiled(9, 0, 0)", kMissing},
        {"draw_surface_tiled_ext(9, 0, 0, 1, 1, c_white, 1)", kMissing},
        {"surface_getpixel(-1, 0, 0)", kMissing},
        {"surface_save(9, \"a.png\")", kMissing},
        {"surface_save_part(9, \"a.png\", 0, 0, 1, 1)", kMissing},
        {"surface_copy(9, 0, 0, " + id + ")", kMissing},
        {"surface_copy(" + id + ", 0, 0, 9)", kMissing},
        {"surface_copy_part(" + id + ", 0, 0, 9, 0, 0, 1, 1)", kMissing},
        {"surface_save(" + id + ", \"\")", "Trying to save surface to empty image file name."},
        {"surface_save_part(" + id + ", \"\", 0, 0, 1, 1)",
         "Trying to save surface to empty image file name."},
    };
    for (const auto& [call, message] : cases) {
        errors.clear();
        Do(call);
        EXPECT_EQ(Messages(), std::vector<std::string>{message}) << call;
    }
    // The others answer quietly.
    errors.clear();
    Do("surface_free(9); surface_exists(9); surface_get_width(9); surface_set_target(9);"
       "surface_reset_target()");
    EXPECT_TRUE(errors.empty());
}

TEST_F(SurfaceTest, EachVariantTakesItsBackgroundCounterpartsArguments) {
    for (const char* suffix : {"", "_ext", "_stretched", "_stretched_ext", "_part", "_part_ext",
                               "_general", "_tiled", "_tiled_ext"}) {
        const int32_t surface = FindBuiltInFunction(std::string("draw_surface") + suffix);
        const int32_t back = FindBuiltInFunction(std::string("draw_background") + suffix);
        ASSERT_GE(surface, 0) << suffix;
        EXPECT_EQ(DeclaredArgCount(surface), DeclaredArgCount(back)) << suffix;
    }
}

TEST_F(SurfaceTest, ADeviceResetLosesThemAll) {
    Use(8, 8);
    Do("surface_create(4, 4); surface_create(2, 2); surface_set_target(1)");
    ASSERT_TRUE(Display_ResetDevice());
    EXPECT_EQ(Real("surface_exists(0) + surface_exists(1)"), 0);
    EXPECT_EQ(Surfaces().target, -1);
    EXPECT_EQ(Real("surface_reset_target()"), 0);
    // Drawing goes to the back buffer again, and the slots are free.
    Do("draw_clear(c_red)");
    EXPECT_EQ(Screen(), Filled(8, 8, 0xFFFF0000u));
    EXPECT_EQ(Real("surface_create(4, 4)"), 0);
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace quarrow::test
