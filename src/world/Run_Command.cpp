/*
 * Carries out the instance commands in the current room: creating, copying, destroying and
 * changing instances, setting a sprite, and destroying or changing every instance that covers a
 * point. Commands that take an object or sprite check it first and report a non-fatal runtime
 * error when it is missing. A null answer also means no room is current. Destroying only runs the
 * destroy event and sets the flag; the instance stays listed until the room removes destroyed
 * ones.
 */
#include "world/Run_Command.h"

#include "script/Code_Error.h"
#include "world/Collision_Main.h"
#include "world/Event_Action.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

#include <string>

namespace quarrow {

CInstance* Command_Create(int32_t object, double x, double y) {
    if (!GameObject(object)) {
        ReportRuntimeError("Creating instance for non-existing object: " + std::to_string(object),
                           false);
        return nullptr;
    }
    CRunRoom* room = World().room;
    if (!room) return nullptr;
    CInstance* inst = room->AddInstance(object, x, y);
    // The create event runs only once the room has added the instance and given it its id.
    Event_Perform(inst, inst, kEvCreate, 0);
    return inst;
}

CInstance* Command_Copy(CInstance* source, bool performEvent) {
    CRunRoom* room = World().room;
    if (!source || !room) return nullptr;
    CInstance* copy = room->AddInstance(source->object_index, source->x, source->y);
    const int32_t id = copy->id;
    copy->Assign(*source);
    copy->id = id; // object and id are what it was listed under
    if (performEvent) Event_Perform(copy, copy, kEvCreate, 0);
    return copy;
}

void Command_Destroy(CInstance* inst) {
    if (!inst) return;
    Event_Perform(inst, inst, kEvDestroy, 0);
    // The flag is set after the event, so the destroy event's code runs on an instance not yet
    // marked destroyed.
    inst->destroyed = true;
}

CInstance* Command_Change(CInstance* inst, int32_t object, bool performEvent) {
    if (!GameObject(object)) {
        ReportRuntimeError("Asking to change into non-existing object: " + std::to_string(object),
                           false);
        return nullptr;
    }
    if (!inst) return nullptr;
    if (performEvent) Event_Perform(inst, inst, kEvDestroy, 0);
    CRunRoom* room = World().room;
    if (!room) return nullptr;
    CInstance* fresh = room->AddInstance(object, inst->x, inst->y);
    const int32_t madeWith = fresh->id;
    fresh->Assign(*inst);
    fresh->SetObject(object);
    inst->destroyed = true;
    // IdChanged gets the id the room made the instance with, so the room can list it under the id
    // it now holds.
    room->IdChanged(fresh, madeWith);
    if (performEvent) Event_Perform(fresh, fresh, kEvCreate, 0);
    return fresh;
}

void Command_SetSprite(CInstance* inst, int32_t sprite) {
    if (!GameSprite(sprite)) {
        ReportRuntimeError("Setting instance to non-existing sprite: " + std::to_string(sprite),
                           false);
        return;
    }
    if (inst) inst->SetSprite(sprite);
}

namespace {

// Every active instance by position, the count taken first (the visit may add, destroy or
// deactivate instances), that covers the point when it is reached.
template <class F> void ForEachAtPoint(double x, double y, F visit) {
    const CRunRoom* room = World().room;
    const int n = room ? room->ActiveCount() : 0;
    for (int i = 0; i < n; ++i) {
        // The room is read again at each position, because a visit runs events that may change or
        // clear the current room.
        room = World().room;
        CInstance* inst = room ? room->ActiveAt(i) : nullptr;
        if (inst && Instance_CollidePoint(*inst, x, y, true)) visit(inst);
    }
}

} // namespace

void Command_PositionDestroy(double x, double y) {
    ForEachAtPoint(x, y, [](CInstance* inst) { Command_Destroy(inst); });
}

void Command_PositionChange(double x, double y, int32_t object, bool performEvent) {
    if (!GameObject(object)) {
        ReportRuntimeError("Asking to change into non-existing object: " + std::to_string(object),
                           false);
        return;
    }
    // Checked once before the walk, so a missing object gives one message rather than one per
    // instance at the point.
    ForEachAtPoint(x, y, [&](CInstance* inst) { Command_Change(inst, object, performEvent); });
}

} // namespace quarrow
