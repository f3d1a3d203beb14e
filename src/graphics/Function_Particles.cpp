// The particle functions of the scripts and the library actions of particles and effects.
// Ids that name nothing are ignored: the function does nothing and answers 0.
#include "graphics/Function_Graphics.h"

#include "data/Support_Real.h"
#include "graphics/Particle_Effect.h"
#include "graphics/Particle_Main.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Function_Args.h"
#include "world/Instance_Class.h"

namespace quarrow {

namespace {

using Args = RValue*;

// Looks up the particle type whose id is argument i. The setters below act only when this gives a
// non-null pointer, which is how ids that name nothing are skipped.
RParticleType* Type(const RValue* a, int i) {
    return PartType_Get(ArgInt(a, i));
}
// The same lookup for particle systems, used by every system, particle and region handler that
// takes a system id as argument 0.
RParticleSystem* Sys(const RValue* a, int i) {
    return PartSystem_Get(ArgInt(a, i));
}
// Particle counts come in as reals and go through RoundToInt64, so a fractional count is rounded
// rather than read with ArgInt.
int64_t Count(const RValue* a, int i) {
    return RoundToInt64(ArgReal(a, i));
}
// Script truth values are reals: 1 for true and 0 for false.
void Truth(RValue& r, bool b) {
    r.SetReal(b ? 1 : 0);
}

// ---- types ----

void F_part_type_create(CInstance*, CInstance*, int, RValue& r, Args) {
    // Reads no arguments; the new type's id goes back to the script as a real.
    r.SetReal(PartType_Create());
}
// The id goes straight to PartType_Destroy with no lookup here, so handling an unknown id is left
// to it.
void F_part_type_destroy(CInstance*, CInstance*, int, RValue&, Args a) {
    PartType_Destroy(ArgInt(a, 0));
}
void F_part_type_exists(CInstance*, CInstance*, int, RValue& r, Args a) {
    Truth(r, Type(a, 0) != nullptr);
}
void F_part_type_clear(CInstance*, CInstance*, int, RValue&, Args a) {
    // Assigning a fresh RParticleType resets every field, exists included, so exists is set again
    // to keep the cleared type under the same id.
    if (RParticleType* t = Type(a, 0)) {
        *t = RParticleType{};
        t->exists = true;
    }
}
void F_part_type_shape(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        t->shape = ArgInt(a, 1);
        // Setting sprite to -1 drops any sprite chosen earlier by part_type_sprite.
        t->sprite = -1;
    }
}
void F_part_type_sprite(CInstance*, CInstance*, int, RValue&, Args a) {
    // Arguments 2 to 4 are flags read with ArgFlag; the shape is left as it was.
    if (RParticleType* t = Type(a, 0)) {
        t->sprite = ArgInt(a, 1);
        t->animate = ArgFlag(a, 2);
        t->stretch = ArgFlag(a, 3);
        t->randomImage = ArgFlag(a, 4);
    }
}
void F_part_type_size(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        // The four values are minimum, maximum, increment and wiggle, in that order; speed,
        // direction and orientation below use the same four-value layout.
        t->sizeMin = ArgReal(a, 1);
        t->sizeMax = ArgReal(a, 2);
        t->sizeIncr = ArgReal(a, 3);
        t->sizeWiggle = ArgReal(a, 4);
    }
}
void F_part_type_scale(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        t->xscale = ArgReal(a, 1);
        t->yscale = ArgReal(a, 2);
    }
}
void F_part_type_life(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        // Lifetimes are read as integers, unlike the real-valued ranges around them.
        t->lifeMin = ArgInt(a, 1);
        t->lifeMax = ArgInt(a, 2);
    }
}
void F_part_type_step(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        // Argument 1 is the number and argument 2 the type id, the reverse of
        // action_parttype_secondary, which takes the type slot first.
        t->stepNumber = ArgInt(a, 1);
        t->stepType = ArgInt(a, 2);
    }
}
void F_part_type_death(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        t->deathNumber = ArgInt(a, 1);
        t->deathType = ArgInt(a, 2);
    }
}
void F_part_type_speed(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        t->speedMin = ArgReal(a, 1);
        t->speedMax = ArgReal(a, 2);
        t->speedIncr = ArgReal(a, 3);
        t->speedWiggle = ArgReal(a, 4);
    }
}
void F_part_type_direction(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        t->dirMin = ArgReal(a, 1);
        t->dirMax = ArgReal(a, 2);
        t->dirIncr = ArgReal(a, 3);
        t->dirWiggle = ArgReal(a, 4);
    }
}
void F_part_type_orientation(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        t->angMin = ArgReal(a, 1);
        t->angMax = ArgReal(a, 2);
        t->angIncr = ArgReal(a, 3);
        t->angWiggle = ArgReal(a, 4);
        // Orientation alone has a sixth argument, the angRelative flag.
        t->angRelative = ArgFlag(a, 5);
    }
}
void F_part_type_gravity(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        t->gravity = ArgReal(a, 1);
        t->gravityDir = ArgReal(a, 2);
    }
}
// The colour kind with as many values as it takes.
template <int Kind, int Values>
void F_part_type_colour(CInstance*, CInstance*, int, RValue&, Args a) {
    // Kind is stored as colourKind, and Values reals are copied from argument 1 onward into
    // colour[0] onward. For example, part_type_color_rgb is instantiated as <3, 6> and fills
    // colour[0] to colour[5] from arguments 1 to 6.
    if (RParticleType* t = Type(a, 0)) {
        t->colourKind = Kind;
        for (int i = 0; i < Values; ++i) t->colour[size_t(i)] = ArgReal(a, 1 + i);
    }
}
void F_part_type_alpha1(CInstance*, CInstance*, int, RValue&, Args a) {
    // The single alpha is written to all three alpha fields, so all three stages hold the same
    // value.
    if (RParticleType* t = Type(a, 0)) t->alpha1 = t->alpha2 = t->alpha3 = ArgReal(a, 1);
}
void F_part_type_alpha2(CInstance*, CInstance*, int, RValue&, Args a) {
    // Two alphas go through PartType_Alpha2, which action_parttype_color also uses, so the mapping
    // of two values onto three fields lives in one place.
    if (RParticleType* t = Type(a, 0)) PartType_Alpha2(*t, ArgReal(a, 1), ArgReal(a, 2));
}
void F_part_type_alpha3(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) {
        // Three alphas map one to one onto alpha1, alpha2 and alpha3; part_type_alpha shares this
        // handler.
        t->alpha1 = ArgReal(a, 1);
        t->alpha2 = ArgReal(a, 2);
        t->alpha3 = ArgReal(a, 3);
    }
}
void F_part_type_blend(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = Type(a, 0)) t->additive = ArgFlag(a, 1);
}

