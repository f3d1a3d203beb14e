// The ready-made effects (their systems, particle counts, placing and time factor) and the
// particle actions with their slots.
#include "Particle_Fixture.h"

#include "data/Support_Real.h"
#include "graphics/Particle_Effect.h"
#include "script/Code_Function.h"

#include <cmath>

namespace quarrow::test {
namespace {

class ParticleEffects : public ParticleTest {
  protected:
    RParticleSystem* Effects(bool above) {
        return PartSystem_Get(above ? Particles().effectAbove : Particles().effectBelow);
    }
};

TEST_F(ParticleEffects, CountsPerKindAndSize) {
    struct Case {
        int kind;
        int counts[3];
    };
    const Case cases[] = {
        {0, {21, 21, 21}}, {1, {1, 1, 1}},   {2, {1, 1, 1}},  {3, {75, 150, 250}},
        {4, {6, 11, 16}},  {5, {6, 11, 16}}, {6, {1, 1, 1}},  {7, {1, 1, 1}},
        {8, {1, 1, 1}},    {9, {1, 1, 1}},   {10, {2, 5, 9}}, {11, {1, 3, 7}},
    };
    for (const Case& c : cases)
        for (int size = 0; size < 3; ++size) {
            Do("effect_clear(); effect_create_above(" + std::to_string(c.kind) + ", 50, 40, " +
               std::to_string(size) + ", c_red)");
            EXPECT_EQ(Effects(true)->particles.size(), size_t(c.counts[size]))
                << c.kind << " " << size;
            EXPECT_TRUE(Effects(false)->particles.empty());
        }
    // Any other size counts as medium; any other kind does nothing.
    Do("effect_clear(); effect_create_below(ef_firework, 0, 0, 7, c_red);"
       "effect_create_below(12, 0, 0, 1, c_red)");
    EXPECT_EQ(Effects(false)->particles.size(), 150u);
    EXPECT_EQ(Effects(false)->depth, 100000);
    EXPECT_EQ(Effects(true)->depth, -100000);
    // 35 types of their own, made once.
    EXPECT_EQ(Particles().effectTypes.size(), 35u);
    EXPECT_EQ(Particles().types.size(), 35u);
    Do("effect_clear()");
    EXPECT_TRUE(Effects(false)->particles.empty());
}

TEST_F(ParticleEffects, ExplosionColoursAndPlaces) {
    Do("effect_create_below(ef_explosion, 50, 40, 1, c_red)");
    const auto& list = Effects(false)->particles;
    ASSERT_EQ(list.size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(list[i].colour, 255);
        EXPECT_EQ(list[i].x, 50);
        EXPECT_EQ(list[i].speed, 4);
        EXPECT_GE(list[i].life, 12);
        EXPECT_LE(list[i].life, 17);
    }
    EXPECT_EQ(list[20].colour, 0);
    EXPECT_EQ(list[20].life, 17);
    // Smoke spreads about the point by whole pixels within d = 15.
    Do("effect_clear(); effect_create_below(ef_smoke, 50, 40, 1, c_red)");
    for (const RParticle& p : list) {
        EXPECT_EQ(p.x, std::floor(p.x));
        EXPECT_GE(p.x, 35);
        EXPECT_LT(p.x, 65);
        EXPECT_GE(p.y, 25);
        EXPECT_LT(p.y, 55);
    }
    // Rain starts above the room anywhere along 1.2 of its width; the call's point unused.
    Do("effect_clear(); effect_create_below(ef_rain, 5000, 5000, 2, c_red)");
    ASSERT_EQ(list.size(), 9u);
    for (const RParticle& p : list) {
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, 1.2 * room->width);
        EXPECT_EQ(p.y, std::floor(p.y));
        EXPECT_GE(p.y, -30);
        EXPECT_LE(p.y, -11);
        EXPECT_EQ(p.life, RoundToInt32(0.2 * room->height));
    }
}

TEST_F(ParticleEffects, TimeFactorScalesSpeedsAndLives) {
    struct Case {
        int32_t speed, fps;
        double factor;
    };
    const Case cases[] = {
        {30, 30, 1}, {60, 25, 1}, {60, 60, 0.5}, {60, 55, 0.5}, {60, 40, 0.75}, {100, 50, 0.6},
    };
    for (const Case& c : cases) {
        room->speed = c.speed;
        World().fps = c.fps;
        EXPECT_DOUBLE_EQ(Effect_TimeFactor(), c.factor) << c.speed << " " << c.fps;
    }
    // At 60 steps a second an explosion's particles are twice as fast and live twice as long.
    room->speed = 60;
    World().fps = 60;
    Do("effect_create_above(ef_explosion, 0, 0, 0, c_white)");
    const RParticle& p = Effects(true)->particles[0];
    EXPECT_EQ(p.speed, 1);
    EXPECT_GE(p.life, 20);
    EXPECT_LE(p.life, 30);
    EXPECT_EQ(PartType_Get(p.type)->speedIncr, -0.05);
}

TEST_F(ParticleEffects, ActionsUseTheirSlots) {
    // Without an emitter in the slot a burst is an error.
    Do("action_partemit_burst(0, 0, 5)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The particle emitter must first be created."), std::string::npos);
    Do("action_partsyst_create(-4.6); action_parttype_create(2, pt_shape_disk, -1, 1, 2, 0.1);"
       "action_parttype_life(2, 5, 5); action_parttype_speed(2, 3, 3, 90, 90, 0.5);"
       "action_parttype_color(2, 1, c_red, c_blue, 1, 0);"
       "action_parttype_life(3, 1, 1); action_parttype_secondary(2, 3, 0, 15, 0);"
       "action_partemit_create(4, ps_shape_rectangle, 10, 10, 20, 20);"
       "action_partemit_burst(4, 2, 3)");
    RParticleState& st = Particles();
    const RParticleSystem& s = *PartSystem_Get(st.actionSystem);
    EXPECT_EQ(s.depth, -5);
    ASSERT_EQ(s.particles.size(), 3u);
    const RParticleType& t = *PartType_Get(st.actionTypes[2]);
    EXPECT_EQ(t.shape, 1);
    EXPECT_EQ(t.colourKind, 1);
    EXPECT_EQ(t.speedIncr, -0.5);
    EXPECT_EQ(t.alpha2, 0.5);
    // The secondary types are those the slots hold: slot 3's, and none in slot 15.
    EXPECT_GE(st.actionTypes[3], 0);
    EXPECT_EQ(t.stepType, st.actionTypes[3]);
    EXPECT_EQ(t.deathType, -1);
    for (const RParticle& p : s.particles) {
        EXPECT_EQ(p.x, 10);
        EXPECT_EQ(p.y, 20);
        EXPECT_EQ(p.speed, 3);
    }
    // A stream bursts at each update; destroying the emitter empties its slot.
    Do("action_partemit_stream(4, 2, 2); part_system_update(" + std::to_string(st.actionSystem) +
       ")");
    EXPECT_EQ(PartSystem_Get(st.actionSystem)->particles.size(), 5u);
    Do("action_partemit_destroy(4)");
    EXPECT_EQ(st.actionEmitters[4], -1);
    Do("action_partsyst_clear()");
    EXPECT_TRUE(PartSystem_Get(st.actionSystem)->particles.empty());
    // A new system start forgets the slots without destroying what they held.
    const int32_t old = st.actionTypes[2];
    Do("action_partsyst_create(0)");
    EXPECT_EQ(st.actionTypes[2], -1);
    EXPECT_TRUE(PartType_Get(old));
    Do("action_partsyst_destroy()");
    EXPECT_EQ(st.actionSystem, -1);
    // The effect action, relative to the caller.
    self->x = 100;
    self->y = 7;
    ArgumentRelative() = true;
    Do("action_effect(ef_star, 1, 2, 0, c_red, 1)");
    ArgumentRelative() = false;
    ASSERT_EQ(Effects(true)->particles.size(), 1u);
    EXPECT_EQ(Effects(true)->particles[0].x, 101);
    EXPECT_EQ(Effects(true)->particles[0].y, 9);
}

} // namespace
} // namespace quarrow::test
