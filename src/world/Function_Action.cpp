/*
 * Implements the built-in action functions. Each takes self, other, an argument count, a result
 * and the arguments. Values go through Rel, RelX and RelY, which add them to the instance's
 * current ones only when the running action's relative flag is set. Question actions write 1 or 0
 * into the result through SetTruth. kFunctions binds each action name, listed in name order, to
 * its function, with several names bound to the empty F_nothing; ActionFunctions exposes the table
 * as a span.
 */
#include "world/Function_Action.h"

#include "data/Game_Data.h"
#include "data/Sprite_Class.h"
#include "data/Support_Real.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"
#include "script/Script_Main.h"
#include "world/Event_Action.h"
#include "world/Function_Game.h"
#include "world/IO_Main.h"
#include "world/Instance_Class.h"
#include "world/Motion_Move.h"
#include "world/Motion_Potential.h"
#include "world/Object_Lists.h"
#include "world/Path_Main.h"
#include "world/Room_Class.h"
#include "world/Run_Command.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quarrow {

namespace {

// Rel, RelX and RelY all come through here, so the flag is read each time they are called.
bool Relative() {
    return ArgumentRelative();
}

// A value that the relative flag adds to `current`.
double Rel(double value, double current) {
    // For value 3 and current 10 this gives 13 when relative and 3 otherwise.
    return Relative() ? current + value : value;
}

// A point argument pair, moved by the caller's position when relative.
double RelX(const CInstance* self, const RValue* a, int i) {
    // Without self the offset is 0, so the point stays absolute. Argument 5 for an instance at x
    // 100 gives 105 when relative, but 5 with no instance.
    return ArgReal(a, i) + (Relative() && self ? self->x : 0);
}
double RelY(const CInstance* self, const RValue* a, int i) {
    return ArgReal(a, i) + (Relative() && self ? self->y : 0);
}

void SetTruth(RValue& result, bool b) {
    result.SetReal(b ? 1 : 0);
}

// The comparisons of the questions: 1 smaller, 2 larger, anything else equal.
bool Compare(double difference, int32_t operation) {
    // The difference is left minus right. A score of 50 tested against 40 with operation 2 gives
    // 10 > 0, so the test holds.
    switch (operation) {
    case 1:
        return difference < 0;
    case 2:
        return difference > 0;
    default:
        return difference == 0;
    }
}

std::string Text(const RValue& v) {
    // Strings pass unchanged and reals become text through RealToText; the caption labels use
    // this.
    return v.IsString() ? std::string(v.Str()) : RealToText(v.Real());
}

// ---- motion ----

void F_action_move(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    // A non-string first argument becomes an empty view, so it fails the length check and reports
    // the error.
    const std::string_view dirs = a[0].IsString() ? a[0].Str() : std::string_view();
    // The argument is a nine-character mask with one character per keypad position; '1' allows
    // that direction.
    if (dirs.size() != 9) {
        ReportRuntimeError("Wrong argument to action_move().", false);
        return;
    }
    // A mask without '1' changes nothing, not even the speed. This check is also what lets the
    // random loop below end.
    if (!self || dirs.find('1') == std::string_view::npos) return;
    self->SetSpeed(Rel(ArgReal(a, 1), self->speed));
    // Laid out as on a numeric keypad; 5 stops.
    static constexpr double kDirections[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    uint32_t k;
    // Positions are drawn at random until one is '1', so each allowed position is about equally
    // likely. The mask "100000001" picks 225 or 45 about half the time each.
    do {
        k = RandomBelow(9);
    } while (dirs[k] != '1');
    // Index 4, the middle of the pad, stops the instance by setting both direction and speed to 0.
    if (k == 4) {
        self->SetDirection(0);
        self->SetSpeed(0);
    } else {
        self->SetDirection(kDirections[k]);
    }
}

void F_action_set_motion(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    if (Relative()) {
        // When relative, direction and speed form a vector added through AddMotion instead of
        // replacing the motion.
        self->AddMotion(ArgReal(a, 0), ArgReal(a, 1));
    } else {
        self->SetDirection(ArgReal(a, 0));
        self->SetSpeed(ArgReal(a, 1));
    }
}

void F_action_set_hspeed(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->SetHspeed(Rel(ArgReal(a, 0), self->hspeed));
}

void F_action_set_vspeed(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->SetVspeed(Rel(ArgReal(a, 0), self->vspeed));
}

void F_action_set_gravity(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    // Direction and strength are each made relative to their own current value.
    self->gravity_direction = Rel(ArgReal(a, 0), self->gravity_direction);
    self->gravity = Rel(ArgReal(a, 1), self->gravity);
}

void F_action_set_friction(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->friction = Rel(ArgReal(a, 0), self->friction);
}

void F_action_move_point(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_TowardsPoint(*self, RelX(self, a, 0), RelY(self, a, 1), ArgReal(a, 2));
}

void F_action_move_random(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Random(*self, ArgReal(a, 0), ArgReal(a, 1));
}

void F_action_snap(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Snap(*self, ArgReal(a, 0), ArgReal(a, 1));
}

// Against 0 solid instances, 1 all.
void F_action_move_contact(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Contact(*self, ArgFlag(a, 2), ArgReal(a, 0), ArgReal(a, 1));
}

// Against all instances only for exactly 1.
void F_action_bounce(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) Move_Bounce(*self, ArgFlag(a, 0), ArgReal(a, 1) == 1);
}

void F_action_move_to(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->SetPosition(RelX(self, a, 0), RelY(self, a, 1));
}

void F_action_move_start(CInstance* self, CInstance*, int, RValue&, RValue*) {
    if (self) self->SetPosition(self->xstart, self->ystart);
}

// Only an instance moving outwards wraps, by the room's size and its scaled sprite's, so that
// the sprite enters again from just outside the opposite border.
void F_action_wrap(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const CRunRoom* room = World().room;
    if (!self || !room) return;
    const int32_t how = ArgInt(a, 0);
    const CSprite* sprite = GameSprite(self->sprite_index);
    const double w = sprite ? sprite->Width() * self->image_xscale : 0;
    const double h = sprite ? sprite->Height() * self->image_yscale : 0;
    // A `how` of 0 wraps horizontally, 1 vertically and 2 both.
    if (how == 0 || how == 2) {
        // Example: in a room 640 wide with a 32-pixel sprite at scale 1, an instance moving left
        // at x -4 goes to -4 + 640 + 32 = 668, just past the right border.
        if (self->hspeed < 0 && self->x < 0) self->SetPosition(self->x + room->width + w, self->y);
        if (self->hspeed > 0 && self->x >= room->width)
            self->SetPosition(self->x - room->width - w, self->y);
    }
    if (how == 1 || how == 2) {
        if (self->vspeed < 0 && self->y < 0) self->SetPosition(self->x, self->y + room->height + h);
        if (self->vspeed > 0 && self->y >= room->height)
            self->SetPosition(self->x, self->y - room->height - h);
    }
}

void F_action_reverse_xdir(CInstance* self, CInstance*, int, RValue&, RValue*) {
    if (self) self->SetHspeed(-self->hspeed);
}

void F_action_reverse_ydir(CInstance* self, CInstance*, int, RValue&, RValue*) {
    if (self) self->SetVspeed(-self->vspeed);
}

// ---- paths and motion planning ----

void F_action_path(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self)
        Instance_StartPath(*self, ArgInt(a, 0), ArgReal(a, 1), ArgInt(a, 2), !ArgFlag(a, 3), 1, 0);
}