// ---- systems ----

void F_part_system_create(CInstance*, CInstance*, int, RValue& r, Args) {
    r.SetReal(PartSystem_Create());
}
void F_part_system_destroy(CInstance*, CInstance*, int, RValue&, Args a) {
    PartSystem_Destroy(ArgInt(a, 0));
}
void F_part_system_exists(CInstance*, CInstance*, int, RValue& r, Args a) {
    Truth(r, Sys(a, 0) != nullptr);
}
void F_part_system_clear(CInstance*, CInstance*, int, RValue&, Args a) {
    // PartSystem_Clear is also what action_partsyst_create uses to reset the action system.
    if (RParticleSystem* s = Sys(a, 0)) PartSystem_Clear(*s);
}
void F_part_system_draw_order(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleSystem* s = Sys(a, 0)) s->oldToNew = ArgFlag(a, 1);
}
void F_part_system_depth(CInstance*, CInstance*, int, RValue&, Args a) {
    // Depth is stored as the real given, while action_partsyst_create rounds it first.
    if (RParticleSystem* s = Sys(a, 0)) s->depth = ArgReal(a, 1);
}
void F_part_system_position(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleSystem* s = Sys(a, 0)) {
        s->x = ArgReal(a, 1);
        s->y = ArgReal(a, 2);
    }
}
void F_part_system_automatic_update(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleSystem* s = Sys(a, 0)) s->autoUpdate = ArgFlag(a, 1);
}
void F_part_system_automatic_draw(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleSystem* s = Sys(a, 0)) s->autoDraw = ArgFlag(a, 1);
}
void F_part_system_update(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleSystem* s = Sys(a, 0)) PartSystem_Update(*s);
}
void F_part_system_drawit(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleSystem* s = Sys(a, 0)) PartSystem_Draw(*s);
}

