/*
 * Implements the script functions that act on instances, events, motion, collisions, rooms and the
 * game, and groups them into three tables of name and handler that GameFunctions, MotionFunctions
 * and RoomFunctions return as spans. Every handler has the same signature: the caller's self and
 * other, an argument count, a result slot and the argument array. Instance lookups go through
 * ForEachNamed, which turns an object code into a walk over the current room's lists. The
 * deactivation and activation handlers first set or clear each instance's deactivated flag, then
 * call the room's ApplyActivation to move the flagged instances between the lists.
 */
#include "world/Function_Game.h"

#include "data/Support_Real.h"
#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "script/Function_Args.h"
#include "world/Event_Action.h"
#include "world/Instance_Class.h"
#include "world/Motion_Move.h"
#include "world/Object_Lists.h"
#include "world/Path_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Command.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <cmath>
#include <limits>

namespace quarrow {

namespace {

// Returns the world's current room, which may be null; each caller that needs the room's lists
// returns early without one.
CRunRoom* Room() {
    return World().room;
}

// Treats a null pointer and an instance marked destroyed alike, so the list walks below skip
// entries by this test instead of assuming each entry is live.
bool Live(const CInstance* inst) {
    return inst && !inst->destroyed;
}

// Non-destroyed instances named by obj (all, an object with its descendants, or an id),
// walked in list order; `visit` answers false to stop. self and other are the caller's.
template <class F> void ForEachNamed(CInstance* self, CInstance* other, int32_t obj, F visit) {
    // Both self and other are resolved before the room is fetched, so they still work when there
    // is no room.
    CRunRoom* room = Room();
    if (obj == kInstSelf || obj == kInstOther) {
        CInstance* inst = obj == kInstSelf ? self : other;
        if (Live(inst)) visit(inst);
        return;
    }
    // Every other form of obj needs the room's lists; with no room, nothing is visited.
    if (!room) return;
    if (obj == kInstAll) {
        const int n = room->ActiveCount();
        for (int i = 0; i < n; ++i) {
            CInstance* inst = room->ActiveAt(i);
            if (Live(inst) && !visit(inst)) return;
        }
        return;
    }
    // Values from 0 up to just below kFirstInstanceId are object indexes, walked through the
    // room's family list for that object.
    if (obj >= 0 && obj < kFirstInstanceId) {
        const int n = room->FamilyCount(obj);
        for (int i = 0; i < n; ++i) {
            CInstance* inst = room->FamilyAt(obj, i);
            if (Live(inst) && !visit(inst)) return;
        }
        return;
    }
    // Values at or above kFirstInstanceId are instance ids and match at most one instance;
    // negative values other than the special constants visit nothing.
    if (obj >= kFirstInstanceId) {
        CInstance* inst = room->FindInstance(obj);
        if (Live(inst)) visit(inst);
    }
}

// The arguments are x, y and object. The result is set only when Command_Create returns an
// instance, so a failed create leaves it as the caller passed it.
void F_instance_create(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    if (CInstance* inst = Command_Create(ArgInt(a, 2), a[0].Real(), a[1].Real()))
        result.SetReal(inst->id);
}

// The flag is handed to Command_Copy; the result holds the new id only on success.
void F_instance_copy(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    if (CInstance* inst = Command_Copy(self, ArgFlag(a, 0))) result.SetReal(inst->id);
}

void F_instance_destroy(CInstance* self, CInstance*, int, RValue&, RValue*) {
    Command_Destroy(self);
}

void F_instance_change(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    Command_Change(self, ArgInt(a, 0), ArgFlag(a, 1));
}

void F_instance_sprite(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    Command_SetSprite(self, ArgInt(a, 0));
}

void F_instance_exists(CInstance* self, CInstance* other, int, RValue& result, RValue* a) {
    bool found = false;
    // The lambda records a hit and returns false, so the walk stops at the first live match; the
    // result is 1 or 0.
    ForEachNamed(self, other, ArgInt(a, 0), [&](CInstance*) { return !(found = true); });
    result.SetReal(found ? 1 : 0);
}

void F_instance_number(CInstance* self, CInstance* other, int, RValue& result, RValue* a) {
    result.SetReal(Instance_Number(self, other, ArgInt(a, 0)));
}

// Returns the n-th named instance in list order, counting from 0. For example, with n = 2 the
// first two visits only raise seen to 1 and then 2, and the third visit is taken. With fewer than
// n + 1 matches, or a negative n, the result stays kInstNoone.
void F_instance_find(CInstance* self, CInstance* other, int, RValue& result, RValue* a) {
    const int32_t obj = ArgInt(a, 0);
    const int32_t n = ArgInt(a, 1);
    result.SetReal(kInstNoone);
    // self and other name nothing here: only all, objects and ids are searched.
    if (obj == kInstSelf || obj == kInstOther || n < 0) return;
    int32_t seen = 0;
    ForEachNamed(self, other, obj, [&](CInstance* inst) {
        if (seen++ < n) return true;
        result.SetReal(inst->id);
        return false;
    });
}

// ---- deactivation; each ends by moving the flagged instances between the lists ----

void ApplyActivation() {
    if (CRunRoom* room = Room()) room->ApplyActivation();
}

// Runs after the sweep has flagged instances and before ApplyActivation, so with notme set the
// caller is unflagged again before the lists move.
void KeepCaller(CInstance* self, bool notme) {
    if (notme && self) self->deactivated = false;
}

// Flags every entry of the active list, whether or not it is destroyed. Argument 0 is notme.
void F_instance_deactivate_all(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    CRunRoom* room = Room();
    if (!room) return;
    for (int i = 0; i < room->ActiveCount(); ++i) room->ActiveAt(i)->deactivated = true;
    KeepCaller(self, ArgFlag(a, 0));
    ApplyActivation();
}

// Unlike ForEachNamed, self and other are flagged here even without a room. An id is matched by
// scanning the active list, not through FindInstance. ApplyActivation runs in every branch and
// does nothing when there is no room.
void F_instance_deactivate_object(CInstance* self, CInstance* other, int, RValue&, RValue* a) {
    const int32_t obj = ArgInt(a, 0);
    CRunRoom* room = Room();
    if (obj == kInstSelf || obj == kInstOther) {
        if (CInstance* inst = obj == kInstSelf ? self : other) inst->deactivated = true;
    } else if (room && obj == kInstAll) {
        for (int i = 0; i < room->ActiveCount(); ++i) room->ActiveAt(i)->deactivated = true;
    } else if (room && obj >= 0 && obj < kFirstInstanceId) {
        for (int i = 0; i < room->FamilyCount(obj); ++i) room->FamilyAt(obj, i)->deactivated = true;
    } else if (room && obj >= kFirstInstanceId) {
        for (int i = 0; i < room->ActiveCount(); ++i)
            if (room->ActiveAt(i)->id == obj) room->ActiveAt(i)->deactivated = true;
    }
    ApplyActivation();
}

// The rectangle is given as arguments 0 to 3. Argument 4 is handed to Region_Select, and argument
// 5 is notme.
void F_instance_deactivate_region(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    CRunRoom* room = Room();
    if (!room) return;
    for (int i = 0; i < room->ActiveCount(); ++i) {
        CInstance* inst = room->ActiveAt(i);
        if (Region_Select(*inst, a[0].Real(), a[1].Real(), a[2].Real(), a[3].Real(), ArgFlag(a, 4)))
            inst->deactivated = true;
    }
    KeepCaller(self, ArgFlag(a, 5));
    ApplyActivation();
}

// Clears the flag on each entry of the deactivated list; ApplyActivation then moves those entries
// back.
void F_instance_activate_all(CInstance*, CInstance*, int, RValue&, RValue*) {
    CRunRoom* room = Room();
    if (!room) return;
    for (int i = 0; i < room->DeactivatedCount(); ++i) room->DeactivatedAt(i)->deactivated = false;
    ApplyActivation();
}

// Other than self and other, the deactivated list is searched directly. An object code matches an
// instance whose own object index equals it, or where Object_IsAncestor links the two, and an id
// matches by equality.
void F_instance_activate_object(CInstance* self, CInstance* other, int, RValue&, RValue* a) {
    const int32_t obj = ArgInt(a, 0);
    CRunRoom* room = Room();
    if (obj == kInstSelf || obj == kInstOther) {
        if (CInstance* inst = obj == kInstSelf ? self : other) inst->deactivated = false;
    } else if (room) {
        for (int i = 0; i < room->DeactivatedCount(); ++i) {
            CInstance* inst = room->DeactivatedAt(i);
            const bool named =
                obj == kInstAll ||
                (obj >= 0 && obj < kFirstInstanceId &&
                 (inst->object_index == obj || Object_IsAncestor(inst->object_index, obj))) ||
                (obj >= kFirstInstanceId && inst->id == obj);
            if (named) inst->deactivated = false;
        }
    }
    ApplyActivation();
}

void F_instance_activate_region(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CRunRoom* room = Room();
    if (!room) return;
    for (int i = 0; i < room->DeactivatedCount(); ++i) {
        CInstance* inst = room->DeactivatedAt(i);
        if (Region_Select(*inst, a[0].Real(), a[1].Real(), a[2].Real(), a[3].Real(), ArgFlag(a, 4)))
            inst->deactivated = false;
    }
    ApplyActivation();
}

// A null instance is reported as kInstNoone.
void SetInstance(RValue& result, const CInstance* inst) {
    result.SetReal(inst ? inst->id : kInstNoone);
}

void F_instance_position(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    SetInstance(result, Instance_Position(a[0].Real(), a[1].Real(), ArgInt(a, 2)));
}

void F_instance_nearest(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    SetInstance(result, Instance_Nearest(a[0].Real(), a[1].Real(), ArgInt(a, 2)));
}

void F_instance_furthest(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    SetInstance(result, Instance_Furthest(a[0].Real(), a[1].Real(), ArgInt(a, 2)));
}

// Without a caller there is no mask to test, so the result is kInstNoone.
void F_instance_place(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(kInstNoone);
    if (self) SetInstance(result, Place_Instance(*self, a[0].Real(), a[1].Real(), ArgInt(a, 2)));
}

void F_position_destroy(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Command_PositionDestroy(a[0].Real(), a[1].Real());
}

void F_position_change(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Command_PositionChange(a[0].Real(), a[1].Real(), ArgInt(a, 2), ArgFlag(a, 3));
}

void F_event_perform(CInstance* self, CInstance* other, int, RValue&, RValue* a) {
    Event_Perform(self, other, ArgInt(a, 0), ArgInt(a, 1));
}

void F_event_user(CInstance* self, CInstance* other, int, RValue&, RValue* a) {
    // The sum is formed in 64 bits so that a large argument cannot overflow. A sum above the int32
    // maximum names no event and is ignored.
    const int64_t number = int64_t(ArgInt(a, 0)) + kOtherUser0;
    if (number > std::numeric_limits<int32_t>::max()) return; // names no event
    Event_Perform(self, other, kEvOther, int32_t(number));
}

void F_event_perform_object(CInstance* self, CInstance* other, int, RValue&, RValue* a) {
    Event_PerformObject(self, other, ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2));
}

void F_event_inherited(CInstance* self, CInstance* other, int, RValue&, RValue*) {
    // The event now running is read from the error context, which supplies its object, type and
    // number.
    const RErrorContext& c = ErrorContext();
    if (c.eventType == kEvTimeLineMoment) return; // a moment has no parent to inherit from
    // A negative parent means the object has none, and nothing is performed. Otherwise the
    // parent's handler for the same event runs with the same self and other.
    const int32_t parent = Object_Parent(c.eventObject);
    if (parent >= 0) Event_PerformObject(self, other, parent, c.eventType, c.eventNumber);
}

// The entries are in alphabetical order by script name.
constexpr RFunctionImpl kFunctions[] = {
    {"event_inherited", F_event_inherited},
    {"event_perform", F_event_perform},
    {"event_perform_object", F_event_perform_object},
    {"event_user", F_event_user},
    {"instance_activate_all", F_instance_activate_all},
    {"instance_activate_object", F_instance_activate_object},
    {"instance_activate_region", F_instance_activate_region},
    {"instance_change", F_instance_change},
    {"instance_copy", F_instance_copy},
    {"instance_create", F_instance_create},
    {"instance_deactivate_all", F_instance_deactivate_all},
    {"instance_deactivate_object", F_instance_deactivate_object},
    {"instance_deactivate_region", F_instance_deactivate_region},
    {"instance_destroy", F_instance_destroy},
    {"instance_exists", F_instance_exists},
    {"instance_find", F_instance_find},
    {"instance_furthest", F_instance_furthest},
    {"instance_nearest", F_instance_nearest},
    {"instance_number", F_instance_number},
    {"instance_place", F_instance_place},
    {"instance_position", F_instance_position},
    {"instance_sprite", F_instance_sprite},
    {"position_change", F_position_change},
    {"position_destroy", F_position_destroy},
};

} // namespace

