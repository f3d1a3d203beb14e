// What emitters, attractors, deflectors, changers and destroyers do to the particles of
// their system, one update at a time.
#include "Particle_Fixture.h"

#include <cmath>

namespace quarrow::test {
namespace {

class ParticleObjects : public ParticleTest {
  protected:
    // A system `ps` and a type `pt` that stands still and lives long.
    void Still() {
        Do("ps = part_system_create(); pt = part_type_create(); part_type_life(pt, 1000, 1000)");
    }
    RParticle& One() {
        EXPECT_EQ(Parts().size(), 1u);
        static RParticle none;
        return Parts().empty() ? none : Parts()[0];
    }
};

TEST_F(ParticleObjects, AttractorsPushByKind) {
    struct Case {
        int kind;
        bool additive;
        double distance;
        double moved, speed;
    };
    // From 50 pixels away, force 2: the constant kind pushes 2, the linear one 2 * 50/100,
    // the quadratic one 2 * (50/100)^2; out of reach nothing. A push that is not additive
    // moves the particle this step only.
    const Case cases[] = {
        {0, true, 100, 2, 2},  {1, true, 100, 1, 1}, {2, true, 100, 0.5, 0.5},
        {1, false, 100, 1, 0}, {0, true, 40, 0, 0},  {2, false, 100, 0.5, 0},
    };
    for (const Case& c : cases) {
        Still();
        Do("at = part_attractor_create(ps); part_attractor_position(ps, at, 50, 0);"
           "part_attractor_force(ps, at, 2, " +
           std::to_string(c.distance) + ", " + std::to_string(c.kind) + ", " +
           std::to_string(c.additive) +
           "); part_particles_create(ps, 0, 0, pt, 1);"
           "part_system_update(ps)");
        const RParticle& p = One();
        EXPECT_NEAR(p.x, c.moved, 1e-12) << c.kind << c.additive << c.distance;
        EXPECT_NEAR(p.y, 0, 1e-12);
        EXPECT_NEAR(p.speed, c.speed, 1e-12) << c.kind << c.additive << c.distance;
    }
}

TEST_F(ParticleObjects, DeflectorsMirrorTheStep) {
    struct Case {
        int kind;
        double x, y, direction;
        double xmin, xmax, ymin, ymax;
        double wantX, wantY, wantDirection;
    };
    // A falling particle 5 above the top edge moves 10 and ends 5 inside; the step is
    // mirrored about where it began, so it rises to 10 above its start, and turns to 90.
    const Case cases[] = {
        {0, 50, 95, 270, 0, 100, 100, 110, 50, 85, 90},
        {1, 95, 50, 0, 100, 110, 0, 100, 85, 50, 180},
        {1, 15, 50, 180, 0, 10, 0, 100, 25, 50, 0},
        // Not inside the box: nothing changes.
        {0, 50, 80, 270, 0, 100, 100, 110, 50, 90, 270},
    };
    for (const Case& c : cases) {
        Still();
        Do("part_type_speed(pt, 10, 10, 0, 0); part_type_direction(pt, " +
           std::to_string(c.direction) + ", " + std::to_string(c.direction) +
           ", 0, 0); df = part_deflector_create(ps); part_deflector_kind(ps, df, " +
           std::to_string(c.kind) + "); part_deflector_friction(ps, df, 3);" +
           "part_deflector_region(ps, df, " + std::to_string(c.xmin) + ", " +
           std::to_string(c.xmax) + ", " + std::to_string(c.ymin) + ", " + std::to_string(c.ymax) +
           "); part_particles_create(ps, " + std::to_string(c.x) + ", " + std::to_string(c.y) +
           ", pt, 1); part_system_update(ps)");
        const RParticle& p = One();
        const bool hit = c.wantDirection != c.direction;
        EXPECT_NEAR(p.x, c.wantX, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.wantY, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(p.direction, c.wantDirection, 1e-9) << c.x << "," << c.y;
        EXPECT_EQ(p.speed, hit ? 7 : 10);
    }
}

TEST_F(ParticleObjects, ChangersByKind) {
    struct Case {
        int kind;
        double speed, direction, size;
        int32_t colour;
    };
    // From type a (speed 1, direction 0, size 1, red) to type b (5, 90, 2, blue).
    const Case cases[] = {
        {0, 5, 90, 2, 0xFF0000}, // all: a new particle of b
        {1, 1, 0, 2, 0xFF0000},  // shape: b's looks, a's motion
        {2, 5, 90, 1, 0x0000FF}, // motion: b's motion, a's looks
    };
    for (const Case& c : cases) {
        Do("ps = part_system_create(); a = part_type_create(); b = part_type_create();"
           "part_type_speed(a, 1, 1, 0, 0); part_type_color1(a, c_red);"
           "part_type_speed(b, 5, 5, 0, 0); part_type_direction(b, 90, 90, 0, 0);"
           "part_type_size(b, 2, 2, 0, 0); part_type_color1(b, c_blue);"
           "ch = part_changer_create(ps); part_changer_region(ps, ch, 0, 100, 0, 100, 1);"
           "part_changer_types(ps, ch, a, b); part_changer_kind(ps, ch, " +
           std::to_string(c.kind) +
           ");"
           // In the ellipse, in the box's corner outside it, and of another type.
           "part_particles_create(ps, 50, 50, a, 1); part_particles_create(ps, 3, 3, a, 1);"
           "part_particles_create(ps, 60, 60, b, 1); part_system_update(ps)");
        ASSERT_EQ(Parts().size(), 3u);
        const RParticle& p = Parts()[0];
        EXPECT_EQ(p.type, int32_t(Num("b"))) << c.kind;
        EXPECT_NEAR(p.speed, c.speed, 1e-12) << c.kind;
        EXPECT_NEAR(p.direction, c.direction, 1e-12) << c.kind;
        EXPECT_NEAR(p.size, c.size, 1e-12) << c.kind;
        EXPECT_EQ(p.colour, c.colour) << c.kind;
        EXPECT_EQ(Parts()[1].type, int32_t(Num("a"))) << c.kind;
        EXPECT_EQ(Parts()[1].colour, 0x0000FF);
        EXPECT_EQ(Parts()[2].type, int32_t(Num("b")));
    }
}

TEST_F(ParticleObjects, DestroyersByShape) {
    struct Case {
        int shape;
        std::vector<double> survivors; // x of each, in order
    };
    // At the centre, on the top edge's middle, inside the ellipse but not the diamond, and in
    // the corner.
    const Case cases[] = {
        {0, {}},
        {3, {}},
        {1, {5}},
        {2, {20, 5}},
    };
    for (const Case& c : cases) {
        Still();
        Do("ds = part_destroyer_create(ps); part_destroyer_region(ps, ds, 0, 100, 0, 100, " +
           std::to_string(c.shape) +
           ");"
           "part_particles_create(ps, 50, 50, pt, 1); part_particles_create(ps, 50, 0, pt, 1);"
           "part_particles_create(ps, 20, 20, pt, 1); part_particles_create(ps, 5, 5, pt, 1);"
           "part_particles_create(ps, 150, 50, pt, 1); part_system_update(ps)");
        std::vector<double> got;
        for (const RParticle& p : Parts())
            if (p.x != 150) got.push_back(p.x);
        EXPECT_EQ(got, c.survivors) << c.shape;
        EXPECT_EQ(Parts().back().x, 150);
    }
}

TEST_F(ParticleObjects, EmitterBurstsFillTheirShapes) {
    // An ellipse burst of 100 makes exactly 100, all inside it; a diamond's inside it; a
    // line's on the diagonal.
    Still();
    Do("em = part_emitter_create(ps)");
    for (int shape : {1, 2, 3}) {
        Do("part_particles_clear(ps); part_emitter_region(ps, em, 100, 300, 50, 100, " +
           std::to_string(shape) + ", 0); part_emitter_burst(ps, em, pt, 100)");
        ASSERT_EQ(Parts().size(), 100u) << shape;
        for (const RParticle& p : Parts()) {
            const double u = (p.x - 200) / 100, v = (p.y - 75) / 25;
            if (shape == 1) {
                EXPECT_LE(u * u + v * v, 1 + 1e-12);
            } else if (shape == 2) {
                EXPECT_LE(std::fabs(u) + std::fabs(v), 1 + 1e-12);
            } else {
                EXPECT_NEAR(p.y - 50, (p.x - 100) / 4, 1e-9);
            }
        }
    }
    // How far from the middle the places lie on average, by distribution (line shape, so
    // both coordinates come from the distribution itself).
    struct Spread {
        int distribution;
        double low, high;
    };
    const Spread spreads[] = {{0, 0.22, 0.28}, {1, 0.10, 0.17}, {2, 0.32, 0.42}};
    for (const Spread& s : spreads) {
        Do("part_particles_clear(ps); part_emitter_region(ps, em, 0, 1, 0, 1, 3, " +
           std::to_string(s.distribution) + "); part_emitter_burst(ps, em, pt, 2000)");
        double sum = 0;
        for (const RParticle& p : Parts()) sum += std::fabs(p.x - 0.5);
        EXPECT_GT(sum / 2000, s.low) << s.distribution;
        EXPECT_LT(sum / 2000, s.high) << s.distribution;
    }
}

TEST_F(ParticleObjects, StreamsBurstEveryUpdate) {
    Still();
    Do("em = part_emitter_create(ps); part_emitter_region(ps, em, 0, 10, 0, 10, 0, 0);"
       "part_emitter_stream(ps, em, pt, 3)");
    for (int i = 1; i <= 3; ++i) {
        Do("part_system_update(ps)");
        EXPECT_EQ(Num("part_particles_count(ps)"), 3 * i);
    }
    // Negative: one in |n| updates on average.
    Do("part_particles_clear(ps); part_emitter_stream(ps, em, pt, -4)");
    for (int i = 0; i < 400; ++i) Do("part_system_update(ps)");
    EXPECT_GT(Num("part_particles_count(ps)"), 70);
    EXPECT_LT(Num("part_particles_count(ps)"), 130);
    Do("part_emitter_clear(ps, em); part_particles_clear(ps); part_system_update(ps)");
    EXPECT_EQ(Num("part_particles_count(ps)"), 0);
}

} // namespace
} // namespace quarrow::test