// ---- particles ----

void F_part_particles_create(CInstance*, CInstance*, int, RValue&, Args a) {
    // Arguments are system, x, y, type id and count; the type id at argument 3 goes before the
    // position, as Particles_Create takes it.
    if (RParticleSystem* s = Sys(a, 0))
        Particles_Create(*s, ArgInt(a, 3), ArgReal(a, 1), ArgReal(a, 2), Count(a, 4));
}
void F_part_particles_create_color(CInstance*, CInstance*, int, RValue&, Args a) {
    // The colour variant reads its colour at argument 4, which moves the count to argument 5.
    if (RParticleSystem* s = Sys(a, 0))
        Particles_Create(*s, ArgInt(a, 3), ArgReal(a, 1), ArgReal(a, 2), Count(a, 5),
                         ArgColour(a, 4));
}
void F_part_particles_clear(CInstance*, CInstance*, int, RValue&, Args a) {
    // Only live particles are dropped; the system's emitters, attractors and other region objects
    // stay.
    if (RParticleSystem* s = Sys(a, 0)) s->particles.clear();
}
void F_part_particles_count(CInstance*, CInstance*, int, RValue& r, Args a) {
    // The count is the size of the particle vector, given as a real.
    if (RParticleSystem* s = Sys(a, 0)) r.SetReal(double(s->particles.size()));
}

// ---- region objects: the same five operations for each kind ----

template <class T> using List = std::vector<T> RParticleSystem::*;

// Region objects are addressed by two ids: argument 0 picks the system and argument 1 the object
// in the vector L points to. A missing system short-circuits to null before PartObject_Get is
// called.
template <class T, List<T> L> T* Object(const RValue* a) {
    RParticleSystem* s = Sys(a, 0);
    return s ? PartObject_Get(s->*L, ArgInt(a, 1)) : nullptr;
}
// L is a pointer to a member vector of RParticleSystem, so one template serves emitters,
// attractors, destroyers, deflectors and changers.
template <class T, List<T> L> void F_create(CInstance*, CInstance*, int, RValue& r, Args a) {
    if (RParticleSystem* s = Sys(a, 0)) r.SetReal(PartObject_Create(s->*L));
}
template <class T, List<T> L> void F_destroy(CInstance*, CInstance*, int, RValue&, Args a) {
    // Destroying resets the object to a default T in place rather than erasing it, so the vector
    // keeps its size and no other element moves.
    if (T* o = Object<T, L>(a)) *o = T{};
}
template <class T, List<T> L> void F_destroy_all(CInstance*, CInstance*, int, RValue&, Args a) {
    // Resets every object of this kind in the system and leaves the vector's length unchanged.
    if (RParticleSystem* s = Sys(a, 0))
        for (T& o : s->*L) o = T{};
}
template <class T, List<T> L> void F_exists(CInstance*, CInstance*, int, RValue& r, Args a) {
    Truth(r, Object<T, L>(a) != nullptr);
}
template <class T, List<T> L> void F_clear(CInstance*, CInstance*, int, RValue&, Args a) {
    // Clearing does the same reset as destroying, then sets exists again so the object stays under
    // its id.
    if (T* o = Object<T, L>(a)) {
        *o = T{};
        o->exists = true;
    }
}

// These member pointers are the non-type template arguments for the handlers above; each names one
// vector of RParticleSystem.
constexpr List<REmitter> kEmitters = &RParticleSystem::emitters;
constexpr List<RAttractor> kAttractors = &RParticleSystem::attractors;
constexpr List<RDestroyer> kDestroyers = &RParticleSystem::destroyers;
constexpr List<RDeflector> kDeflectors = &RParticleSystem::deflectors;
constexpr List<RChanger> kChangers = &RParticleSystem::changers;