// Counts every visit without stopping. Outside self and other, the count is 0 when there is no
// room.
int32_t Instance_Number(CInstance* self, CInstance* other, int32_t obj) {
    int32_t count = 0;
    ForEachNamed(self, other, obj, [&](CInstance*) { return ++count, true; });
    return count;
}

// The span views a static table, so it stays valid for the whole program.
std::span<const RFunctionImpl> GameFunctions() {
    return kFunctions;
}

// ---- motion and paths ----

namespace {

// Direction is set before speed. Without a caller, nothing happens.
void F_motion_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    self->SetDirection(a[0].Real());
    self->SetSpeed(a[1].Real());
}

void F_motion_add(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->AddMotion(a[0].Real(), a[1].Real());
}

// The path and end action are rounded to int32 and the speed is passed as given. The truth of
// argument 3 is inverted before it is handed on, followed by the fixed values 1 and 0.
void F_path_start(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    Instance_StartPath(*self, RoundToInt32(a[0].Real()), a[1].Real(), RoundToInt32(a[2].Real()),
                       !RealIsTrue(a[3].Real()), 1, 0);
}

// Passes path -1 with speed 0 to the same start routine.
void F_path_end(CInstance* self, CInstance*, int, RValue&, RValue*) {
    if (self) Instance_StartPath(*self, -1, 0, 0, false, 1, 0);
}

