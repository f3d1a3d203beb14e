// Particles drawn: the shape pictures, golden images on the headless device, the quads as
// batches on the recording device, and systems among a room's instances by depth. Systems
// are drawn with interpolation on; every texel centre meets a pixel centre, which the
// software rasteriser's fixed-point texture coordinates hit to within 3 of 255 per channel
// (the tolerance of the pixel checks).
#include "Particle_Fixture.h"

#include "graphics/Graphics_Texture.h"
#include "graphics/Particle_Form.h"
#include "graphics/Room_Paint.h"

namespace quarrow::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr int kTolerance = 3;

// The pixels that differ by more than the tolerance.
std::string Far(const RImage& got, const RImage& want) {
    std::string s;
    for (size_t i = 0; i < want.pixels.size() && i < got.pixels.size(); ++i)
        if (!Near(got.pixels[i], want.pixels[i], kTolerance) && s.size() < 2000)
            s += "(" + std::to_string(i % size_t(want.width)) + "," +
                 std::to_string(i / size_t(want.width)) + ") got " + Hex(got.pixels[i]) + " want " +
                 Hex(want.pixels[i]) + "\n";
    return s;
}

TEST(ParticleForm, ShapePictures) {
    // The pixel is the origin alone; the square 48 x 48 about it.
    const TParticlePicture pixel = ParticleForm_Picture(0), square = ParticleForm_Picture(2);
    for (int y = 0; y < kParticleFormSize; ++y)
        for (int x = 0; x < kParticleFormSize; ++x) {
            const size_t i = size_t(y * kParticleFormSize + x);
            EXPECT_EQ(pixel[i], x == 32 && y == 32 ? 255 : 0);
            EXPECT_EQ(square[i], x >= 8 && x < 56 && y >= 8 && y < 56 ? 255 : 0);
        }
    // Every shape shows something, no two alike, the corners empty but for the square's
    // neighbours; beyond the shapes there is nothing.
    for (int s = 0; s < kParticleShapes; ++s) {
        const TParticlePicture p = ParticleForm_Picture(s);
        int lit = 0;
        for (uint8_t v : p) lit += v > 0;
        EXPECT_GT(lit, 0) << s;
        EXPECT_EQ(p[0], 0) << s;
        for (int t = 0; t < s; ++t) EXPECT_NE(p, ParticleForm_Picture(t)) << s << " " << t;
    }
    const TParticlePicture none = ParticleForm_Picture(kParticleShapes);
    for (uint8_t v : none) EXPECT_EQ(v, 0);
}

class ParticleDraw : public ParticleTest {
  protected:
    void SetUp() override {
        ParticleTest::SetUp();
        if (IsSkipped()) return;
        Use(100, 60);
    }
};

TEST_F(ParticleDraw, GoldenImageOfShapesOffsetAndAlpha) {
    Do("ps = part_system_create(); part_system_position(ps, 5, 0);"
       "sq = part_type_create(); part_type_shape(sq, pt_shape_square);"
       "px = part_type_create(); part_type_shape(px, pt_shape_pixel); part_type_color1(px, c_red);"
       "hb = part_type_create(); part_type_shape(hb, pt_shape_pixel);"
       "part_type_color1(hb, c_blue); part_type_alpha1(hb, 0.5);"
       "part_particles_create(ps, 30, 30, sq, 1); part_particles_create(ps, 70, 10, px, 1);"
       "part_particles_create(ps, 80, 20, hb, 1); part_system_drawit(ps)");
    RImage want = Filled(100, 60, kBlack);
    FillRect(want, 11, 6, 48, 48, kWhite);
    FillRect(want, 75, 10, 1, 1, kRed);
    FillRect(want, 85, 20, 1, 1, 0xFF000080u);
    const RImage got = Screen();
    ASSERT_EQ(got.pixels.size(), want.pixels.size());
    EXPECT_EQ(Far(got, want), "");
    // Interpolation was on for the draw only.
    EXPECT_FALSE(Display().states.interpolation);
}

TEST_F(ParticleDraw, OrderAndAdditiveBlending) {
    Do("ps = part_system_create(); r = part_type_create(); part_type_shape(r, pt_shape_pixel);"
       "part_type_color1(r, c_red); b = part_type_create(); part_type_shape(b, pt_shape_pixel);"
       "part_type_color1(b, c_blue); part_particles_create(ps, 10, 10, r, 1);"
       "part_particles_create(ps, 10, 10, b, 1)");
    struct Case {
        bool oldToNew;
        uint32_t pixel;
    };
    for (const Case c : {Case{true, kBlue}, Case{false, kRed}}) {
        Do("draw_clear(c_black); part_system_draw_order(ps, " + std::to_string(c.oldToNew) +
           "); part_system_drawit(ps)");
        EXPECT_PRED3(Near, Screen().pixels[10 * 100 + 10], c.pixel, kTolerance) << c.oldToNew;
    }
    // An additive red over a green: yellow; the blend mode is normal again afterwards.
    Do("draw_clear(c_black); part_particles_clear(ps); part_type_color1(b, c_lime);"
       "part_type_blend(r, 1); part_system_draw_order(ps, 1);"
       "part_particles_create(ps, 10, 10, b, 1); part_particles_create(ps, 10, 10, r, 1);"
       "part_system_drawit(ps)");
    EXPECT_PRED3(Near, Screen().pixels[10 * 100 + 10], kYellow, kTolerance);
    EXPECT_EQ(Display().states.srcBlend, platform::EBlend::SrcAlpha);
    EXPECT_EQ(Display().states.destBlend, platform::EBlend::InvSrcAlpha);
}