void F_action_path_end(CInstance* self, CInstance*, int, RValue&, RValue*) {
    // Path -1 ends the current path through the same call that starts one.
    if (self) Instance_StartPath(*self, -1, 0, 0, false, 1, 0);
}

void F_action_path_position(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->SetPathPosition(Rel(ArgReal(a, 0), self->path_position));
}

void F_action_path_speed(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->path_speed = Rel(ArgReal(a, 0), self->path_speed);
}

// The goal relative when asked; stopat 0 solid instances only, 1 all.
template <bool kPotential>
void F_planner_step(CInstance* self, CInstance*, int, RValue& r, RValue* a) {
    if (!self) return;
    // Both goal coordinates shift by self's position when relative. The planner's step result
    // becomes the truth value.
    const double gx = RelX(self, a, 0), gy = RelY(self, a, 1);
    const bool all = ArgFlag(a, 3);
    // kPotential chooses the planner at compile time: action_linear_step uses false and
    // action_potential_step uses true.
    SetTruth(r, kPotential ? MP_PotentialStep(*self, kInstAll, all, gx, gy, ArgReal(a, 2))
                           : MP_LinearStep(*self, kInstAll, all, gx, gy, ArgReal(a, 2)));
}

// ---- instances ----

void F_action_create_object(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    // Needs no self; without one the point is taken as absolute.
    Command_Create(ArgInt(a, 0), RelX(self, a, 1), RelY(self, a, 2));
}

