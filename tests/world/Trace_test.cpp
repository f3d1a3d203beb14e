// The trace game: every event kind the loop dispatches appends its name to a global string, and
// the whole run is compared with the order of a step, over several steps, room changes,
// persistent instances and rooms, alarms, a time line, a trigger, an instance made and
// destroyed inside events, a path reaching its end, two overlapping instances with collision
// events, and a key, a joystick button and a mouse button held throughout. The place where
// particles come into a step is marked by the hook the loop calls there: [part] the particle
// step.
#include "Run_Fixture.h"

#include "platform/Platform_Joystick.h"
#include "world/IO_Main.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

class TraceGame : public RunTest {};

TEST_F(TraceGame, EveryEventInTheOrderOfTheStep) {
    AddTraceScript();
    const int first = 0;
    RoomResource(first).creationCode = "t(\"room0.cc;\")";
    const int second = AddRoom("rm_second", true);

    const int counter = AddObject("obj_counter");
    const int a = AddObject("obj_a");
    const int b = AddObject("obj_b");
    const int c = AddObject("obj_c");
    const int edge = AddObject("obj_edge");
    const int square = AddSprite(8, 8, 0, 0);
    RMaskOptions full;
    full.shape = kMaskRectangle;
    full.boxKind = kBoxFullImage;
    game.sprites.Get(square)->MakeMasks(full);
    const int p = AddObject("obj_p", square);
    const int q = AddObject("obj_q", square);
    game.objects.Get(counter)->persistent = true;

    AddPath({{0, 0, 100}, {10, 0, 100}});
    AddTimeLine("tl_a", {{0, "t(\"tl0;\")"}, {2, "t(\"tl2;\")"}});
    const int trigger = AddTrigger("first_step", "return global.n == 0", 1);

    AddCode(counter, kEvCreate, 0, "global.n = 0; lives = 2; t(\"C.create;\")");
    AddCode(counter, kEvStep, kStepBegin, "global.n += 1; t(\"#\" + string(global.n) + \";\")");
    AddCode(counter, kEvOther, kOtherGameStart, "t(\"C.gamestart;\")");
    AddCode(counter, kEvOther, kOtherGameEnd, "t(\"C.gameend;\")");
    AddCode(counter, kEvOther, kOtherRoomStart, "t(\"C.roomstart;\")");
    AddCode(counter, kEvOther, kOtherRoomEnd, "t(\"C.roomend;\")");
    AddCode(counter, kEvKeyboard, 1, "t(\"C.key;\")");
    AddCode(counter, kEvMouse, 21, "t(\"C.joy;\")");
    AddCode(counter, kEvMouse, 50, "t(\"C.mouse;\")");

    AddCode(a, kEvCreate, 0,
            "t(\"A.create;\"); alarm[0] = 2; timeline_index = tl_a; timeline_running = true; "
            "path_start(path0, 4, 0, true)");
    AddCode(a, kEvStep, kStepBegin, "t(\"A.begin;\")");
    AddCode(a, kEvStep, kStepNormal,
            "t(\"A.step;\"); if (global.n == 1) event_user(3); "
            "if (global.n == 2) instance_create(0, 0, obj_b)");
    AddCode(a, kEvStep, kStepEnd,
            "t(\"A.end;\"); if (global.n == 2) lives = 0; if (global.n == 3) room_goto(rm_second); "
            "if (global.n == 7) room_goto_next()");
    AddCode(a, kEvAlarm, 0, "t(\"A.alarm0;\")");
    AddCode(a, kEvDraw, 0, "t(\"A.draw;\")");
    AddCode(a, kEvOther, kOtherGameStart, "t(\"A.gamestart;\")");
    AddCode(a, kEvOther, kOtherRoomStart, "t(\"A.roomstart;\")");
    AddCode(a, kEvOther, kOtherRoomEnd, "t(\"A.roomend;\")");
    AddCode(a, kEvOther, kOtherAnimationEnd, "t(\"A.anim;\")");
    AddCode(a, kEvOther, kOtherEndOfPath, "t(\"A.path;\")");
    AddCode(a, kEvOther, kOtherUser0 + 3, "t(\"A.user3;\")");
    AddCode(a, kEvOther, kOtherNoMoreLives, "t(\"A.nolives;\")");
    AddCode(a, kEvTrigger, trigger, "t(\"A.trig;\")");

    AddCode(b, kEvCreate, 0, "t(\"B.create;\")");
    AddCode(b, kEvStep, kStepNormal, "t(\"B.step;\")");
    AddCode(b, kEvStep, kStepEnd, "t(\"B.end;\"); instance_destroy()");
    AddCode(b, kEvDestroy, 0, "t(\"B.destroy;\")");

    AddCode(c, kEvCreate, 0, "t(\"C2.create;\")");
    AddCode(c, kEvStep, kStepNormal,
            "if (global.n == 5) room_goto_previous(); if (global.n == 8) game_end()");
    AddCode(c, kEvOther, kOtherGameEnd, "t(\"C2.gameend;\")");
    AddCode(c, kEvOther, kOtherRoomStart, "t(\"C2.roomstart;\")");
    AddCode(c, kEvOther, kOtherRoomEnd, "t(\"C2.roomend;\")");

    AddCode(edge, kEvOther, kOtherOutside, "t(\"E.out;\")");
    AddCode(edge, kEvOther, kOtherBoundary, "t(\"E.bound;\"); instance_destroy()");
    AddCode(p, kEvCollision, q, "t(\"P.coll;\")");
    AddCode(q, kEvCollision, p, "t(\"Q.coll;\")");

    PlaceIn(first, counter, 0, 0, 100001);
    PlaceIn(first, a, 0, 0, 100002, "t(\"A.cc;\")");
    PlaceIn(first, edge, -5, 10, 100004);
    PlaceIn(first, p, 50, 50, 100005);
    PlaceIn(first, q, 54, 54, 100006);
    PlaceIn(second, c, 5, 5, 100003, "t(\"c.cc;\")");

    ASSERT_TRUE(Prepare());
    RRunHooks& h = RunHooks();
    auto append = [](const char* text) { return [text] { AppendTrace(text); }; };
    // Joystick 1 with its first button down; a key and the left button held at every step
    // (entering a room clears the input).
    std::unique_ptr<platform::Joysticks> joysticks = platform::CreateFedJoysticks(1);
    joysticks->Apply({platform::EInputEvent::JoystickButton, 1, 1, 0, {}});
    World().input.joysticks = joysticks.get();
    h.processMessages = [] {
        Input_KeyDown('K');
        Input_ButtonDown(1);
    };
    h.particleStep = append("[part]");
    RunGame(100);

    const std::string expected =
        // game start: creation code and create event instance by instance, game start, the
        // room's creation code, room start, the first drawing
        "C.create;A.cc;A.create;C.gamestart;A.gamestart;room0.cc;C.roomstart;A.roomstart;"
        "A.draw;"
        // step 1: begin-step triggers, then begin step, time lines, alarms, input, step,
        // motion, collisions (each of the pair), end step, particles, drawing, animation
        // (a user event performed from the step event; an instance outside the room, which
        // destroys itself in its boundary event)
        "A.trig;#1;A.begin;tl0;C.key;C.joy;C.mouse;A.step;A.user3;E.out;E.bound;P.coll;Q.coll;A."
        "end;["
        "part]"
        "A.draw;A.anim;"
        // step 2: the alarm set to 2 fires; an instance made in the step event gets the rest
        // of the step, and is destroyed in its end step; lives reach 0
        "#2;A.begin;A.alarm0;C.key;C.joy;C.mouse;A.step;B.create;B.step;P.coll;Q.coll;A.end;A."
        "nolives;"
        "B.end;B.destroy;[part]A.draw;A.anim;"
        // step 3: the path ends during motion; the room change requested in the end step
        // stops the step there
        "#3;A.begin;tl2;C.key;C.joy;C.mouse;A.step;A.path;P.coll;Q.coll;A.end;"
        // to the persistent room: the counter is carried, no create event for it
        "C.roomend;A.roomend;c.cc;C2.create;C2.roomstart;C.roomstart;"
        "#4;C.key;C.joy;C.mouse;[part]"
        // step 5: back to the first room, which starts afresh; the placed copy of the
        // carried counter is replaced by the carried one and gets no create event
        "#5;C.key;C.joy;C.mouse;"
        "C2.roomend;C.roomend;A.cc;A.create;room0.cc;A.roomstart;C.roomstart;A.draw;"
        "#6;A.begin;tl0;C.key;C.joy;C.mouse;A.step;E.out;E.bound;P.coll;Q.coll;A.end;[part]A.draw;"
        "A."
        "anim;"
        "#7;A.begin;A.alarm0;C.key;C.joy;C.mouse;A.step;P.coll;Q.coll;A.end;"
        // the persistent room again: only room start
        "A.roomend;C.roomend;C2.roomstart;C.roomstart;"
        "#8;C.key;C.joy;C.mouse;"
        // game end: room end, then game end
        "C2.roomend;C.roomend;C2.gameend;C.gameend;";
    EXPECT_EQ(Trace(), expected);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(Run_Running());
    EXPECT_EQ(Run_Iterations(), 8);
    World().input.joysticks = nullptr;
}

} // namespace