// ---- moving the caller; nothing happens without one ----

void F_move_random(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Random(*self, a[0].Real(), a[1].Real());
}

void F_move_snap(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Snap(*self, a[0].Real(), a[1].Real());
}

void F_move_towards_point(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_TowardsPoint(*self, a[0].Real(), a[1].Real(), a[2].Real());
}

// Uses Move_Contact when the current place is free and Move_Outside otherwise. Both get the
// direction from argument 0, not all, and a limit of -1.
void F_move_contact(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    if (Place_Free(*self, self->x, self->y))
        Move_Contact(*self, false, a[0].Real(), -1);
    else
        Move_Outside(*self, false, a[0].Real(), -1);
}

// All chooses between the _all and _solid forms, as the motion table pairs them.
template <bool All> void F_move_contact_in(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Contact(*self, All, a[0].Real(), a[1].Real());
}

template <bool All> void F_move_outside_in(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Outside(*self, All, a[0].Real(), a[1].Real());
}

// move_bounce and move_bounce_solid share the false instantiation, so they behave the same.
// Argument 0 is the flag passed on.
template <bool All> void F_move_bounce_in(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Bounce(*self, ArgFlag(a, 0), All);
}

// Two axis flags and a margin are passed to Move_WrapMargin.
void F_move_wrap(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_WrapMargin(*self, ArgFlag(a, 0), ArgFlag(a, 1), a[2].Real());
}

