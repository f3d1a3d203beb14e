/*
 * Builds the ready-made effects into two shared particle systems, one drawn below the instances
 * and one above. Each call makes sure both systems exist and fetches or remakes the pooled type
 * for its kind and size. It resets that type to defaults and sets its shape, sizes, speeds, alphas
 * and lives. Only then does it look up the system and emit particles into it. Lives are divided,
 * and speeds and growth multiplied, by Effect_TimeFactor. Rain and snow spawn along the top of the
 * room instead of at (x, y).
 */
#include "graphics/Particle_Effect.h"

#include "data/Support_Real.h"
#include "graphics/Particle_Main.h"
#include "script/Function_Math.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

namespace quarrow {

namespace {

// Where each kind's types start among the effect types: explosion (3 main, 3 core), then
// three each for ring ... cloud (the firework uses its first only), one each for rain, snow.
constexpr int kExplosion = 0, kCore = 3, kRing = 6, kEllipse = 9, kFirework = 12, kSmoke = 15,
              kSmokeUp = 18, kStar = 21, kSpark = 24, kFlare = 27, kCloud = 30, kRain = 33,
              kSnow = 34, kTypes = 35;

// A system that still exists is reused as it is, depth included. Otherwise a new one is made, its
// id is written back through the reference, and it is given `depth`.
int32_t EffectSystem(int32_t& id, double depth) {
    if (!PartSystem_Get(id)) {
        id = PartSystem_Create();
        PartSystem_Get(id)->depth = depth;
    }
    return id;
}

// The effect type at `index`, set back to a new type's defaults (made again if destroyed).
int32_t Fresh(int index) {
    RParticleState& st = Particles();
    // The first call makes all 35 types at once, so every index below kTypes is valid from then
    // on. A type destroyed since is remade below, and its new id is written back into the table.
    if (st.effectTypes.empty())
        for (int i = 0; i < kTypes; ++i) st.effectTypes.push_back(PartType_Create());
    int32_t& id = st.effectTypes[size_t(index)];
    if (!PartType_Get(id)) id = PartType_Create();
    RParticleType& t = *PartType_Get(id);
    // The reset drops values that an earlier call set for another size. `exists` is set again
    // because the reset replaces it too.
    t = RParticleType{};
    t.exists = true;
    return id;
}

// Lives grow as the factor shrinks. At factor 0.5 (60 steps per second), a 15-step life becomes 30
// steps.
int32_t Life(double steps, double f) {
    return RoundToInt32(steps / f);
}

// Every particle made here gets the caller's colour in place of the type's own colour.
void Make(RParticleSystem& s, int32_t type, double x, double y, int64_t n, int32_t colour) {
    Particles_Create(s, type, x, y, n, colour);
}

// With no current room, the width and height are 0. Weather then spawns only at x = -shift, and
// weather lives round to 0.
double RoomWidth() {
    return World().room ? World().room->width : 0;
}
double RoomHeight() {
    return World().room ? World().room->height : 0;
}

// Falling weather starts above the room, anywhere along 1.2 of its width.
void Weather(RParticleSystem& s, int32_t type, int64_t n, double shift, int32_t colour) {
    for (int64_t i = 0; i < n; ++i) {
        // With a room 640 wide, x falls in 0 to 768 for rain. Snow, with shift 60, falls in -60 to
        // 708, so its sideways drift can still reach both edges.
        const double x = RandomReal() * 1.2 * RoomWidth() - shift;
        const double y = -30.0 + RandomBelow(20);
        Make(s, type, x, y, 1, colour);
    }
}

} // namespace

double Effect_TimeFactor() {
    // No room counts as speed 30. If either the room speed or the measured fps is under 31, the
    // factor is 1. Otherwise it follows the room speed when speed/fps is under 1.2, and the fps
    // when it is not. Speed 60 at fps 58 gives 30/60 = 0.5. Speed 120 at fps 60 gives 30/60 = 0.5.
    const double speed = World().room ? World().room->speed : 30;
    const double fps = World().fps;
    if (speed < 31 || fps < 31) return 1;
    if (speed / fps < 1.2) return 30 / speed;
    return 30 / fps;
}

void Effect_Create(bool above, int32_t kind, double x, double y, int32_t size, int32_t colour) {
    // Unknown kinds return before any system or type is made.
    if (kind < 0 || kind > 11) return;
    RParticleState& st = Particles();
    const int32_t below = EffectSystem(st.effectBelow, 100000);
    const int32_t sid = above ? EffectSystem(st.effectAbove, -100000) : below;
    // Both systems are made whichever one is used, and their ids stay in the state for
    // Effect_Clear.
    if (!above) EffectSystem(st.effectAbove, -100000);
    const int s = size >= 0 && size <= 2 ? size : 1;
    const double f = Effect_TimeFactor();
    // Chooses the small, medium or large value: pick(2, 4, 7) gives 7 for size 2.
    auto pick = [s](double a, double b, double c) { return s == 0 ? a : (s == 1 ? b : c); };
    // Types first: making one may move the system table's records.
    switch (kind) {
    case 0: {
        // A main puff of 20 particles spreads out and slows. One core particle only grows. At
        // factor 1 and size 1, the puff starts at speed 4, loses 0.18 per step and lives 12 to 17
        // steps.
        const int32_t main = Fresh(kExplosion + s), core = Fresh(kCore + s);
        RParticleType& m = *PartType_Get(main);
        m.shape = 10;
        m.sizeMin = m.sizeMax = pick(0.1, 0.3, 0.4);
        m.sizeIncr = pick(0.05, 0.1, 0.2) * f;
        m.angMax = 360;
        m.dirMax = 360;
        m.speedMin = m.speedMax = pick(2, 4, 7) * f;
        m.speedIncr = pick(-0.1, -0.18, -0.2) * f;
        PartType_Alpha2(m, 0.6, 0);
        m.lifeMin = Life(pick(10, 12, 15), f);
        m.lifeMax = Life(pick(15, 17, 20), f);
        RParticleType& c = *PartType_Get(core);
        c.shape = 10;
        c.sizeMin = c.sizeMax = pick(0.1, 0.3, 0.4);
        c.sizeIncr = pick(0.1, 0.2, 0.4) * f;
        c.angMax = 360;
        PartType_Alpha2(c, 0.8, 0);
        c.lifeMin = c.lifeMax = Life(pick(15, 17, 20), f);
        RParticleSystem& sys = *PartSystem_Get(sid);
        Make(sys, main, x, y, 20, colour);
        // The core always uses colour 0, whatever the caller passed.
        Make(sys, core, x, y, 1, 0);
        return;
    }
    case 1:
    case 2: {
        // Ring and ellipse share this set-up. The ellipse is squashed to half height and grows
        // faster. Both start at size 0, so the picture expands from nothing.
        const int32_t id = Fresh((kind == 1 ? kRing : kEllipse) + s);
        RParticleType& t = *PartType_Get(id);
        t.shape = 6;
        t.sizeMin = t.sizeMax = 0;
        if (kind == 1) {
            t.sizeIncr = pick(0.15, 0.25, 0.4) * f;
        } else {
            t.yscale = 0.5;
            t.sizeIncr = pick(0.2, 0.35, 0.6) * f;
        }
        PartType_Alpha2(t, 1, 0);
        t.lifeMin = Life(pick(10, 13, 18), f);
        t.lifeMax = Life(pick(12, 15, 20), f);
        Make(*PartSystem_Get(sid), id, x, y, 1, colour);
        return;
    }
    case 3: {
        // One type serves all sizes; the size only picks its values. Gravity at 270 degrees pulls
        // down on screen, and size 2 throws 250 particles.
        const int32_t id = Fresh(kFirework);
        RParticleType& t = *PartType_Get(id);
        t.shape = 8;
        t.sizeMin = 0.1;
        t.sizeMax = 0.2;
        t.speedMin = 0.5 * f;
        t.speedMax = pick(3, 6, 8) * f;
        t.dirMax = 360;
        PartType_Alpha2(t, 1, 0.4);
        t.lifeMin = Life(pick(15, 20, 30), f);
        t.lifeMax = Life(pick(25, 30, 40), f);
        t.gravity = pick(0.1, 0.15, 0.17) * f;
        t.gravityDir = 270;
        Make(*PartSystem_Get(sid), id, x, y, int64_t(pick(75, 150, 250)), colour);
        return;
    }
    case 4:
    case 5: {
        // Smoke scatters n single puffs, each offset on each axis by RandomBelow(2d) minus d. At
        // size 1 that is 11 puffs within about 15 pixels of (x, y). Smoke-up also rises at
        // direction 90.
        const int32_t id = Fresh((kind == 4 ? kSmoke : kSmokeUp) + s);
        RParticleType& t = *PartType_Get(id);
        t.shape = 10;
        t.sizeMin = pick(0.2, 0.4, 0.4);
        t.sizeMax = pick(0.4, 0.7, 1.0);
        t.sizeIncr = -0.01 * f;
        PartType_Alpha2(t, 0.4, 0);
        t.lifeMin = t.lifeMax = Life(pick(25, 30, 50), f);
        if (kind == 5) {
            t.speedMin = pick(3, 5, 6) * f;
            t.speedMax = pick(4, 6, 7) * f;
            t.dirMin = t.dirMax = 90;
        }
        const int64_t d = int64_t(pick(5, 15, 30));
        const int64_t n = int64_t(pick(6, 11, 16));
        RParticleSystem& sys = *PartSystem_Get(sid);
        for (int64_t i = 0; i < n; ++i) {
            const double a = RandomBelow(uint32_t(2 * d));
            const double b = RandomBelow(uint32_t(2 * d));
            Make(sys, id, x + a - double(d), y + b - double(d), 1, colour);
        }
        return;
    }
    case 6:
    case 7:
    case 8: {
        // Shapes 4, 9 and 8 are the star, spark and flare pictures. Each of these kinds makes one
        // shrinking particle.
        const int32_t id = Fresh((kind == 6 ? kStar : (kind == 7 ? kSpark : kFlare)) + s);
        RParticleType& t = *PartType_Get(id);
        t.shape = kind == 6 ? 4 : (kind == 7 ? 9 : 8);
        t.sizeMin = kind == 6 ? pick(0.3, 0.75, 1.2) : pick(0.4, 0.75, 1.2);
        t.sizeMax = pick(0.4, 0.75, 1.2);
        t.sizeIncr = pick(-0.02, -0.03, -0.04) * f;
        t.angMax = 360;
        t.lifeMin = t.lifeMax = Life(pick(20, 25, 30), f);
        Make(*PartSystem_Get(sid), id, x, y, 1, colour);
        return;
    }
    // Alpha rises from 0 to 0.3 at mid-life and falls back to 0, over 100 steps at factor 1.
    case 9: {
        const int32_t id = Fresh(kCloud + s);
        RParticleType& t = *PartType_Get(id);
        t.shape = 10;
        t.sizeMin = t.sizeMax = pick(2, 4, 8);
        t.yscale = 0.5;
        t.alpha1 = 0;
        t.alpha2 = 0.3;
        t.alpha3 = 0;
        t.lifeMin = t.lifeMax = Life(100, f);
        Make(*PartSystem_Get(sid), id, x, y, 1, colour);
        return;
    }
    case 10: {
        // Rain falls at 260 degrees (down and a little left), and angRelative turns the line along
        // its motion. In a room 480 high it lives 96 steps and so covers 672 pixels.
        const int32_t id = Fresh(kRain);
        RParticleType& t = *PartType_Get(id);
        t.shape = 3;
        t.sizeMin = 0.2;
        t.sizeMax = 0.3;
        t.angRelative = true;
        t.speedMin = t.speedMax = 7 * f;
        t.dirMin = t.dirMax = 260;
        t.alpha1 = t.alpha2 = t.alpha3 = 0.4;
        t.lifeMin = t.lifeMax = Life(0.2 * RoomHeight(), f);
        Weather(*PartSystem_Get(sid), id, int64_t(pick(2, 5, 9)), 0, colour);
        return;
    }
    default: {
        // Snow drifts between 240 and 300 degrees with a wiggle. In a room 480 high it lives 240
        // steps, covering up to 720 pixels at speed 3.
        const int32_t id = Fresh(kSnow);
        RParticleType& t = *PartType_Get(id);
        t.shape = 13;
        t.sizeMin = 0.1;
        t.sizeMax = 0.25;
        t.alpha1 = t.alpha2 = t.alpha3 = 0.6;
        t.angMax = 360;
        t.speedMin = 2.5 * f;
        t.speedMax = 3 * f;
        t.dirMin = 240;
        t.dirMax = 300;
        t.dirWiggle = 20;
        t.lifeMin = t.lifeMax = Life(0.5 * RoomHeight(), f);
        Weather(*PartSystem_Get(sid), id, int64_t(pick(1, 3, 7)), 60, colour);
        return;
    }
    }
}

void Effect_Clear() {
    // Only the particles go; the systems and types stay for the next effect. A system that no
    // longer exists is skipped.
    RParticleState& st = Particles();
    for (int32_t id : {st.effectBelow, st.effectAbove})
        if (RParticleSystem* s = PartSystem_Get(id)) s->particles.clear();
}

} // namespace quarrow