TEST_F(ParticleDraw, QuadsGoOutInBatches) {
    platform::RecordingDevice& rec = recorder;
    Display_CreateDevice(&rec, 16, 12, false);
    const int spr =
        Sprite(2, 2, 1, 1, {std::vector<uint32_t>(4, kWhite), std::vector<uint32_t>(4, kRed)});
    // 1000 disks, 3 particles of a sprite that is not animated (all its first image), one
    // disk more: three draws, one per run of particles sharing a texture.
    Do("ps = part_system_create(); d = part_type_create(); part_type_shape(d, pt_shape_disk);"
       "part_type_size(d, 0.5, 0.5, 0, 0); part_type_orientation(d, 90, 90, 0, 0, 0);"
       "part_particles_create(ps, 8, 6, d, 1000); s = part_type_create();"
       "part_type_sprite(s, " +
       std::to_string(spr) +
       ", 0, 0, 0); part_particles_create(ps, 4, 4, s, 3);"
       "part_particles_create(ps, 8, 6, d, 1)");
    rec.ClearLog();
    Do("part_system_drawit(ps)");
    const auto draws = rec.Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0]->primitive, platform::EPrimitive::TriangleList);
    EXPECT_EQ(draws[0]->count, 2000u);
    EXPECT_EQ(draws[1]->count, 6u);
    EXPECT_EQ(draws[2]->count, 2u);
    // A disk of size 0.5 turned a quarter: 32 x 32 about (8, 6), corners as a sprite's.
    const auto& v = draws[0]->vertices;
    EXPECT_NEAR(v[0].x, -8.5, 1e-4);
    EXPECT_NEAR(v[0].y, 22.5, 1e-4);
    EXPECT_EQ(v[0].color, kWhite);
    EXPECT_EQ(v[3].x, v[0].x);
    EXPECT_EQ(v[4].x, v[2].x);
    // Interpolation on around the draws, off again after.
    EXPECT_EQ(draws[0]->state.Texture(platform::ETextureState::MagFilter),
              uint32_t(platform::ETextureFilter::Linear));
    EXPECT_FALSE(Display().states.interpolation);
}

TEST_F(ParticleDraw, SystemsAmongInstancesByDepth) {
    const int spr = SolidSprite(4, 4, kRed);
    const int o = AddObject("o", spr);
    Start();
    room->showColour = false;
    self = Place(o, 30, 30); // depth 0, under the square's middle
    // A system at the instance's depth is drawn before it; above it (lower depth) after it;
    // one not drawn automatically not at all.
    struct Case {
        double depth;
        bool automatic;
        uint32_t centre, edge;
    };
    const Case cases[] = {
        {0, true, kRed, kWhite},
        {-10, true, kWhite, kWhite},
        {10, true, kRed, kWhite},
        {-10, false, kRed, kBlack},
    };
    for (const Case& c : cases) {
        Draw_Clear(kBlack);
        Do("ps = part_system_create(); part_system_depth(ps, " + std::to_string(c.depth) +
           "); part_system_automatic_draw(ps, " + std::to_string(c.automatic) +
           "); sq = part_type_create(); part_type_shape(sq, pt_shape_square);"
           "part_particles_create(ps, 30, 30, sq, 1)");
        Room_Draw(*d, Screen_Painter());
        const RImage got = Screen();
        EXPECT_PRED3(Near, got.pixels[31 * 100 + 31], c.centre, kTolerance) << c.depth;
        EXPECT_PRED3(Near, got.pixels[10 * 100 + 10], c.edge, kTolerance) << c.automatic;
        Do("part_system_destroy(ps)");
    }
}

TEST_F(ParticleDraw, DepthQueriesForRoomDrawing) {
    EXPECT_EQ(Particles_NextDepth(1e300), kNoParticleDepth);
    Do("a = part_system_create(); part_system_depth(a, 5);"
       "b = part_system_create(); part_system_depth(b, -3);"
       "c = part_system_create(); part_system_depth(c, 5.004);"
       "e = part_system_create(); part_system_depth(e, 50); part_system_automatic_draw(e, 0)");
    struct Case {
        double below, next;
    };
    const Case cases[] = {{1e300, 5.004}, {5.004, 5}, {5, -3}, {-3, kNoParticleDepth}};
    for (const Case& c : cases) EXPECT_EQ(Particles_NextDepth(c.below), c.next) << c.below;
    // Drawing depth 5 draws a and c, in index order; the recorder sees their draws.
    platform::RecordingDevice& rec = recorder;
    Display_CreateDevice(&rec, 16, 12, false);
    Do("t = part_type_create(); part_type_shape(t, pt_shape_pixel);"
       "part_particles_create(c, 1, 1, t, 3); part_particles_create(a, 1, 1, t, 1);"
       "part_particles_create(b, 1, 1, t, 4)");
    rec.ClearLog();
    Particles_DrawDepth(5, 0);
    const auto draws = rec.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0]->count, 2u);
    EXPECT_EQ(draws[1]->count, 6u);
}

} // namespace
} // namespace quarrow::test