// ---- places, positions and distances ----

void F_place_free(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    // Each place query answers 0 when there is no caller.
    result.SetReal(self && Place_Free(*self, a[0].Real(), a[1].Real()) ? 1 : 0);
}

void F_place_empty(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(self && Place_Empty(*self, a[0].Real(), a[1].Real()) ? 1 : 0);
}

void F_place_meeting(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(self && Place_Meeting(*self, a[0].Real(), a[1].Real(), ArgInt(a, 2)) ? 1 : 0);
}

// Off the grid on an axis whose snap is above 0 when more than a thousandth away from it.
void F_place_snapped(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(self && Place_Snapped(*self, a[0].Real(), a[1].Real()) ? 1 : 0);
}

// self and other stand for their ids here.
CInstance* PositionMeeting(CInstance* self, CInstance* other, double x, double y, int32_t obj) {
    if (obj == kInstSelf || obj == kInstOther) {
        const CInstance* named = obj == kInstSelf ? self : other;
        if (!named) return nullptr;
        obj = named->id;
    }
    return Instance_Position(x, y, obj);
}

void F_position_meeting(CInstance* self, CInstance* other, int, RValue& result, RValue* a) {
    result.SetReal(PositionMeeting(self, other, a[0].Real(), a[1].Real(), ArgInt(a, 2)) ? 1 : 0);
}

