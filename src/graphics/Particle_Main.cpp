/*
 * Runs and draws particle systems kept in tables of types and systems reached by id. One update
 * ages particles and spawns their step and death particles, then moves them under speed, gravity,
 * attractors and wiggles. It then applies deflectors, changers and destroyers, updates size,
 * colour and alpha, and lets the emitters burst new particles last. Each system holds at most
 * kMaxParticles particles; the overflow is dropped and reported. Drawing turns each particle into
 * a textured quad and batches the quads, starting a new batch when the texture or blend changes or
 * the batch is full. Shape textures are built from the generated pictures on demand.
 */
#include "graphics/Particle_Main.h"

#include "data/BM32_Color.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_State.h"
#include "graphics/Particle_Form.h"
#include "script/Code_Error.h"
#include "script/Function_Math.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

using namespace platform;

namespace {

constexpr double kRad = M_PI / 180.0;
// Particles sent to the device in one draw at most, so the batch stays small.
constexpr size_t kBatchParticles = 8192;

void ReportTooMany() {
    ReportRuntimeError("Too many particles in a particle system.", false);
}

const RParticleType* TypeOf(int32_t id) {
    return PartType_Get(id);
}

// Rounds to 64 bits and keeps the low 32, so 2^32 + 255 wraps to 255 rather than saturating.
int32_t ColourOf(double v) {
    return int32_t(uint32_t(uint64_t(RoundToInt64(v))));
}

// How many particles a spawning number stands for: n itself from 1 up, for a negative n one
// with probability 1/|n| (one draw), none for 0.
int64_t SpawnCount(int64_t n) {
    // A negative n is a chance: for n = -4, one particle appears when RandomReal() * 4 < 1.
    if (n >= 1) return n;
    if (n == 0) return 0;
    return RandomReal() * -double(n) < 1 ? 1 : 0;
}

RParticle MakeParticle(const RParticleType& t, int32_t type, double x, double y) {
    RParticle p;
    p.type = type;
    p.x = p.xprev = x;
    p.y = p.yprev = y;
    // Each range is drawn evenly (distribution 0); a max at or below its min gives the min.
    p.speed = Particle_Random(t.speedMin, t.speedMax, 0);
    p.direction = Particle_Random(t.dirMin, t.dirMax, 0);
    p.orientation = Particle_Random(t.angMin, t.angMax, 0);
    p.life = RoundToInt32(Particle_Random(t.lifeMin, t.lifeMax, 0));
    p.age = 0;
    const auto& c = t.colour;
    // Kind 3 draws red, green and blue from their own ranges and packs them as r + 256g + 65536b.
    // Kind 4 draws hue, saturation and value. Kind 5 mixes two colours at a random ratio. Every
    // other kind, including 1 and 2 which Looks recolours later, starts at c[0].
    switch (t.colourKind) {
    case 3: {
        const int64_t r = RoundToInt64(Particle_Random(c[0], c[1], 0));
        const int64_t g = RoundToInt64(Particle_Random(c[2], c[3], 0));
        const int64_t b = RoundToInt64(Particle_Random(c[4], c[5], 0));
        p.colour = int32_t(uint32_t(uint64_t(r + 256 * g + 65536 * b)));
        break;
    }
    case 4: {
        const int32_t h = RoundToInt32(Particle_Random(c[0], c[1], 0));
        const int32_t s = RoundToInt32(Particle_Random(c[2], c[3], 0));
        const int32_t v = RoundToInt32(Particle_Random(c[4], c[5], 0));
        const RRgb rgb = HsvToRgb(h, s, v);
        p.colour = GameColor(rgb.red, rgb.green, rgb.blue);
        break;
    }
    case 5:
        p.colour = MergeColor(uint32_t(ColourOf(c[0])), uint32_t(ColourOf(c[1])), RandomReal());
        break;
    default:
        p.colour = ColourOf(c[0]);
        break;
    }
    p.alpha = t.alpha1;
    p.size = Particle_Random(t.sizeMin, t.sizeMax, 0);
    // The start image is an offset into the sprite's images, used when drawing. The phase puts
    // each particle's wiggles out of step with the others.
    p.startImage = t.randomImage ? int32_t(RandomBelow(10000)) : 0;
    p.phase = int32_t(RandomBelow(100000));
    return p;
}

// Room left in the system for `want` more particles; reports when it is short.
int64_t Fit(const RParticleSystem& s, int64_t want) {
    // With 100 places left and 150 wanted, this reports and returns 100; an overfull system gives
    // 0.
    const int64_t left = int64_t(kMaxParticles) - int64_t(s.particles.size());
    if (want <= left) return want;
    ReportTooMany();
    return std::max<int64_t>(left, 0);
}

// The triangle wave of the wiggles: -1 ... 1 over a period of 4 divisors.
double Wiggle(int64_t phase, double divisor) {
    // The phase runs 0 to 4·divisor − 1. For divisor 6, phases 0, 6, 12, 18 and 23 give -1, 0, 1,
    // 0 and about -0.83.
    double w = double(phase) / divisor;
    if (w > 2) w = 4 - w;
    return w - 1;
}

bool ProperBox(double xmin, double xmax, double ymin, double ymax) {
    // A box with zero or negative width or height counts as absent, which also keeps InShape from
    // dividing by zero.
    return xmin < xmax && ymin < ymax;
}
bool InBox(const RParticle& p, double xmin, double xmax, double ymin, double ymax) {
    return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax;
}
// Inside the region's shape (rectangle and line: the whole box).
bool InShape(const RParticle& p, double xmin, double xmax, double ymin, double ymax,
             int32_t shape) {
    if (!InBox(p, xmin, xmax, ymin, ymax)) return false;
    // u and v run from -1 to 1 across the box. Shape 1 keeps the inscribed ellipse, and shape 2
    // the diamond.
    const double u = 2 * (p.x - (xmin + xmax) / 2) / (xmax - xmin);
    const double v = 2 * (p.y - (ymin + ymax) / 2) / (ymax - ymin);
    if (shape == 1) return u * u + v * v <= 1;
    if (shape == 2) return std::fabs(u) + std::fabs(v) <= 1;
    return true;
}

void RemoveDead(std::vector<RParticle>& list) {
    std::erase_if(list, [](const RParticle& p) { return !p.alive; });
}

// Spawns at (x, y) for a dying or living particle; false when the system was full.
void Spawn(RParticleSystem& s, int32_t type, int32_t number, double x, double y, bool& full) {
    // Unlike Fit, this only sets `full`, so a busy step reports once at its end instead of once
    // per particle.
    if (number == 0) return;
    const RParticleType* t = TypeOf(type);
    if (!t) return;
    int64_t n = SpawnCount(number);
    const int64_t left = int64_t(kMaxParticles) - int64_t(s.particles.size());
    if (n > left) {
        full = true;
        n = std::max<int64_t>(left, 0);
    }
    for (int64_t i = 0; i < n; ++i) s.particles.push_back(MakeParticle(*t, type, x, y));
}

void Life(RParticleSystem& s, bool& full) {
    // Only the particles there before: those spawned now wait for the next step, so a type
    // that spawns itself cannot keep this loop going.
    const size_t count = s.particles.size();
    for (size_t i = 0; i < count; ++i) {
        RParticle& p = s.particles[i];
        // Age is counted before the test, so a life of 10 ends on the 10th step, and a life of 0
        // or less ends on the first. Dead particles are erased only after the loop, so indices
        // stay valid while spawning appends.
        ++p.age;
        const double x = p.x, y = p.y;
        const RParticleType* t = TypeOf(p.type);
        if (p.age >= p.life) {
            p.alive = false;
            if (t) Spawn(s, t->deathType, t->deathNumber, x, y, full);
        } else if (t) {
            Spawn(s, t->stepType, t->stepNumber, x, y, full);
        }
    }
    RemoveDead(s.particles);
}

void Motion(RParticleSystem& s) {
    bool attractors = false;
    // Any existing attractor forces the velocity rebuild below, even when gravity is 0.
    for (const RAttractor& a : s.attractors) attractors = attractors || a.exists;
    for (RParticle& p : s.particles) {
        p.xprev = p.x;
        p.yprev = p.y;
        const RParticleType* t = TypeOf(p.type);
        if (!t) continue;
        p.speed = std::max(p.speed + t->speedIncr, 0.0);
        p.direction += t->dirIncr;
        p.orientation += t->angIncr;
        double ex = 0, ey = 0;
        if (t->gravity != 0 || attractors) {
            // Angles grow anticlockwise while screen y grows downwards, so y is negated. Direction
            // 90 moves up.
            double vx = p.speed * std::cos(p.direction * kRad);
            double vy = -p.speed * std::sin(p.direction * kRad);
            vx += t->gravity * std::cos(t->gravityDir * kRad);
            vy -= t->gravity * std::sin(t->gravityDir * kRad);
            for (const RAttractor& a : s.attractors) {
                if (!a.exists) continue;
                const double dx = a.x - p.x, dy = a.y - p.y;
                const double len = std::hypot(dx, dy);
                // Only attractors within their distance act. f·dx is the force along the line to
                // the attractor. Kind 1 scales it by closeness and kind 2 by closeness squared, so
                // at half the distance they give force/2 and force/4. Additive pulls change the
                // velocity for good; the others shift only this step's position.
                if (!(len <= a.distance) || len == 0 || a.force == 0 || a.distance == 0) continue;
                double f = a.force / len;
                const double closeness = (a.distance - len) / a.distance;
                if (a.kind == 1) f *= closeness;
                if (a.kind == 2) f *= closeness * closeness;
                if (a.additive) {
                    vx += f * dx;
                    vy += f * dy;
                } else {
                    ex += f * dx;
                    ey += f * dy;
                }
            }
            p.speed = std::hypot(vx, vy);
            // The new velocity turns back into a speed and a direction in 0 to 360 degrees.
            double d = -std::atan2(vy, vx) / kRad;
            if (d < 0) d += 360;
            if (d >= 360) d -= 360;
            p.direction = d;
        }
        const int64_t age = p.age, r = p.phase;
        // Direction repeats every 24 steps and speed every 20, each shifted by the phase.
        const double fd = Wiggle((age + 3 * r) % 24, 6);
        const double fs = Wiggle((age + 4 * r) % 20, 5);
        const double sp = p.speed + fs * t->speedWiggle;
        const double dir = (p.direction + fd * t->dirWiggle) * kRad;
        p.x += sp * std::cos(dir) + ex;
        p.y += -sp * std::sin(dir) + ey;
    }
}

void Deflect(RParticleSystem& s) {
    for (const RDeflector& d : s.deflectors) {
        if (!d.exists || !ProperBox(d.xmin, d.xmax, d.ymin, d.ymax)) continue;
        // Kind 0 flips the vertical motion and kind 1 the horizontal; other kinds are ignored.
        // With kind 0, direction 30 becomes 330.
        if (d.kind != 0 && d.kind != 1) continue;
        for (RParticle& p : s.particles) {
            if (!InBox(p, d.xmin, d.xmax, d.ymin, d.ymax)) continue;
            // The step is mirrored about where it began, not about the edge it crossed.
            if (d.kind == 0) {
                p.direction = 360 - p.direction;
                p.y = p.yprev - (p.y - p.yprev);
            } else {
                p.direction = 180 - p.direction;
                if (p.direction < 0) p.direction += 360;
                p.x = p.xprev - (p.x - p.xprev);
            }
            // Each deflection costs `friction` of speed, and speed never goes below 0.
            p.speed = std::max(p.speed - d.friction, 0.0);
        }
    }
}

void Change(RParticleSystem& s) {
    for (size_t c = 0; c < s.changers.size(); ++c) {
        // Copied by value, so the loop works on a fixed snapshot of each changer.
        const RChanger ch = s.changers[c];
        if (!ch.exists || !ProperBox(ch.xmin, ch.xmax, ch.ymin, ch.ymax)) continue;
        const RParticleType* to = TypeOf(ch.typeTo);
        if (!to) continue;
        for (RParticle& p : s.particles) {
            if (p.type != ch.typeFrom || !InShape(p, ch.xmin, ch.xmax, ch.ymin, ch.ymax, ch.shape))
                continue;
            const RParticle made = MakeParticle(*to, ch.typeTo, p.x, p.y);
            // Kind 1 takes only the looks of a new particle, and kind 2 only its motion. Any other
            // kind replaces the particle outright, resetting its age but keeping its place. The
            // type becomes typeTo in every case, so this changer no longer matches the particle,
            // though a later changer from typeTo can in the same step.
            if (ch.kind == 1) {
                p.colour = made.colour;
                p.alpha = made.alpha;
                p.size = made.size;
                p.startImage = made.startImage;
                p.orientation = made.orientation;
            } else if (ch.kind == 2) {
                p.speed = made.speed;
                p.direction = made.direction;
            } else {
                p = made;
            }
            p.type = ch.typeTo;
        }
    }
}

void Destroy(RParticleSystem& s) {
    bool any = false;
    for (const RDestroyer& d : s.destroyers) {
        if (!d.exists || !ProperBox(d.xmin, d.xmax, d.ymin, d.ymax)) continue;
        for (RParticle& p : s.particles)
            if (p.alive && InShape(p, d.xmin, d.xmax, d.ymin, d.ymax, d.shape)) {
                p.alive = false;
                any = true;
            }
    }
    // The list is erased only when something died.
    if (any) RemoveDead(s.particles);
}

void Looks(RParticleSystem& s) {
    for (RParticle& p : s.particles) {
        const RParticleType* t = TypeOf(p.type);
        if (!t) continue;
        // Size never goes below 0. Kind 1 blends c0 into c1 over the life. Kind 2 goes from c0 to
        // c1 in the first half and from c1 to c2 in the second.
        p.size = std::max(p.size + t->sizeIncr, 0.0);
        const double age = p.age, life = p.life;
        const auto& c = t->colour;
        if (t->colourKind == 1) {
            p.colour = MergeColor(uint32_t(ColourOf(c[0])), uint32_t(ColourOf(c[1])),
                                  std::min(age / life, 1.0));
        } else if (t->colourKind == 2) {
            const double k = std::min(2 * age / life, 2.0);
            p.colour = k < 1
                           ? MergeColor(uint32_t(ColourOf(c[0])), uint32_t(ColourOf(c[1])), k)
                           : MergeColor(uint32_t(ColourOf(c[1])), uint32_t(ColourOf(c[2])), k - 1);
        }
        // Alpha is alpha1 at birth, alpha2 at mid-life and alpha3 at the end; a life under 1 uses
        // alpha2. Life 20 at age 15 gives k 1.5, half alpha2 and half alpha3.
        const double k = life < 1 ? 1 : 2 * age / life;
        p.alpha = k >= 1 ? (2 - k) * t->alpha2 + (k - 1) * t->alpha3
                         : (1 - k) * t->alpha1 + k * t->alpha2;
    }
}

// ---- drawing ----

struct RBatch {
    // The batch in progress: `count` quads written into `vertices` at six vertices each, all
    // sharing one texture and one blend. Texture -1 makes the first particle start a batch.
    Device* dev = nullptr;
    std::vector<RVertexTextured>* vertices = nullptr;
    int32_t texture = -1;
    bool additive = false;
    size_t count = 0;
};

// Draws `count` quads as 2·count triangles. Additive batches add source alpha onto the target and
// then restore the normal blend. If the texture is gone, the batch is dropped; `count` is reset
// either way.
void Flush(RBatch& b) {
    if (b.count == 0) return;
    const RTexture* t = Textures().Get(b.texture);
    if (t) {
        if (b.additive) Display_SetBlend(EBlend::SrcAlpha, EBlend::One);
        b.dev->SetTextureState(ETextureState::AddressU, uint32_t(ETextureAddress::Clamp));
        b.dev->SetTextureState(ETextureState::AddressV, uint32_t(ETextureAddress::Clamp));
        b.dev->SetTexture(t->texture);
        b.dev->Draw(EPrimitive::TriangleList, uint32_t(b.count * 2), b.vertices->data());
        if (b.additive) Display_SetBlend(EBlend::SrcAlpha, EBlend::InvSrcAlpha);
    }
    b.count = 0;
}

void DrawParticle(RBatch& b, const RParticleSystem& s, const RParticle& p, float z) {
    const RParticleType* t = TypeOf(p.type);
    if (!t) return;
    RQuad q;
    const CSprite* sprite = t->sprite >= 0 ? GameSprite(t->sprite) : nullptr;
    int32_t texture = -1;
    if (sprite) {
        // A stretched animation spreads the images over the life: 8 images, life 40, age 20 adds
        // 4. Otherwise it moves one image per step.
        int64_t index = p.startImage;
        if (t->animate) {
            index += t->stretch
                         ? (p.life > 0
                                ? int64_t(std::floor(double(sprite->ImageCount()) * p.age / p.life))
                                : 0)
                         : p.age;
        }
        const int32_t sub = Draw_Subimage(index, sprite->ImageCount());
        // A sub-image without a texture is not drawn.
        if (sub < 0 || size_t(sub) >= sprite->textures.size()) return;
        texture = sprite->textures[size_t(sub)];
        q.originX = sprite->xOrigin;
        q.originY = sprite->yOrigin;
    } else {
        texture = Particles_ShapeTexture(t->shape);
        // Shape pictures have their origin at their centre.
        q.originX = q.originY = kParticleFormSize / 2;
    }
    const RTexture* tex = Textures().Get(texture);
    if (!tex) return;
    // A change of texture or blend, or a full batch, draws what is pending before this quad goes
    // in. Because of the full-batch check, the write below always fits the kBatchParticles·6
    // vertices.
    if (texture != b.texture || t->additive != b.additive || b.count == kBatchParticles) {
        Flush(b);
        b.texture = texture;
        b.additive = t->additive;
    }
    q.texture = texture;
    q.width = tex->imageWidth;
    q.height = tex->imageHeight;
    // The system's own offset moves all its particles when drawn.
    q.x = p.x + s.x;
    q.y = p.y + s.y;
    const int64_t age = p.age, r = p.phase;
    const double fa = Wiggle((age + 2 * r) % 16, 4);
    const double fz = Wiggle((age + r) % 16, 4);
    // The angle is the orientation, plus the direction when angRelative, plus the angle wiggle.
    q.angle = p.orientation + (t->angRelative ? p.direction : 0) + fa * t->angWiggle;
    const double size = p.size + fz * t->sizeWiggle;
    q.xscale = size * t->xscale;
    q.yscale = size * t->yscale;
    const uint32_t c = Draw_ColorWord(p.colour, p.alpha);
    for (uint32_t& corner : q.colors) corner = c;
    RVertexTextured corners[4];
    Draw_QuadVertices(q, *tex, z, corners);
    // Each quad is written as two triangles, corners (0, 1, 2) and (0, 2, 3).
    RVertexTextured* out = b.vertices->data() + b.count * 6;
    out[0] = corners[0];
    out[1] = corners[1];
    out[2] = corners[2];
    out[3] = corners[0];
    out[4] = corners[2];
    out[5] = corners[3];
    ++b.count;
}

} // namespace

