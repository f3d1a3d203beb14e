// The update of a system step by step: a particle without randomness computed by hand, the
// random draws of a new particle in their order, seeded runs traced twice, spawning on
// steps and deaths, and the bounds on how many particles a system holds.
#include "Particle_Fixture.h"

#include <cmath>

namespace quarrow::test {
namespace {

TEST_F(ParticleTest, OneParticleByHandUntilItDies) {
    Do("ps = part_system_create(); pt = part_type_create(); dt = part_type_create();"
       "part_type_life(pt, 10, 10); part_type_speed(pt, 2, 2, 0, 0);"
       "part_type_gravity(pt, 0.5, 270); part_type_size(pt, 1, 1, 0.1, 0);"
       "part_type_color2(pt, 0, 200); part_type_alpha2(pt, 1, 0); part_type_death(pt, 3, dt)");
    uint32_t seed = RandomSeed();
    Do("part_particles_create(ps, 10, 20, pt, 1)");
    // Every range is empty: the random phase is the one draw.
    Next(seed);
    EXPECT_EQ(RandomSeed(), seed);
    ASSERT_EQ(Parts().size(), 1u);
    for (int k = 1; k <= 9; ++k) {
        Do("part_system_update(ps)");
        ASSERT_EQ(Num("part_particles_count(ps)"), 1) << k;
        const RParticle& p = Parts()[0];
        // Gravity adds half a pixel a step downwards to a velocity of (2, 0).
        EXPECT_NEAR(p.x, 10 + 2.0 * k, 1e-9) << k;
        EXPECT_NEAR(p.y, 20 + 0.25 * k * (k + 1), 1e-9) << k;
        EXPECT_NEAR(p.xprev, 10 + 2.0 * (k - 1), 1e-9) << k;
        EXPECT_NEAR(p.speed, std::hypot(2.0, 0.5 * k), 1e-9) << k;
        EXPECT_NEAR(p.direction, 360 - std::atan2(0.5 * k, 2.0) * 180 / M_PI, 1e-9) << k;
        EXPECT_NEAR(p.size, 1 + 0.1 * k, 1e-9) << k;
        EXPECT_NEAR(p.alpha, 1 - 0.1 * k, 1e-9) << k;
        EXPECT_EQ(p.colour, 20 * k) << k;
        EXPECT_EQ(p.age, k);
    }
    // The tenth update ends its life: three death particles where it was last.
    Do("part_system_update(ps)");
    ASSERT_EQ(Parts().size(), 3u);
    for (const RParticle& p : Parts()) {
        EXPECT_EQ(p.type, int32_t(Num("dt")));
        EXPECT_NEAR(p.x, 28, 1e-9);
        EXPECT_NEAR(p.y, 42.5, 1e-9);
    }
}

TEST_F(ParticleTest, ColoursAndAlphasOverLife) {
    Do("ps = part_system_create(); pt = part_type_create(); part_type_life(pt, 10, 10);"
       "part_type_color3(pt, 0, 100, 200); part_type_alpha3(pt, 0, 1, 0.5);"
       "part_particles_create(ps, 0, 0, pt, 1)");
    struct Case {
        int age;
        int32_t colour;
        double alpha;
    };
    // Three stages: the first half from value 1 to 2, the second from 2 to 3.
    const Case cases[] = {{2, 40, 0.4}, {5, 100, 1.0}, {8, 160, 0.7}};
    int age = 0;
    for (const Case& c : cases) {
        while (age < c.age) {
            Do("part_system_update(ps)");
            ++age;
        }
        ASSERT_EQ(Parts().size(), 1u);
        EXPECT_EQ(Parts()[0].colour, c.colour) << c.age;
        EXPECT_NEAR(Parts()[0].alpha, c.alpha, 1e-12) << c.age;
    }
    // part_type_alpha2(1, 0) passes 0.5 half-way, part_type_alpha1 holds one value.
    Do("part_type_alpha2(pt, 1, 0)");
    const RParticleType& t = *PartType_Get(int32_t(Num("pt")));
    EXPECT_EQ(t.alpha2, 0.5);
    Do("part_type_alpha1(pt, 0.25)");
    EXPECT_EQ(t.alpha1 + t.alpha2 + t.alpha3, 0.75);
}

TEST_F(ParticleTest, RandomDrawsInTheirOrder) {
    Do("ps = part_system_create(); pt = part_type_create();"
       "part_type_speed(pt, 1, 3, 0, 0); part_type_direction(pt, 0, 360, 0, 0);"
       "part_type_orientation(pt, 10, 20, 0, 0, 0); part_type_life(pt, 5, 8);"
       "part_type_color_rgb(pt, 10, 20, 30, 40, 50, 60); part_type_size(pt, 0.5, 1, 0, 0)");
    uint32_t seed = RandomSeed();
    Do("part_particles_create(ps, 100, 50, pt, 2)");
    for (const RParticle& p : Parts()) {
        EXPECT_DOUBLE_EQ(p.speed, 1 + 2 * Next(seed));
        EXPECT_DOUBLE_EQ(p.direction, 360 * Next(seed));
        EXPECT_DOUBLE_EQ(p.orientation, 10 + 10 * Next(seed));
        EXPECT_EQ(p.life, int32_t(std::nearbyint(5 + 3 * Next(seed))));
        const double r = std::nearbyint(10 + 10 * Next(seed));
        const double g = std::nearbyint(30 + 10 * Next(seed));
        const double b = std::nearbyint(50 + 10 * Next(seed));
        EXPECT_EQ(p.colour, int32_t(r + 256 * g + 65536 * b));
        EXPECT_DOUBLE_EQ(p.size, 0.5 + 0.5 * Next(seed));
        EXPECT_EQ(p.phase, int32_t(std::floor(100000 * Next(seed))));
        EXPECT_EQ(p.startImage, 0);
    }
    EXPECT_EQ(RandomSeed(), seed);
    // No gravity, no attractor, no wiggle: one step along the drawn direction.
    const std::vector<RParticle> before = Parts();
    Do("part_system_update(ps)");
    for (size_t i = 0; i < before.size(); ++i) {
        const double a = before[i].direction * M_PI / 180;
        EXPECT_NEAR(Parts()[i].x, 100 + before[i].speed * std::cos(a), 1e-9);
        EXPECT_NEAR(Parts()[i].y, 50 - before[i].speed * std::sin(a), 1e-9);
    }
}

// Positions, colours, sizes and counts of every step of a busy system.
std::string Snapshot(const std::vector<RParticle>& list) {
    std::string out = std::to_string(list.size()) + ":";
    for (const RParticle& p : list)
        out += " " + std::to_string(p.x) + "," + std::to_string(p.y) + "," +
               std::to_string(p.colour) + "," + std::to_string(p.size);
    return out;
}

TEST_F(ParticleTest, SeededRunsTraceTheSame) {
    Do("ps = part_system_create(); pt = part_type_create(); st = part_type_create();"
       "part_type_life(pt, 8, 14); part_type_speed(pt, 0.5, 2, -0.01, 0.5);"
       "part_type_direction(pt, 0, 360, 1, 10); part_type_size(pt, 0.2, 0.6, 0.01, 0.1);"
       "part_type_color_hsv(pt, 0, 255, 100, 255, 200, 255); part_type_step(pt, -3, st);"
       "part_type_life(st, 3, 6); part_type_color_mix(st, c_red, c_blue);"
       "part_type_gravity(st, 0.2, 250);"
       "em = part_emitter_create(ps); part_emitter_region(ps, em, 0, 100, 0, 50, 1, 1);"
       "part_emitter_stream(ps, em, pt, -2)");
    auto run = [&](uint32_t seed) {
        Do("part_particles_clear(ps)");
        SetRandomSeed(seed);
        std::vector<std::string> steps;
        for (int i = 0; i < 40; ++i) {
            Do("part_system_update(ps)");
            steps.push_back(Snapshot(Parts()));
        }
        return steps;
    };
    const auto first = run(7), second = run(7), other = run(8);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, other);
    // The system was busy: the last step held particles of both types.
    bool both[2] = {false, false};
    for (const RParticle& p : Parts()) both[p.type == int32_t(Num("pt")) ? 0 : 1] = true;
    EXPECT_TRUE(both[0] && both[1]) << first.back();
}

TEST_F(ParticleTest, SpawningNumbers) {
    // Step number -5: about one particle every 5 steps.
    Do("ps = part_system_create(); pt = part_type_create(); kid = part_type_create();"
       "part_type_life(pt, 100000, 100000); part_type_life(kid, 100000, 100000);"
       "part_type_step(pt, -5, kid); part_particles_create(ps, 0, 0, pt, 1)");
    for (int i = 0; i < 1000; ++i) Do("part_system_update(ps)");
    const double kids = Num("part_particles_count(ps)") - 1;
    EXPECT_GT(kids, 160);
    EXPECT_LT(kids, 240);
    // Step number 2: two each step, none on the step the parent dies.
    Do("part_particles_clear(ps); part_type_life(pt, 4, 4); part_type_step(pt, 2, kid);"
       "part_particles_create(ps, 0, 0, pt, 1)");
    for (int i = 0; i < 4; ++i) Do("part_system_update(ps)");
    EXPECT_EQ(Num("part_particles_count(ps)"), 6);
}

TEST_F(ParticleTest, ParticlesBornOnDeathWaitForTheNextStep) {
    // A type that leaves two of itself when it dies after one step: the life pass only
    // visits the particles it began with, so the count doubles once per update.
    Do("ps = part_system_create(); pt = part_type_create(); part_type_life(pt, 1, 1);"
       "part_type_death(pt, 2, pt); part_particles_create(ps, 0, 0, pt, 1)");
    for (int step = 1; step <= 6; ++step) {
        Do("part_system_update(ps)");
        EXPECT_EQ(Num("part_particles_count(ps)"), std::pow(2, step)) << step;
    }
}

TEST_F(ParticleTest, CountsAreBoundedWithAnError) {
    Do("ps = part_system_create(); pt = part_type_create(); part_type_life(pt, 1000, 1000);"
       "em = part_emitter_create(ps); part_emitter_region(ps, em, 0, 10, 0, 10, 0, 0)");
    const char* cases[] = {
        "part_particles_create(ps, 0, 0, pt, 1000000000000)",
        "part_emitter_burst(ps, em, pt, 1000000000000)",
        // One dying particle asking for more than fit.
        ("part_type_life(pt, 1, 1); part_type_death(pt, 5000000, pt);"
         "part_particles_create(ps, 0, 0, pt, 1); part_system_update(ps)"),
    };
    for (const char* c : cases) {
        errors.clear();
        Do(std::string("part_particles_clear(ps); part_type_life(pt, 1000, 1000);") + c);
        EXPECT_TRUE(ErrorsContain("Too many particles in a particle system.")) << c;
        EXPECT_GE(Num("part_particles_count(ps)"), double(kMaxParticles) - 1) << c;
        EXPECT_LE(Num("part_particles_count(ps)"), double(kMaxParticles)) << c;
    }
    Do("part_particles_clear(ps)");
}

TEST_F(ParticleTest, TablesHandOutFreeSlotsAndIgnoreMissingIds) {
    EXPECT_EQ(Num("part_system_create()"), 0);
    EXPECT_EQ(Num("part_system_create()"), 1);
    Do("part_system_destroy(0)");
    EXPECT_EQ(Num("part_system_exists(0)"), 0);
    EXPECT_EQ(Num("part_system_create()"), 0);
    EXPECT_EQ(Num("part_type_create()"), 0);
    EXPECT_EQ(Num("part_type_exists(0)"), 1);
    EXPECT_EQ(Num("part_emitter_create(1)"), 0);
    EXPECT_EQ(Num("part_emitter_create(1)"), 1);
    Do("part_emitter_destroy(1, 0)");
    EXPECT_EQ(Num("part_emitter_exists(1, 0)"), 0);
    EXPECT_EQ(Num("part_emitter_create(1)"), 0);
    Do("part_emitter_destroy_all(1)");
    EXPECT_EQ(Num("part_emitter_exists(1, 1)"), 0);
    // Nothing happens and nothing is answered for what does not exist.
    const char* missing[] = {"part_particles_count(7)", "part_type_exists(-1)",
                             "part_emitter_exists(7, 0)", "part_changer_create(9)",
                             "part_particles_create(0, 0, 0, 5, 3)"};
    for (const char* m : missing) EXPECT_EQ(Num(m), 0) << m;
    EXPECT_EQ(Num("part_particles_count(0)"), 0);
    EXPECT_TRUE(errors.empty());
    // Clear restores a system's defaults and drops its region objects.
    Do("part_system_depth(0, 5); part_system_automatic_draw(0, 0); part_deflector_create(0);"
       "part_type_shape(0, 3); part_particles_create(0, 0, 0, 0, 2); part_system_clear(0)");
    const RParticleSystem& s = *PartSystem_Get(0);
    EXPECT_EQ(s.depth, 0);
    EXPECT_TRUE(s.autoDraw);
    EXPECT_TRUE(s.particles.empty() && s.deflectors.empty());
    Do("part_type_clear(0)");
    EXPECT_EQ(PartType_Get(0)->shape, 0);
}

} // namespace
} // namespace quarrow::test