void F_position_empty(CInstance* self, CInstance* other, int, RValue& result, RValue* a) {
    // Asks about kInstAll and inverts the answer: 1 when nothing is at the point.
    result.SetReal(PositionMeeting(self, other, a[0].Real(), a[1].Real(), kInstAll) ? 0 : 1);
}

void F_distance_to_point(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    // Without a caller, the distance to a point is 0.
    result.SetReal(self ? Distance_BoxToPoint(*self, a[0].Real(), a[1].Real()) : 0);
}

void F_distance_to_object(CInstance* self, CInstance* other, int, RValue& result, RValue* a) {
    // Without a caller, the distance to an object is 1000000.
    result.SetReal(self ? Distance_ToObject(*self, other, ArgInt(a, 0)) : 1000000);
}

// ---- collision searches: (shape..., obj, precise, notme) ----

void F_collision_point(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    // When the notme flag is set, self is handed on as the last argument; otherwise null is.
    SetInstance(result, Collision_Point(a[0].Real(), a[1].Real(), ArgInt(a, 2), ArgFlag(a, 3),
                                        ArgFlag(a, 4) ? self : nullptr));
}

void F_collision_rectangle(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    SetInstance(result,
                Collision_Rectangle(a[0].Real(), a[1].Real(), a[2].Real(), a[3].Real(),
                                    ArgInt(a, 4), ArgFlag(a, 5), ArgFlag(a, 6) ? self : nullptr));
}

void F_collision_circle(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    SetInstance(result, Collision_Circle(a[0].Real(), a[1].Real(), a[2].Real(), ArgInt(a, 3),
                                         ArgFlag(a, 4), ArgFlag(a, 5) ? self : nullptr));
}

void F_collision_ellipse(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    SetInstance(result,
                Collision_Ellipse(a[0].Real(), a[1].Real(), a[2].Real(), a[3].Real(), ArgInt(a, 4),
                                  ArgFlag(a, 5), ArgFlag(a, 6) ? self : nullptr));
}