void F_action_create_object_motion(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    const int32_t object = ArgInt(a, 0);
    // An unknown object reports a non-fatal runtime error and creates nothing.
    if (!GameObject(object)) {
        ReportRuntimeError("Creating instance for non-existing object: " + std::to_string(object),
                           false);
        return;
    }
    CRunRoom* room = World().room;
    if (!room) return;
    CInstance* inst = room->AddInstance(object, RelX(self, a, 1), RelY(self, a, 2));
    // Speed and direction are set before the create event, so that event sees them and may change
    // them.
    inst->SetSpeed(ArgReal(a, 3));
    inst->SetDirection(ArgReal(a, 4));
    // The new instance is both self and other of its create event.
    Event_Perform(inst, inst, kEvCreate, 0);
}

// One of four objects at random, missing ones never chosen; nothing when all are missing.
void F_action_create_object_random(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    int32_t objects[4];
    bool any = false;
    // Every argument is checked first, so the pick loop below runs only when at least one names an
    // existing object.
    for (int i = 0; i < 4; ++i) {
        objects[i] = ArgInt(a, i);
        any = any || GameObject(objects[i]);
    }
    CRunRoom* room = World().room;
    if (!any || !room) return;
    int32_t object;
    do {
        // Entries naming no object are drawn again. If only two of the four exist, each is picked
        // about half the time.
        object = objects[RandomBelow(4)];
    } while (!GameObject(object));
    CInstance* inst = room->AddInstance(object, RelX(self, a, 4), RelY(self, a, 5));
    Event_Perform(inst, inst, kEvCreate, 0);
}

void F_action_change_object(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    // The second argument is compared as an integer, so it counts as true for any value of 1 or
    // more.
    if (self) Command_Change(self, ArgInt(a, 0), ArgInt(a, 1) > 0.5);
}

void F_action_kill_object(CInstance* self, CInstance*, int, RValue&, RValue*) {
    Command_Destroy(self);
}

void F_action_kill_position(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    Command_PositionDestroy(RelX(self, a, 0), RelY(self, a, 1));
}

// ---- sprites ----

void F_action_set_sprite(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    Command_SetSprite(self, ArgInt(a, 0));
    const double scale = ArgReal(a, 1);
    // A scale of 0 or below keeps the current scales; a positive one sets both axes alike.
    if (scale > 0) {
        self->SetXScale(scale);
        self->SetYScale(scale);
    }
}

void F_action_sprite_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    Command_SetSprite(self, ArgInt(a, 0));
    // A negative subimage keeps image_index, but image_speed is set in every case.
    if (ArgReal(a, 1) >= 0) self->image_index = ArgReal(a, 1);
    self->image_speed = ArgReal(a, 2);
}

void F_action_sprite_transform(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    self->SetXScale(ArgReal(a, 0));
    self->SetYScale(ArgReal(a, 1));
    self->SetAngle(ArgReal(a, 2));
    const int32_t mirror = ArgInt(a, 3);
    // Mirroring negates the scales just set. Mirror 3 with scales 2 and 1 ends at -2 and -1.
    if (mirror == 1 || mirror == 3) self->SetXScale(-self->image_xscale);
    if (mirror == 2 || mirror == 3) self->SetYScale(-self->image_yscale);
}

void F_action_sprite_color(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    self->image_blend = ArgColour(a, 0);
    self->image_alpha = ArgReal(a, 1);
}

// ---- rooms and the game ----

void F_action_previous_room(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Room_GotoPrevious(ArgInt(a, 0));
}
void F_action_next_room(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Room_GotoNext(ArgInt(a, 0));
}
void F_action_current_room(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Room_Restart(ArgInt(a, 0));
}
void F_action_another_room(CInstance*, CInstance*, int, RValue&, RValue* a) {
    Room_Goto(ArgInt(a, 0), ArgInt(a, 1));
}