RParticleState& Particles() {
    return Graphics().particles;
}

RParticleType* PartType_Get(int32_t id) {
    return PartObject_Get(Particles().types, id);
}
int32_t PartType_Create() {
    return PartObject_Create(Particles().types);
}
void PartType_Destroy(int32_t id) {
    // Only marks the type as gone; its id stays in the table.
    if (RParticleType* t = PartType_Get(id)) t->exists = false;
}

RParticleSystem* PartSystem_Get(int32_t id) {
    return PartObject_Get(Particles().systems, id);
}
int32_t PartSystem_Create() {
    RParticleState& st = Particles();
    // Every shape texture is made before the system's record, so a device is asked for them from
    // the first system on.
    for (int32_t shape = 0; shape < kParticleShapes; ++shape) Particles_ShapeTexture(shape);
    return PartObject_Create(st.systems);
}
void PartSystem_Destroy(int32_t id) {
    // Resets the record to its default values.
    if (RParticleSystem* s = PartSystem_Get(id)) *s = RParticleSystem{};
}
void PartSystem_Clear(RParticleSystem& system) {
    // Also resets the depth, offset, drawing order and every emitter, attractor and other part;
    // only `exists` is kept.
    system = RParticleSystem{};
    system.exists = true;
}

double Particle_Random(double min, double max, int32_t distribution) {
    // Distributions 1 and 2 use a standard normal cut at ±3, drawn by rejection. Distribution 1
    // maps -3 to 3 onto min to max, so values crowd the middle. Distribution 2 moves negatives up
    // by 6, so values crowd both ends; x = -0.5 lands at 5.5/6 of the range.
    if (max <= min) return min;
    if (distribution != 1 && distribution != 2) return min + RandomReal() * (max - min);
    double x = 0;
    do {
        x = (RandomReal() - 0.5) * 6;
    } while (!(std::exp(-x * x / 2) > RandomReal()));
    if (distribution == 1) return min + (max - min) * (x + 3) / 6;
    if (x < 0) x += 6;
    return min + (max - min) * x / 6;
}