// The box of a region object from four arguments from `i` on.
template <class T> void Box(T& o, const RValue* a, int i) {
    // The order is xmin, xmax, ymin, ymax, not two corner points, so Box(*e, a, 2) reads xmin and
    // xmax from arguments 2 and 3 and ymin and ymax from 4 and 5.
    o.xmin = ArgReal(a, i);
    o.xmax = ArgReal(a, i + 1);
    o.ymin = ArgReal(a, i + 2);
    o.ymax = ArgReal(a, i + 3);
}

void F_part_emitter_region(CInstance*, CInstance*, int, RValue&, Args a) {
    // After the box at arguments 2 to 5, the shape comes from argument 6 and the distribution from
    // argument 7.
    if (REmitter* e = Object<REmitter, kEmitters>(a)) {
        Box(*e, a, 2);
        e->shape = ArgInt(a, 6);
        e->distribution = ArgInt(a, 7);
    }
}
void F_part_emitter_burst(CInstance*, CInstance*, int, RValue&, Args a) {
    // Sys(a, 0) cannot be null here, because Object already found the emitter through it. The
    // emitter is passed as a copy, so Particles_Burst gets its own value rather than a reference
    // into s.emitters.
    if (REmitter* e = Object<REmitter, kEmitters>(a))
        Particles_Burst(*Sys(a, 0), REmitter(*e), ArgInt(a, 2), Count(a, 3));
}
void F_part_emitter_stream(CInstance*, CInstance*, int, RValue&, Args a) {
    if (REmitter* e = Object<REmitter, kEmitters>(a)) {
        // A stream only records the type and number on the emitter; no particles are made here.
        e->type = ArgInt(a, 2);
        e->number = ArgInt(a, 3);
    }
}
void F_part_attractor_position(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RAttractor* o = Object<RAttractor, kAttractors>(a)) {
        o->x = ArgReal(a, 2);
        o->y = ArgReal(a, 3);
    }
}
void F_part_attractor_force(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RAttractor* o = Object<RAttractor, kAttractors>(a)) {
        o->force = ArgReal(a, 2);
        o->distance = ArgReal(a, 3);
        o->kind = ArgInt(a, 4);
        o->additive = ArgFlag(a, 5);
    }
}
void F_part_destroyer_region(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RDestroyer* o = Object<RDestroyer, kDestroyers>(a)) {
        Box(*o, a, 2);
        o->shape = ArgInt(a, 6);
    }
}
void F_part_deflector_region(CInstance*, CInstance*, int, RValue&, Args a) {
    // Deflectors take only the box, unlike destroyers and changers, which also read a shape from
    // argument 6.
    if (RDeflector* o = Object<RDeflector, kDeflectors>(a)) Box(*o, a, 2);
}
void F_part_deflector_kind(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RDeflector* o = Object<RDeflector, kDeflectors>(a)) o->kind = ArgInt(a, 2);
}
void F_part_deflector_friction(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RDeflector* o = Object<RDeflector, kDeflectors>(a)) o->friction = ArgReal(a, 2);
}
void F_part_changer_region(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RChanger* o = Object<RChanger, kChangers>(a)) {
        Box(*o, a, 2);
        o->shape = ArgInt(a, 6);
    }
}
void F_part_changer_types(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RChanger* o = Object<RChanger, kChangers>(a)) {
        o->typeFrom = ArgInt(a, 2);
        o->typeTo = ArgInt(a, 3);
    }
}
void F_part_changer_kind(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RChanger* o = Object<RChanger, kChangers>(a)) o->kind = ArgInt(a, 2);
}

// ---- effects ----

