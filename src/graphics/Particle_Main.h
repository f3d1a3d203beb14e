// Particle types and systems: the tables of the current display state, making particles,
// emitter bursts, the update of a system, drawing a system as batched quads, and what the
// main loop and room drawing ask of them. Every random draw goes through the game's random
// generator, in a fixed order, so a seeded run makes the same particles every time.
#pragma once

#include "graphics/Particle_State.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quarrow {

// Particles one system holds at most; creating beyond it reports an error and makes none.
inline constexpr size_t kMaxParticles = 1000000;
// Depth answered when no system is drawn automatically.
inline constexpr double kNoParticleDepth = -1e9;

// The current display state's tables.
RParticleState& Particles();

RParticleType* PartType_Get(int32_t id);
int32_t PartType_Create();
void PartType_Destroy(int32_t id);

// Alpha a1 at the start, a2 at the end and their mean half-way.
inline void PartType_Alpha2(RParticleType& t, double a1, double a2) {
    t.alpha1 = a1;
    t.alpha2 = (a1 + a2) / 2;
    t.alpha3 = a2;
}

RParticleSystem* PartSystem_Get(int32_t id);
int32_t PartSystem_Create();
void PartSystem_Destroy(int32_t id);
// Removes the particles and every region object and restores the defaults.
void PartSystem_Clear(RParticleSystem& system);

// A region object slot: the first free one, else a new one at the end.
template <class T> int32_t PartObject_Create(std::vector<T>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].exists) {
            list[i] = T{};
            list[i].exists = true;
            return int32_t(i);
        }
    list.emplace_back();
    list.back().exists = true;
    return int32_t(list.size() - 1);
}
template <class T> T* PartObject_Get(std::vector<T>& list, int32_t id) {
    if (id < 0 || size_t(id) >= list.size() || !list[size_t(id)].exists) return nullptr;
    return &list[size_t(id)];
}

// A value in [min, max) by distribution (0 linear, 1 Gaussian, 2 inverse Gaussian); min
// itself, without a draw, when max <= min.
double Particle_Random(double min, double max, int32_t distribution);

// `number` particles of the type at (x, y), appended to the system, with the colour given
// in place of the type's start colour. Answers how many were made.
int64_t Particles_Create(RParticleSystem& system, int32_t type, double x, double y, int64_t number,
                         std::optional<int32_t> colour = std::nullopt);
// The emitter bursts `number` particles of the type (negative: one with probability
// 1/|number|) at places in its region.
void Particles_Burst(RParticleSystem& system, const REmitter& emitter, int32_t type,
                     int64_t number);

// One step of the system: life, motion, deflectors, changers, destroyers, looks, streams.
void PartSystem_Update(RParticleSystem& system);
// Every existing system with automatic update, in index order (the main loop's step).
void Particles_UpdateAll();

// Draws the system's particles with their offsets, as batched quads with interpolation on.
void PartSystem_Draw(RParticleSystem& system);
// The highest depth below `below` of an automatically drawn system; kNoParticleDepth when
// none.
double Particles_NextDepth(double below);
// Every automatically drawn system within 0.01 of the depth, in index order, at depth z.
void Particles_DrawDepth(double depth, double z);

// The textures of the shape pictures, made when missing; -1 for a shape without one.
int32_t Particles_ShapeTexture(int32_t shape);

} // namespace quarrow
