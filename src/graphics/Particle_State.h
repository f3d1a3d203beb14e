// The particle tables of one display state: types, systems with their particles and region
// objects, the shape textures, the effects' own systems and types, and the action slots.
// Plain records only, so that the display's owner can hold them without the code that runs
// them.
#pragma once

#include "platform/Device.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quarrow {

inline constexpr int32_t kParticleShapes = 14;

struct RParticleType {
    bool exists = false;
    int32_t sprite = -1;
    bool animate = true, stretch = false, randomImage = false;
    int32_t shape = 0;
    double sizeMin = 1, sizeMax = 1, sizeIncr = 0, sizeWiggle = 0;
    double xscale = 1, yscale = 1;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    double speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    double dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;
    double gravity = 0, gravityDir = 270;
    double angMin = 0, angMax = 0, angIncr = 0, angWiggle = 0;
    bool angRelative = false;
    int32_t colourKind = 0;
    std::array<double, 6> colour{16777215, 16777215, 16777215, 0, 0, 0};
    double alpha1 = 1, alpha2 = 1, alpha3 = 1;
    bool additive = false;
};

struct RParticle {
    bool alive = true;
    int32_t type = 0;
    int32_t age = 0, life = 0;
    double x = 0, y = 0, xprev = 0, yprev = 0;
    double speed = 0, direction = 0, orientation = 0;
    int32_t colour = 0;
    double alpha = 1, size = 1;
    int32_t startImage = 0;
    int32_t phase = 0;
};

struct REmitter {
    bool exists = false;
    int32_t number = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = 0, shape = 0, type = 0;
};
struct RAttractor {
    bool exists = false;
    double x = 0, y = 0, force = 0, distance = 0;
    int32_t kind = 0;
    bool additive = true;
};
struct RDestroyer {
    bool exists = false;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t shape = 0;
};
struct RDeflector {
    bool exists = false;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t kind = 0;
    double friction = 0;
};
struct RChanger {
    bool exists = false;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t shape = 0, typeFrom = -1, typeTo = -1, kind = 0;
};

struct RParticleSystem {
    bool exists = false;
    std::vector<RParticle> particles;
    std::vector<REmitter> emitters;
    std::vector<RAttractor> attractors;
    std::vector<RDestroyer> destroyers;
    std::vector<RDeflector> deflectors;
    std::vector<RChanger> changers;
    bool oldToNew = true;
    double depth = 0;
    double x = 0, y = 0;
    bool autoUpdate = true, autoDraw = true;
};

struct RParticleState {
    std::vector<RParticleType> types;
    std::vector<RParticleSystem> systems;
    // Texture ids of the shape pictures, made with the first system; -1 until then.
    std::array<int32_t, kParticleShapes> shapeTextures{-1, -1, -1, -1, -1, -1, -1,
                                                       -1, -1, -1, -1, -1, -1, -1};
    // The effects' two systems and their types, made on first use.
    int32_t effectBelow = -1, effectAbove = -1;
    std::vector<int32_t> effectTypes;
    // The actions' system and their 16 type and 16 emitter slots.
    int32_t actionSystem = -1;
    std::array<int32_t, 16> actionTypes{-1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int32_t, 16> actionEmitters{-1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1};
    // Kept between draws: the quads of one batch.
    std::vector<platform::RVertexTextured> batch;
};

} // namespace quarrow