void F_effect_create_below(CInstance*, CInstance*, int, RValue&, Args a) {
    // The first argument of Effect_Create picks the layer: false here, true in
    // effect_create_above. action_effect passes a script flag in its place.
    Effect_Create(false, ArgInt(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgInt(a, 3), ArgColour(a, 4));
}
void F_effect_create_above(CInstance*, CInstance*, int, RValue&, Args a) {
    Effect_Create(true, ArgInt(a, 0), ArgReal(a, 1), ArgReal(a, 2), ArgInt(a, 3), ArgColour(a, 4));
}
void F_effect_clear(CInstance*, CInstance*, int, RValue&, Args) {
    Effect_Clear();
}

// ---- actions: one system of their own, 16 type slots and 16 emitter slots ----

RParticleSystem& ActionSystem() {
    // The action system is made on demand. When the stored id names no system, a new one is
    // created and its id saved, so the second lookup finds a system.
    RParticleState& st = Particles();
    if (!PartSystem_Get(st.actionSystem)) st.actionSystem = PartSystem_Create();
    return *PartSystem_Get(st.actionSystem);
}
// The slot's id, -1 for a slot outside 0 ... 15.
int32_t Slot(const std::array<int32_t, 16>& slots, const RValue* a, int i) {
    // For example, k = 3 gives the id held in slots[3], which is itself -1 when the slot is empty;
    // k = 16 or k = -1 gives -1.
    const int32_t k = ArgInt(a, i);
    return k >= 0 && k < 16 ? slots[size_t(k)] : -1;
}
// The slot's type, made when the slot is empty; null for a slot outside 0 ... 15.
RParticleType* ActionType(const RValue* a) {
    // This call is made only for its side effect: the action system exists before any type slot is
    // used.
    ActionSystem();
    const int32_t k = ArgInt(a, 0);
    if (k < 0 || k >= 16) return nullptr;
    int32_t& id = Particles().actionTypes[size_t(k)];
    // A slot holding -1 gets a new type on first use, so any type action can come first. The types
    // are made with PartType_Create and are not held inside the action system.
    if (id < 0) id = PartType_Create();
    return PartType_Get(id);
}

void F_action_partsyst_create(CInstance*, CInstance*, int, RValue&, Args a) {
    // An existing system is reused and cleared rather than destroyed, so its id stays the same.
    RParticleSystem& s = ActionSystem();
    PartSystem_Clear(s);
    // The depth is rounded to a whole number before it is stored as a real.
    s.depth = double(RoundToInt64(ArgReal(a, 0)));
    // Every slot is forgotten, so the next type or emitter action on any slot creates a fresh
    // object.
    Particles().actionTypes.fill(-1);
    Particles().actionEmitters.fill(-1);
}
void F_action_partsyst_destroy(CInstance*, CInstance*, int, RValue&, Args) {
    RParticleState& st = Particles();
    if (!PartSystem_Get(st.actionSystem)) return;
    PartSystem_Destroy(st.actionSystem);
    // Resetting the id makes the next ActionSystem call create a new system.
    st.actionSystem = -1;
}
void F_action_partsyst_clear(CInstance*, CInstance*, int, RValue&, Args) {
    // Unlike the other actions, clearing does not create the system when it is missing.
    if (RParticleSystem* s = PartSystem_Get(Particles().actionSystem)) s->particles.clear();
}
void F_action_parttype_create_old(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = ActionType(a)) {
        t->shape = ArgInt(a, 1);
        t->sprite = -1;
        t->sizeMin = ArgReal(a, 2);
        t->sizeMax = ArgReal(a, 3);
        t->sizeIncr = t->sizeWiggle = 0;
        // colourKind 1 with two colours is the kind that part_type_color2 stores.
        t->colourKind = 1;
        t->colour[0] = ArgReal(a, 4);
        t->colour[1] = ArgReal(a, 5);
    }
}
void F_action_parttype_create(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = ActionType(a)) {
        t->shape = ArgInt(a, 1);
        // Unlike part_type_shape, this keeps a sprite from argument 2 alongside the shape, with
        // animation on and stretch and random image off.
        t->sprite = ArgInt(a, 2);
        t->animate = true;
        t->stretch = t->randomImage = false;
        t->sizeMin = ArgReal(a, 3);
        t->sizeMax = ArgReal(a, 4);
        t->sizeIncr = ArgReal(a, 5);
        t->sizeWiggle = 0;
    }
}
void F_action_parttype_color(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = ActionType(a)) {
        // Argument 1 picks the colour kind: 0 gives 5, the part_type_color_mix kind, and any other
        // value gives 1, the part_type_color2 kind. Both read their two colours from arguments 2
        // and 3.
        t->colourKind = ArgInt(a, 1) == 0 ? 5 : 1;
        t->colour[0] = ArgReal(a, 2);
        t->colour[1] = ArgReal(a, 3);
        PartType_Alpha2(*t, ArgReal(a, 4), ArgReal(a, 5));
    }
}
void F_action_parttype_life(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = ActionType(a)) {
        t->lifeMin = ArgInt(a, 1);
        t->lifeMax = ArgInt(a, 2);
    }
}
void F_action_parttype_speed(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = ActionType(a)) {
        t->speedMin = ArgReal(a, 1);
        t->speedMax = ArgReal(a, 2);
        // Argument 5 is negated into speedIncr, so 0.1 stores -0.1. Direction comes from arguments
        // 3 and 4, with its increment and wiggle zeroed.
        t->speedIncr = -ArgReal(a, 5);
        t->speedWiggle = 0;
        t->dirMin = ArgReal(a, 3);
        t->dirMax = ArgReal(a, 4);
        t->dirIncr = t->dirWiggle = 0;
    }
}
void F_action_parttype_gravity(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = ActionType(a)) {
        t->gravity = ArgReal(a, 1);
        t->gravityDir = ArgReal(a, 2);
    }
}
void F_action_parttype_secondary(CInstance*, CInstance*, int, RValue&, Args a) {
    if (RParticleType* t = ActionType(a)) {
        const auto& slots = Particles().actionTypes;
        // Type slots become type ids through Slot, so a slot that is empty or outside 0 to 15
        // stores -1; the counts sit between them at arguments 2 and 4.
        t->stepType = Slot(slots, a, 1);
        t->stepNumber = ArgInt(a, 2);
        t->deathType = Slot(slots, a, 3);
        t->deathNumber = ArgInt(a, 4);
    }
}
void F_action_partemit_create(CInstance*, CInstance*, int, RValue&, Args a) {
    RParticleSystem& s = ActionSystem();
    // The system is made even when the slot is then ignored for being outside 0 to 15.
    const int32_t k = ArgInt(a, 0);
    if (k < 0 || k >= 16) return;
    int32_t& id = Particles().actionEmitters[size_t(k)];
    // The emitter is created in the action system's emitter vector on the slot's first use and
    // kept afterwards, so later calls only reshape it.
    if (id < 0) id = PartObject_Create(s.emitters);
    if (REmitter* e = PartObject_Get(s.emitters, id)) {
        Box(*e, a, 2);
        e->shape = ArgInt(a, 1);
        // The shape comes from argument 1 and the box from arguments 2 to 5; actions always use
        // distribution 0.
        e->distribution = 0;
    }
}
void F_action_partemit_destroy(CInstance*, CInstance*, int, RValue&, Args a) {
    RParticleSystem& s = ActionSystem();
    const int32_t k = ArgInt(a, 0);
    if (k < 0 || k >= 16) return;
    int32_t& id = Particles().actionEmitters[size_t(k)];
    if (id < 0) return;
    // The emitter is reset in place as F_destroy does, and then the slot is marked empty.
    if (REmitter* e = PartObject_Get(s.emitters, id)) *e = REmitter{};
    id = -1;
}
// The emitter of the slot, with the error when the slot is empty.
REmitter* ActionEmitter(const RValue* a) {
    RParticleSystem& s = ActionSystem();
    // An empty or out-of-range slot hands id -1 to PartObject_Get. When no emitter comes back, the
    // runtime error is reported and null returned, so the callers skip their work.
    REmitter* e = PartObject_Get(s.emitters, Slot(Particles().actionEmitters, a, 0));
    if (!e) ReportRuntimeError("The particle emitter must first be created.", false);
    return e;
}
void F_action_partemit_burst(CInstance*, CInstance*, int, RValue&, Args a) {
    // The type argument is a slot number turned into a type id by Slot, and the emitter is passed
    // as a copy, as in part_emitter_burst.
    if (REmitter* e = ActionEmitter(a))
        Particles_Burst(ActionSystem(), REmitter(*e), Slot(Particles().actionTypes, a, 1),
                        Count(a, 2));
}
void F_action_partemit_stream(CInstance*, CInstance*, int, RValue&, Args a) {
    if (REmitter* e = ActionEmitter(a)) {
        // The stream stores the type id held in the slot, not the slot number itself.
        e->type = Slot(Particles().actionTypes, a, 1);
        e->number = ArgInt(a, 2);
    }
}
void F_action_effect(CInstance* self, CInstance*, int, RValue&, Args a) {
    // Offsets apply only when the action is relative and there is a calling instance. With self at
    // (100, 50) and arguments 10 and 20, the effect is made at (110, 70).
    const bool relative = ArgumentRelative() && self;
    const double x = ArgReal(a, 1) + (relative ? self->x : 0);
    const double y = ArgReal(a, 2) + (relative ? self->y : 0);
    // The flag from argument 5 takes the place of the fixed false or true used by
    // effect_create_below and effect_create_above.
    Effect_Create(ArgFlag(a, 5), ArgInt(a, 0), x, y, ArgInt(a, 3), ArgColour(a, 4));
}