void F_collision_line(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    SetInstance(result,
                Collision_Line(a[0].Real(), a[1].Real(), a[2].Real(), a[3].Real(), ArgInt(a, 4),
                               ArgFlag(a, 5), ArgFlag(a, 6) ? self : nullptr));
}

// The table is kept in alphabetical order. Several names share one template instantiation.
constexpr RFunctionImpl kMotionFunctions[] = {
    {"collision_circle", F_collision_circle},
    {"collision_ellipse", F_collision_ellipse},
    {"collision_line", F_collision_line},
    {"collision_point", F_collision_point},
    {"collision_rectangle", F_collision_rectangle},
    {"distance_to_object", F_distance_to_object},
    {"distance_to_point", F_distance_to_point},
    {"motion_add", F_motion_add},
    {"motion_set", F_motion_set},
    {"move_bounce", F_move_bounce_in<false>},
    {"move_bounce_all", F_move_bounce_in<true>},
    {"move_bounce_solid", F_move_bounce_in<false>},
    {"move_contact", F_move_contact},
    {"move_contact_all", F_move_contact_in<true>},
    {"move_contact_solid", F_move_contact_in<false>},
    {"move_outside_all", F_move_outside_in<true>},
    {"move_outside_solid", F_move_outside_in<false>},
    {"move_random", F_move_random},
    {"move_snap", F_move_snap},
    {"move_towards_point", F_move_towards_point},
    {"move_wrap", F_move_wrap},
    {"path_end", F_path_end},
    {"path_start", F_path_start},
    {"place_empty", F_place_empty},
    {"place_free", F_place_free},
    {"place_meeting", F_place_meeting},
    {"place_snapped", F_place_snapped},
    {"position_empty", F_position_empty},
    {"position_meeting", F_position_meeting},
};

} // namespace

std::span<const RFunctionImpl> MotionFunctions() {
    return kMotionFunctions;
}

// ---- rooms and the game ----

namespace {

// Each room change uses the transition kind currently stored in the world.
void F_room_goto(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Room_Goto(RoundToInt32(a[0].Real()), World().transitionKind);
}
void F_room_goto_previous(CInstance*, CInstance*, int, RValue&, RValue*) {
    Room_GotoPrevious(World().transitionKind);
}
void F_room_goto_next(CInstance*, CInstance*, int, RValue&, RValue*) {
    Room_GotoNext(World().transitionKind);
}
void F_room_restart(CInstance*, CInstance*, int, RValue&, RValue*) {
    Room_Restart(World().transitionKind);
}
// Both neighbour queries round their argument to int32 and return whatever Room_Previous or
// Room_Next gives.
void F_room_previous(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Room_Previous(RoundToInt32(a[0].Real())));
}
void F_room_next(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    result.SetReal(Room_Next(RoundToInt32(a[0].Real())));
}
void F_game_end(CInstance*, CInstance*, int, RValue&, RValue*) {
    Game_End();
}
void F_game_restart(CInstance*, CInstance*, int, RValue&, RValue*) {
    Game_Restart();
}
// The wait goes through the loop's clock, which keeps window messages flowing.
void F_sleep(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The argument is scaled by 1000 and rounded before it reaches the clock's Wait; for example,
    // 0.25 becomes 250.
    Run_Clock().Wait(RoundToInt64(a[0].Real() * 1000));
}

constexpr RFunctionImpl kRoomFunctions[] = {
    {"game_end", F_game_end},
    {"game_restart", F_game_restart},
    {"room_goto", F_room_goto},
    {"room_goto_next", F_room_goto_next},
    {"room_goto_previous", F_room_goto_previous},
    {"room_next", F_room_next},
    {"room_previous", F_room_previous},
    {"room_restart", F_room_restart},
    {"sleep", F_sleep},
};

} // namespace

// Like the other tables, this returns a span over static storage.
std::span<const RFunctionImpl> RoomFunctions() {
    return kRoomFunctions;
}

} // namespace quarrow