int64_t Particles_Create(RParticleSystem& system, int32_t type, double x, double y, int64_t number,
                         std::optional<int32_t> colour) {
    const RParticleType* t = TypeOf(type);
    // A number of 0 or less makes nothing, unlike Burst, where a negative number is a chance. The
    // return value is how many were made.
    if (!t || number <= 0) return 0;
    const int64_t n = Fit(system, number);
    for (int64_t i = 0; i < n; ++i) {
        system.particles.push_back(MakeParticle(*t, type, x, y));
        if (colour) system.particles.back().colour = *colour;
    }
    return n;
}

void Particles_Burst(RParticleSystem& system, const REmitter& e, int32_t type, int64_t number) {
    const RParticleType* t = TypeOf(type);
    if (!t || number == 0) return;
    const int64_t n = Fit(system, SpawnCount(number));
    for (int64_t i = 0; i < n; ++i) {
        double u = 0, v = 0;
        // Points are redrawn until they fall in the shape. Shape 1 is the ellipse inside the box
        // and shape 2 the diamond. Shape 3 uses u for both axes, so the points lie on the diagonal
        // from (xmin, ymin) to (xmax, ymax).
        for (;;) {
            u = Particle_Random(0, 1, e.distribution);
            v = Particle_Random(0, 1, e.distribution);
            if (e.distribution == 2 && e.shape != 3) {
                if (RandomReal() < 0.5)
                    u = RandomReal();
                else
                    v = RandomReal();
            }
            if (e.shape == 1 && (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25) continue;
            if (e.shape == 2 && std::fabs(u - 0.5) + std::fabs(v - 0.5) > 0.5) continue;
            break;
        }
        const double x = e.xmin + u * (e.xmax - e.xmin);
        const double y = e.ymin + (e.shape == 3 ? u : v) * (e.ymax - e.ymin);
        system.particles.push_back(MakeParticle(*t, type, x, y));
    }
}

void PartSystem_Update(RParticleSystem& s) {
    // Particles spawned in Life are moved in this same step. Emitter bursts come last, so new
    // particles keep their start position until the next update.
    bool full = false;
    Life(s, full);
    Motion(s);
    Deflect(s);
    Change(s);
    Destroy(s);
    Looks(s);
    // A full system is reported once, however many spawns fell short.
    if (full) ReportTooMany();
    // By index: a burst never adds emitters, but keep no reference across it anyway.
    for (size_t i = 0; i < s.emitters.size(); ++i) {
        const REmitter e = s.emitters[i];
        if (e.exists && e.number != 0) Particles_Burst(s, e, e.type, e.number);
    }
}

void Particles_UpdateAll() {
    std::vector<RParticleSystem>& systems = Particles().systems;
    // Only systems that exist and update themselves are stepped.
    for (RParticleSystem& s : systems)
        if (s.exists && s.autoUpdate) PartSystem_Update(s);
}

void PartSystem_Draw(RParticleSystem& s) {
    CGraphics& g = Graphics();
    Device* dev = g.display.device;
    // With no device or no particles, it returns before touching any state.
    if (!dev || s.particles.empty()) return;
    const bool interpolation = g.display.states.interpolation;
    // Interpolation is on while particles are drawn, and the caller's setting comes back
    // afterwards.
    Display_SetInterpolation(true);
    RBatch b;
    b.dev = dev;
    b.vertices = &g.particles.batch;
    // The shared buffer is sized to a full batch on each draw, and every particle uses the current
    // draw depth.
    b.vertices->resize(kBatchParticles * 6);
    const float z = float(g.draw.depth);
    // Old-to-new order draws the newest particle last, on top; otherwise the oldest ends on top.
    if (s.oldToNew) {
        for (const RParticle& p : s.particles) DrawParticle(b, s, p, z);
    } else {
        for (auto it = s.particles.rbegin(); it != s.particles.rend(); ++it)
            DrawParticle(b, s, *it, z);
    }
    Flush(b);
    Display_SetInterpolation(interpolation);
}

double Particles_NextDepth(double below) {
    // Finds the highest depth strictly below `below` among the systems that draw themselves, or
    // kNoParticleDepth when there is none. For depths 100000, 0 and -100000 with `below` 50, the
    // result is 0.
    double best = kNoParticleDepth;
    for (const RParticleSystem& s : Particles().systems)
        if (s.exists && s.autoDraw && s.depth < below && s.depth > best) best = s.depth;
    return best;
}

void Particles_DrawDepth(double depth, double z) {
    // Systems within 0.01 of `depth` count as at that depth.
    Draw_SetDepth(z);
    for (RParticleSystem& s : Particles().systems)
        if (s.exists && s.autoDraw && std::fabs(s.depth - depth) < 0.01) PartSystem_Draw(s);
}

int32_t Particles_ShapeTexture(int32_t shape) {
    if (shape < 0 || shape >= kParticleShapes) return -1;
    RParticleState& st = Particles();
    int32_t& id = st.shapeTextures[size_t(shape)];
    // Made again when the device changed under them.
    if (id >= 0 && Textures().Exists(id)) return id;
    // The new id is written back into the state through the reference.
    const TParticlePicture picture = ParticleForm_Picture(shape);
    id = Textures().CreateFromAlphaMap(kParticleFormSize, kParticleFormSize, picture);
    return id;
}

} // namespace quarrow