const std::vector<int32_t>& RoomOrder() {
    static const std::vector<int32_t> none;
    // Without game data the order is empty, so both room questions answer false.
    return World().game ? World().game->roomOrder : none;
}
void F_action_if_previous_room(CInstance*, CInstance*, int, RValue& r, RValue*) {
    const std::vector<int32_t>& order = RoomOrder();
    // True unless the current room is first in the order. The next-room question below asks the
    // same about the last.
    SetTruth(r, !order.empty() && order.front() != World().roomIndex);
}
void F_action_if_next_room(CInstance*, CInstance*, int, RValue& r, RValue*) {
    const std::vector<int32_t>& order = RoomOrder();
    SetTruth(r, !order.empty() && order.back() != World().roomIndex);
}
void F_action_end_game(CInstance*, CInstance*, int, RValue&, RValue*) {
    Game_End();
}
void F_action_restart_game(CInstance*, CInstance*, int, RValue&, RValue*) {
    Game_Restart();
}

// ---- timing ----

// Relative adds to a running alarm; an alarm that is off starts from the steps.
void F_action_set_alarm(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    const int alarm = ArgInt(a, 1);
    const int32_t steps = ArgInt(a, 0);
    const int32_t current = self->GetAlarm(alarm);
    // A running alarm at 10 with relative 5 gives 15. An alarm that is off (below 0) gets just the
    // 5 steps. The sum is formed in 64 bits before narrowing.
    self->SetAlarm(alarm, Relative() && current >= 0 ? int32_t(int64_t(current) + steps) : steps);
}

// As sleep, after showing the room as it is now when asked.
void F_action_sleep(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The delay is in seconds and converted to milliseconds, so 1.5 waits 1500.
    if (ArgFlag(a, 1)) Run_Redraw();
    Run_Clock().Wait(RoundToInt64(ArgReal(a, 0) * 1000));
}

void F_action_set_timeline(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    self->timeline_index = ArgInt(a, 0);
    self->timeline_position = ArgInt(a, 1);
    self->timeline_running = true;
}

void F_action_timeline_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (!self) return;
    self->timeline_index = ArgInt(a, 0);
    self->timeline_position = ArgInt(a, 1);
    // The third argument 0 means running, and only a fourth argument of exactly 1 makes the time
    // line loop.
    self->timeline_running = ArgInt(a, 2) == 0;
    self->timeline_loop = ArgInt(a, 3) == 1;
}

void F_action_timeline_start(CInstance* self, CInstance*, int, RValue&, RValue*) {
    if (self) self->timeline_running = true;
}
void F_action_timeline_pause(CInstance* self, CInstance*, int, RValue&, RValue*) {
    if (self) self->timeline_running = false;
}
void F_action_timeline_stop(CInstance* self, CInstance*, int, RValue&, RValue*) {
    if (!self) return;
    // Stop rewinds to position 0, while pause keeps the position.
    self->timeline_position = 0;
    self->timeline_running = false;
}

void F_action_set_timeline_position(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    // The argument is truncated to an integer before the relative add.
    if (self) self->timeline_position = Rel(ArgInt(a, 0), self->timeline_position);
}

void F_action_set_timeline_speed(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    if (self) self->timeline_speed = Rel(ArgReal(a, 0), self->timeline_speed);
}

// ---- questions and code ----

// Only 0 tests against solid instances, anything else against all.
bool PlaceEmpty(CInstance* self, const RValue* a) {
    // Without self this answers false.
    return self && Place_Test(*self, ArgInt(a, 2) != 0, RelX(self, a, 0), RelY(self, a, 1));
}

void F_action_if_empty(CInstance* self, CInstance*, int, RValue& r, RValue* a) {
    SetTruth(r, PlaceEmpty(self, a));
}

void F_action_if_collision(CInstance* self, CInstance*, int, RValue& r, RValue* a) {
    // Self is tested again so that with no instance both empty and collision answer false.
    SetTruth(r, self && !PlaceEmpty(self, a));
}

void F_action_if_object(CInstance* self, CInstance*, int, RValue& r, RValue* a) {
    SetTruth(r, self && Place_Meeting(*self, RelX(self, a, 1), RelY(self, a, 2), ArgInt(a, 0)));
}

void F_action_if_number(CInstance* self, CInstance* other, int, RValue& r, RValue* a) {
    const int32_t n = Instance_Number(self, other, ArgInt(a, 0));
    // Instance_Number's count minus the argument goes to Compare. Three instances against 2 with
    // operation 2 gives 1 > 0, so true.
    SetTruth(r, Compare(n - ArgReal(a, 1), ArgInt(a, 2)));
}

void F_action_if(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The result is the argument itself, string or real, left for the caller to judge.
    r = a[0];
}