// Maps script names to handlers. Several names share one handler, such as part_type_color with
// part_type_color3 and part_type_alpha with part_type_alpha3.
constexpr RFunctionImpl kFunctions[] = {
    {"part_type_create", F_part_type_create},
    {"part_type_destroy", F_part_type_destroy},
    {"part_type_exists", F_part_type_exists},
    {"part_type_clear", F_part_type_clear},
    {"part_type_shape", F_part_type_shape},
    {"part_type_sprite", F_part_type_sprite},
    {"part_type_size", F_part_type_size},
    {"part_type_scale", F_part_type_scale},
    {"part_type_life", F_part_type_life},
    {"part_type_step", F_part_type_step},
    {"part_type_death", F_part_type_death},
    {"part_type_speed", F_part_type_speed},
    {"part_type_direction", F_part_type_direction},
    {"part_type_orientation", F_part_type_orientation},
    {"part_type_gravity", F_part_type_gravity},
    {"part_type_color1", F_part_type_colour<0, 1>},
    {"part_type_color2", F_part_type_colour<1, 2>},
    {"part_type_color3", F_part_type_colour<2, 3>},
    {"part_type_color", F_part_type_colour<2, 3>},
    {"part_type_color_rgb", F_part_type_colour<3, 6>},
    {"part_type_color_hsv", F_part_type_colour<4, 6>},
    {"part_type_color_mix", F_part_type_colour<5, 2>},
    {"part_type_alpha1", F_part_type_alpha1},
    {"part_type_alpha2", F_part_type_alpha2},
    {"part_type_alpha3", F_part_type_alpha3},
    {"part_type_alpha", F_part_type_alpha3},
    {"part_type_blend", F_part_type_blend},
    {"part_system_create", F_part_system_create},
    {"part_system_destroy", F_part_system_destroy},
    {"part_system_exists", F_part_system_exists},
    {"part_system_clear", F_part_system_clear},
    {"part_system_draw_order", F_part_system_draw_order},
    {"part_system_depth", F_part_system_depth},
    {"part_system_position", F_part_system_position},
    {"part_system_automatic_update", F_part_system_automatic_update},
    {"part_system_automatic_draw", F_part_system_automatic_draw},
    {"part_system_update", F_part_system_update},
    {"part_system_drawit", F_part_system_drawit},
    {"part_particles_create", F_part_particles_create},
    {"part_particles_create_color", F_part_particles_create_color},
    {"part_particles_clear", F_part_particles_clear},
    {"part_particles_count", F_part_particles_count},
    {"part_emitter_create", F_create<REmitter, kEmitters>},
    {"part_emitter_destroy", F_destroy<REmitter, kEmitters>},
    {"part_emitter_destroy_all", F_destroy_all<REmitter, kEmitters>},
    {"part_emitter_exists", F_exists<REmitter, kEmitters>},
    {"part_emitter_clear", F_clear<REmitter, kEmitters>},
    {"part_emitter_region", F_part_emitter_region},
    {"part_emitter_burst", F_part_emitter_burst},
    {"part_emitter_stream", F_part_emitter_stream},
    {"part_attractor_create", F_create<RAttractor, kAttractors>},
    {"part_attractor_destroy", F_destroy<RAttractor, kAttractors>},
    {"part_attractor_destroy_all", F_destroy_all<RAttractor, kAttractors>},
    {"part_attractor_exists", F_exists<RAttractor, kAttractors>},
    {"part_attractor_clear", F_clear<RAttractor, kAttractors>},
    {"part_attractor_position", F_part_attractor_position},
    {"part_attractor_force", F_part_attractor_force},
    {"part_destroyer_create", F_create<RDestroyer, kDestroyers>},
    {"part_destroyer_destroy", F_destroy<RDestroyer, kDestroyers>},
    {"part_destroyer_destroy_all", F_destroy_all<RDestroyer, kDestroyers>},
    {"part_destroyer_exists", F_exists<RDestroyer, kDestroyers>},
    {"part_destroyer_clear", F_clear<RDestroyer, kDestroyers>},
    {"part_destroyer_region", F_part_destroyer_region},
    {"part_deflector_create", F_create<RDeflector, kDeflectors>},
    {"part_deflector_destroy", F_destroy<RDeflector, kDeflectors>},
    {"part_deflector_destroy_all", F_destroy_all<RDeflector, kDeflectors>},
    {"part_deflector_exists", F_exists<RDeflector, kDeflectors>},
    {"part_deflector_clear", F_clear<RDeflector, kDeflectors>},
    {"part_deflector_region", F_part_deflector_region},
    {"part_deflector_kind", F_part_deflector_kind},
    {"part_deflector_friction", F_part_deflector_friction},
    {"part_changer_create", F_create<RChanger, kChangers>},
    {"part_changer_destroy", F_destroy<RChanger, kChangers>},
    {"part_changer_destroy_all", F_destroy_all<RChanger, kChangers>},
    {"part_changer_exists", F_exists<RChanger, kChangers>},
    {"part_changer_clear", F_clear<RChanger, kChangers>},
    {"part_changer_region", F_part_changer_region},
    {"part_changer_types", F_part_changer_types},
    {"part_changer_kind", F_part_changer_kind},
    {"effect_create_below", F_effect_create_below},
    {"effect_create_above", F_effect_create_above},
    {"effect_clear", F_effect_clear},
};