// About one in `sides`.
void F_action_if_dice(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const double sides = ArgReal(a, 0);
    // A side count of 1 or less, or NaN, always answers true.
    if (!(sides > 1)) {
        SetTruth(r, true);
        return;
    }
    const int64_t n =
        std::min<int64_t>(RoundToInt64(1000 * sides), std::numeric_limits<uint32_t>::max());
    // For 6 sides n is 6000, and the test holds for draws 0..1000, which is 1001 of 6000, about
    // one in six. The cap keeps n within uint32.
    SetTruth(r, RandomBelow(uint32_t(n)) <= 1000);
}

void F_action_if_mouse(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const int32_t button = ArgInt(a, 0);
    // Buttons outside 1..3 ask instead whether World().input.mouseButton is 0.
    if (button < 1 || button > 3) {
        SetTruth(r, World().input.mouseButton == 0);
        return;
    }
    SetTruth(r, Input_ButtonHeld(button) || Input_ButtonPressed(button));
}

void F_action_if_aligned(CInstance* self, CInstance*, int, RValue& r, RValue* a) {
    SetTruth(r, self && Place_Snapped(*self, ArgReal(a, 0), ArgReal(a, 1)));
}

void F_action_if_variable(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The result is set to false first, so the mismatch error below leaves it false.
    SetTruth(r, false);
    if (a[0].IsString() != a[1].IsString()) {
        ReportRuntimeError("Cannot compare arguments.", false);
        return;
    }
    double difference;
    if (a[0].IsString()) {
        const std::string_view s = a[0].Str(), t = a[1].Str();
        const int c = s.compare(t); // bytes as unsigned, as CompareStr does
        // The comparison is reduced to -1, 0 or 1, so Compare treats strings the same way as
        // reals.
        difference = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
        difference = a[0].Real() - a[1].Real();
    }
    SetTruth(r, Compare(difference, ArgInt(a, 2)));
}

void F_action_execute_script(CInstance* self, CInstance* other, int, RValue& r, RValue* a) {
    // The action's arguments 1 to 5 become the script's five arguments; argument 0 is the script
    // index.
    RValue args[kMaxArguments];
    for (int i = 0; i < 5; ++i) args[i] = a[i + 1];
    // Clearing first means only an error raised by this call gets reported. It is reported as
    // non-fatal and then cleared.
    ClearRecorded();
    if (!CallScript(ArgInt(a, 0), self, other, args, 5, r) && ErrorRecorded()) {
        ReportRuntimeError(LastCodeError(), false);
        ClearRecorded();
    }
}

void F_action_inherited(CInstance* self, CInstance* other, int, RValue&, RValue*) {
    const RErrorContext& c = ErrorContext();
    if (c.eventType == kEvTimeLineMoment) return; // a moment has no parent to inherit from
    // The running event's object comes from the error context. Its parent's version of the same
    // event then runs for the same self and other.
    if (!GameObject(c.eventObject)) return;
    const int32_t parent = Object_Parent(c.eventObject);
    if (parent >= 0) Event_PerformObject(self, other, parent, c.eventType, c.eventNumber);
}

// ---- score, lives, health and caption ----

void F_action_set_score(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The score is rounded after the relative add, so 10 plus 2.6 gives 13.
    World().score = RoundToInt32(Rel(ArgReal(a, 0), World().score));
}
void F_action_if_score(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    SetTruth(r, Compare(World().score - ArgReal(a, 0), ArgInt(a, 1)));
}
void F_action_set_life(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Setting lives through Event_SetLives lets a drop to 0 run "No More Lives".
    Event_SetLives(RoundToInt32(Rel(ArgReal(a, 0), World().lives)));
}
void F_action_if_life(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    SetTruth(r, Compare(World().lives - ArgReal(a, 0), ArgInt(a, 1)));
}
void F_action_set_health(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Health stays real and is not rounded, unlike score and lives.
    Event_SetHealth(Rel(ArgReal(a, 0), World().health));
}
void F_action_if_health(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    SetTruth(r, Compare(World().health - ArgReal(a, 0), ArgInt(a, 1)));
}

void F_action_set_caption(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RWorld& w = World();
    w.showScoreSet = true; // as a write to show_score: a score of 0 shows too
    // Each show flag is on only for exactly 1.
    w.showScore = ArgInt(a, 0) == 1;
    w.captionScore = Text(a[1]);
    w.showLives = ArgInt(a, 2) == 1;
    w.captionLives = Text(a[3]);
    w.showHealth = ArgInt(a, 4) == 1;
    w.captionHealth = Text(a[5]);
}