// The action handlers sit in their own table, returned by ParticleActionFunctions rather than
// ParticleFunctions.
constexpr RFunctionImpl kActions[] = {
    {"action_partsyst_create", F_action_partsyst_create},
    {"action_partsyst_destroy", F_action_partsyst_destroy},
    {"action_partsyst_clear", F_action_partsyst_clear},
    {"action_parttype_create_old", F_action_parttype_create_old},
    {"action_parttype_create", F_action_parttype_create},
    {"action_parttype_color", F_action_parttype_color},
    {"action_parttype_life", F_action_parttype_life},
    {"action_parttype_speed", F_action_parttype_speed},
    {"action_parttype_gravity", F_action_parttype_gravity},
    {"action_parttype_secondary", F_action_parttype_secondary},
    {"action_partemit_create", F_action_partemit_create},
    {"action_partemit_destroy", F_action_partemit_destroy},
    {"action_partemit_burst", F_action_partemit_burst},
    {"action_partemit_stream", F_action_partemit_stream},
    {"action_effect", F_action_effect},
};

} // namespace

// The span views a namespace-scope constexpr array, which has static storage, so the span stays
// valid for the whole run.
std::span<const RFunctionImpl> ParticleFunctions() {
    return kFunctions;
}
std::span<const RFunctionImpl> ParticleActionFunctions() {
    return kActions;
}

} // namespace quarrow