// ---- the cursor ----

void F_action_set_cursor(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RWorld& w = World();
    w.cursorSprite = ArgInt(a, 0);
    // The hook is optional; without it only the sprite index is stored.
    if (w.hooks.setCursor) w.hooks.setCursor(ArgFlag(a, 1));
}

// Kept for old games, which still name them.
void F_nothing(CInstance*, CInstance*, int, RValue&, RValue*) {}

constexpr RFunctionImpl kFunctions[] = {
    {"action_another_room", F_action_another_room},
    {"action_bounce", F_action_bounce},
    {"action_change_object", F_action_change_object},
    {"action_create_object", F_action_create_object},
    {"action_create_object_motion", F_action_create_object_motion},
    {"action_create_object_random", F_action_create_object_random},
    {"action_current_room", F_action_current_room},
    {"action_draw_font", F_nothing},
    {"action_draw_font_old", F_nothing},
    {"action_end_game", F_action_end_game},
    {"action_execute_script", F_action_execute_script},
    {"action_fill_color", F_nothing},
    {"action_highscore", F_nothing},
    {"action_if", F_action_if},
    {"action_if_aligned", F_action_if_aligned},
    {"action_if_collision", F_action_if_collision},
    {"action_if_dice", F_action_if_dice},
    {"action_if_empty", F_action_if_empty},
    {"action_if_health", F_action_if_health},
    {"action_if_life", F_action_if_life},
    {"action_if_mouse", F_action_if_mouse},
    {"action_if_next_room", F_action_if_next_room},
    {"action_if_number", F_action_if_number},
    {"action_if_object", F_action_if_object},
    {"action_if_previous_room", F_action_if_previous_room},
    {"action_if_score", F_action_if_score},
    {"action_if_variable", F_action_if_variable},
    {"action_inherited", F_action_inherited},
    {"action_kill_object", F_action_kill_object},
    {"action_kill_position", F_action_kill_position},
    {"action_line_color", F_nothing},
    {"action_linear_step", F_planner_step<false>},
    {"action_move", F_action_move},
    {"action_move_contact", F_action_move_contact},
    {"action_move_point", F_action_move_point},
    {"action_move_random", F_action_move_random},
    {"action_move_start", F_action_move_start},
    {"action_move_to", F_action_move_to},
    {"action_next_room", F_action_next_room},
    {"action_path", F_action_path},
    {"action_path_end", F_action_path_end},
    {"action_path_old", F_nothing},
    {"action_path_position", F_action_path_position},
    {"action_path_speed", F_action_path_speed},
    {"action_potential_step", F_planner_step<true>},
    {"action_previous_room", F_action_previous_room},
    {"action_restart_game", F_action_restart_game},
    {"action_reverse_xdir", F_action_reverse_xdir},
    {"action_reverse_ydir", F_action_reverse_ydir},
    {"action_set_alarm", F_action_set_alarm},
    {"action_set_caption", F_action_set_caption},
    {"action_set_cursor", F_action_set_cursor},
    {"action_set_friction", F_action_set_friction},
    {"action_set_gravity", F_action_set_gravity},
    {"action_set_health", F_action_set_health},
    {"action_set_hspeed", F_action_set_hspeed},
    {"action_set_life", F_action_set_life},
    {"action_set_motion", F_action_set_motion},
    {"action_set_score", F_action_set_score},
    {"action_set_sprite", F_action_set_sprite},
    {"action_set_timeline", F_action_set_timeline},
    {"action_set_timeline_position", F_action_set_timeline_position},
    {"action_set_timeline_speed", F_action_set_timeline_speed},
    {"action_set_vspeed", F_action_set_vspeed},
    {"action_sleep", F_action_sleep},
    {"action_snap", F_action_snap},
    {"action_sprite_color", F_action_sprite_color},
    {"action_sprite_set", F_action_sprite_set},
    {"action_sprite_transform", F_action_sprite_transform},
    {"action_timeline_pause", F_action_timeline_pause},
    {"action_timeline_set", F_action_timeline_set},
    {"action_timeline_start", F_action_timeline_start},
    {"action_timeline_stop", F_action_timeline_stop},
    {"action_wrap", F_action_wrap},
};

} // namespace

// A span over a static table, so it stays valid for the whole run.
std::span<const RFunctionImpl> ActionFunctions() {
    return kFunctions;
}

} // namespace quarrow
