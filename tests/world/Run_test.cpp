// The main loop and rooms at run time: room requests and their messages, persistent rooms,
// creation codes, alarms, time lines, triggers, outside and boundary events, views, background
// scrolling, animation, the special keys, the step limit and the clock, and code that changes
// the lists the loop is walking.
#include "Run_Fixture.h"

#include "script/Code_Error.h"
#include "script/Function_Misc.h"
#include "script/Variable_Main.h"
#include "world/Event_Action.h"
#include "world/Trigger_Main.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Every loop test gets the trace script, so game code can call t() and the checks compare Trace().
class Loop : public RunTest {
  protected:
    // An object whose begin step counts the steps in global.n (from 1) and appends "#n;".
    int AddCounter() {
        const int o = AddObject("obj_counter");
        // Being persistent, the counter goes along through room changes, so global.n keeps
        // counting whole steps.
        game.objects.Get(o)->persistent = true;
        AddCode(o, kEvCreate, 0, "global.n = 0");
        AddCode(o, kEvStep, kStepBegin, "global.n += 1; t(\"#\" + string(global.n) + \";\")");
        return o;
    }
    void SetUp() override {
        RunTest::SetUp();
        AddTraceScript();
    }
};

TEST_F(Loop, AlarmsFireWhenTheyReachZero) {
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "alarm[0] = 1; alarm[1] = 0; alarm[2] = 3");
    for (int a = 0; a < 3; ++a)
        AddCode(o, kEvAlarm, a, "t(\"a" + std::to_string(a) + "\" + string(global.s) + \";\")");
    // The begin step runs before the alarms, so global.s is the current step number when an alarm
    // fires: a0 in step 1, a2 in step 3.
    AddCode(o, kEvStep, kStepBegin, "global.s += 1");
    game.libraryCode.push_back("global.s = 0");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(5);
    // Set to 1 it fires in the next step; set to 0 it never fires.
    EXPECT_EQ(Trace(), "a01;a23;");
}

TEST_F(Loop, AlarmOfAnObjectWithoutThatEventNeverCountsDown) {
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "alarm[5] = 2");
    AddCode(o, kEvStep, kStepNormal, "t(string(alarm[5]) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(2);
    // Object o has no alarm 5 event, so alarm[5] stays 2 in both steps instead of counting down.
    EXPECT_EQ(Trace(), "2;2;");
}

TEST_F(Loop, RoomChangeInBeginStepStopsTheStep) {
    AddRoom("next");
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "alarm[0] = 1");
    AddCode(o, kEvStep, kStepBegin, "t(\"begin;\"); room_goto_next()");
    AddCode(o, kEvAlarm, 0, "t(\"alarm;\")");
    AddCode(o, kEvStep, kStepNormal, "t(\"step;\")");
    AddCode(o, kEvDraw, 0, "t(\"draw;\")");
    AddCode(o, kEvOther, kOtherRoomEnd, "t(\"end;\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(1);
    // The trace shows draw; ahead of begin;. After room_goto_next in the begin step, that step's
    // alarm, normal step and draw do not run, and only the room end event does before the room
    // changes.
    EXPECT_EQ(Trace(), "draw;begin;end;");
}

TEST_F(Loop, RestartGoesThroughRoomEndAndStartsAfresh) {
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "t(\"create\" + string(x) + \";\"); x += 1");
    AddCode(o, kEvStep, kStepNormal, "global.r += 1; if (global.r == 1) { x = 9; room_restart() }");
    game.libraryCode.push_back("global.r = 0");
    AddCode(o, kEvOther, kOtherRoomEnd, "t(\"end\" + string(x) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(2);
    // Trace of the run: create prints x=0 and sets it to 1. The first step sets 9 and restarts,
    // giving end9, and the new instance again prints create0. global.r, set only by the library
    // code, is not reset by room_restart, so the second step does not restart. The game then ends
    // with end1.
    EXPECT_EQ(Trace(), "create0;end9;create0;end1;");
}

TEST_F(Loop, LaterRequestWinsAndGameEndsWithoutTheNextRoom) {
    const int next = AddRoom("next");
    const int o = AddObject("o");
    const int p = AddObject("p");
    AddCode(o, kEvStep, kStepNormal, "room_goto_next(); game_end()");
    AddCode(o, kEvOther, kOtherGameEnd, "t(\"gameend;\")");
    AddCode(p, kEvCreate, 0, "t(\"visited;\")");
    PlaceIn(0, o, 0, 0, 100001);
    PlaceIn(next, p, 0, 0, 100002);
    ASSERT_TRUE(Prepare());
    RunGame(10);
    // Both requests come in the same step; game_end wins, so the next room's create event never
    // runs. The game ends after one iteration without aborting.
    EXPECT_EQ(Trace(), "gameend;");
    EXPECT_EQ(Run_Iterations(), 1);
    EXPECT_FALSE(Aborting());
}

TEST_F(Loop, RequestsBeyondTheRoomsAreFatal) {
    struct Case {
        std::string code;
        std::string message;
    };
    const Case cases[] = {
        {"room_goto_next()", "Moving to next room after the last room."},
        {"room_goto_previous()", "Moving to previous room before the first room."},
        {"room_goto(99)", "Unexisting room number: 99"},
        {"room_goto(-1)", "Unexisting room number: -1"},
    };
    const int o = AddObject("o");
    AddCode(o, kEvStep, kStepNormal, "");
    AddCode(o, kEvOther, kOtherGameEnd, "t(\"gameend;\")");
    PlaceIn(0, o, 0, 0, 100001);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Replaces the empty placeholder action, so every case reuses the same object; errors and
        // the error state are cleared before each new Prepare.
        game.objects.Get(o)->GetEvent(kEvStep, kStepNormal)->actions[0] =
            CreateCodeAction(c.code + "; game_end()");
        errors.clear();
        ResetErrorState();
        ASSERT_TRUE(Prepare());
        RunGame(10);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0],
                  "FATAL ERROR in|action number 1|of  Step Event|for object o:||" + c.message);
        // game_end afterwards does not replace the stop; the game end event still runs.
        EXPECT_TRUE(Aborting());
        EXPECT_EQ(Run_Iterations(), 1);
        EXPECT_EQ(Trace(), "gameend;");
    }
}

TEST_F(Loop, RoomNeighboursFollowTheRoomOrder) {
    const int b = AddRoom("b");
    const int c = AddRoom("c");
    game.roomOrder = {c, 0, b}; // c first
    const int o = AddObject("o");
    AddCode(
        o, kEvCreate, 0,
        "t(string(room) + \":\" + string(room_previous(room)) + \",\" + string(room_next(room)) "
        "+ \",\" + string(room_next(99)) + \";\"); if (room != b) room_goto_next() else "
        "game_end()");
    PlaceIn(c, o, 0, 0, 100001);
    PlaceIn(0, o, 0, 0, 100002);
    PlaceIn(b, o, 0, 0, 100003);
    ASSERT_TRUE(Prepare());
    RunGame(10);
    // Room c (index 2) is first in the order and b (index 1) last. So previous of the first and
    // next of the last are -1, and room_next of 99, a room not in the order, is also -1.
    EXPECT_EQ(Trace(), "2:-1,0,-1;0:2,1,-1;1:0,-1,-1;");
}

TEST_F(Loop, PersistentRoomKeepsItsInstances) {
    const int b = AddRoom("b");
    RoomResource(0).persistent = true;
    const int o = AddObject("o");
    const int d = AddObject("doomed");
    AddCode(o, kEvCreate, 0, "t(\"create;\")");
    AddCode(o, kEvOther, kOtherRoomStart,
            "t(\"start\" + string(x) + \",\" + string(instance_number(doomed)) + \";\")");
    AddCode(o, kEvStep, kStepNormal,
            "if (room == room0) { x += 1; if (x == 2) { with (doomed) instance_destroy(); "
            "room_goto(b) } if (x == 4) game_end() } else room_goto(room0)");
    PlaceIn(0, o, 0, 0, 100001);
    PlaceIn(0, d, 0, 0, 100002);
    PlaceIn(b, o, 0, 0, 100003);
    ASSERT_TRUE(Prepare());
    RunGame(20);
    // Back in the first room: where it was left, no create event, the destroyed one gone.
    EXPECT_EQ(Trace(), "create;start0,1;create;start0,0;start2,0;");
}

TEST_F(Loop, PersistentInstanceKeepsIdVariablesAndAlarms) {
    AddRoom("b", true);
    const int p = AddObject("p");
    game.objects.Get(p)->persistent = true;
    AddCode(p, kEvCreate, 0, "v = 7; alarm[0] = 3; t(\"create;\")");
    AddCode(p, kEvAlarm, 0,
            "t(\"alarm\" + string(room) + \",\" + string(id) + \",\" + string(v) + \";\")");
    AddCode(p, kEvStep, kStepNormal,
            "if (room == room0) room_goto(b) else if (alarm[0] < 0) game_end()");
    PlaceIn(0, p, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(20);
    // Room b is persistent too. The carried instance keeps id 100001, v=7 and its running alarm,
    // which fires in room 1. Its create event runs once, and game_end follows once alarm[0] reads
    // below 0.
    EXPECT_EQ(Trace(), "create;alarm1,100001,7;");
}

TEST_F(Loop, CarriedInstanceReplacesItsOlderCopy) {
    AddRoom("b", true);
    RoomResource(0).persistent = true;
    const int p = AddObject("p");
    game.objects.Get(p)->persistent = true;
    AddCode(p, kEvOther, kOtherRoomStart,
            "t(string(room) + \":\" + string(instance_number(p)) + \";\")");
    AddCode(p, kEvStep, kStepNormal,
            "hops += 1; if (hops == 4) game_end() else if (room == room0) room_goto(b) else "
            "room_goto(room0)");
    // hops is set only by the create event, which runs once, so the count goes on across all four
    // hops.
    AddCode(p, kEvCreate, 0, "hops = 0");
    PlaceIn(0, p, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(20);
    // In each room there is only ever one of it.
    EXPECT_EQ(Trace(), "0:1;1:1;0:1;1:1;");
}

TEST_F(Loop, CreationCodeMessages) {
    RoomResource(0).creationCode = "x = ";
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "t(\"create\" + string(id) + \";\")");
    PlaceIn(0, o, 0, 0, 100001, "x = (");
    PlaceIn(0, o, 0, 0, 100002, "y = undefined_thing");
    PlaceIn(0, o, 0, 0, 100003, "t(\"cc;\")");
    ASSERT_TRUE(Prepare());
    RunGame(1);
    // Each instance still gets its create event.
    EXPECT_EQ(Trace(), "create100001;create100002;cc;create100003;");
    // The errors come in this order: instance 100001 fails to compile, 100002 fails while running,
    // and the room's own code fails to compile last. None of them aborts the game.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind("COMPILATION ERROR in creation code for instance 100001 in room "
                              "room0|Error in code at line 1:",
                              0),
              0u)
        << errors[0];
    EXPECT_EQ(errors[1].rfind("EXECUTION ERROR in creation code for instance 100002 in room "
                              "room0|Error in code at line 1:",
                              0),
              0u)
        << errors[1];
    EXPECT_EQ(errors[2].rfind("COMPILATION ERROR in creation code of room room0|", 0), 0u)
        << errors[2];
    EXPECT_FALSE(Aborting());
}

TEST_F(Loop, RoomCreationCodeRunsForATemporaryInstance) {
    RoomResource(0).creationCode = "t(string(id) + \",\" + string(object_index) + \";\")";
    ASSERT_TRUE(Prepare());
    RunGame(1);
    // The trace shows both id and object_index reading 0 while the room's creation code runs.
    EXPECT_EQ(Trace(), "0,0;");
}

TEST_F(Loop, TimeLinesRunTheirMomentsInTime) {
    const int looped = AddTimeLine("looped", {{0, "t(\"m0@\" + string(global.n) + \";\")"},
                                              {10, "t(\"m10@\" + string(global.n) + \";\")"}});
    // Moments given out of step order (4 before 3) still fire at their own steps.
    const int fast = AddTimeLine("fast", {{4, "t(\"f4@\" + string(global.n) + \";\")"},
                                          {3, "t(\"f3@\" + string(global.n) + \";\")"}});
    const int back = AddTimeLine("back", {{0, "t(\"b0@\" + string(global.n) + \";\")"},
                                          {2, "t(\"b2@\" + string(global.n) + \";\")"}});
    const int counter = AddCounter();
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0,
            "timeline_index = " + std::to_string(looped) +
                "; timeline_running = true; timeline_loop = true");
    const int f = AddObject("f");
    AddCode(f, kEvCreate, 0,
            "timeline_index = " + std::to_string(fast) +
                "; timeline_running = true; timeline_speed = 2");
    const int b = AddObject("b");
    AddCode(b, kEvCreate, 0,
            "timeline_index = " + std::to_string(back) +
                "; timeline_running = true; timeline_speed = -1; timeline_position = 2; "
                "timeline_loop = true");
    PlaceIn(0, counter, 0, 0, 100001);
    PlaceIn(0, o, 0, 0, 100002);
    PlaceIn(0, f, 0, 0, 100003);
    PlaceIn(0, b, 0, 0, 100004);
    ASSERT_TRUE(Prepare());
    RunGame(12);
    std::string t = Trace();
    // Only the moments, in run order.
    std::string moments;
    // Splits the trace at each ';' and drops the counter's "#n" entries, keeping the moments in
    // run order.
    for (size_t i = 0; i < t.size();) {
        size_t end = t.find(';', i);
        std::string item = t.substr(i, end - i);
        if (item[0] != '#') moments += item + ";";
        i = end + 1;
    }
    EXPECT_EQ(moments,
              // loop: 0 in the first step, 10 in the eleventh, then 0 again in the twelfth;
              // speed 2 (moments stored out of order): 3 and 4 in different steps;
              // backwards with looping: 2, then 0 two steps later, then back to 2
              "m0@1;b2@1;f3@2;f4@3;b0@3;b2@4;b0@6;b2@7;b0@9;b2@10;m10@11;m0@12;b0@12;");
}

TEST_F(Loop, TriggersTestTheirConditionsAtTheirMoment) {
    const int always = AddTrigger("always", "return 1", 0, "trg_always");
    const int text = AddTrigger("text", "return \"1\"", 0);
    const int none = AddTrigger("none", "global.ran += 1", 0);
    const int failing = AddTrigger("failing", "return undefined_var", 2);
    const int deleted = AddTrigger("gone", "return 1", 0);
    // The reset leaves a null slot in game.triggers, whose name then reads "<Deleted>".
    game.triggers[size_t(deleted)].reset();
    const int side = AddTrigger("side", "global.side += 1; return 0", 1);
    game.libraryCode.push_back("global.ran = 0; global.side = 0");
    const int parent = AddObject("parent");
    const int child = AddObject("child", -1, parent);
    const int other = AddObject("other");
    // Handlers sit on parent, and child inherits them; object_index in the trace tells the two
    // instances apart.
    AddCode(parent, kEvTrigger, always, "t(\"always\" + string(object_index) + \";\")");
    AddCode(parent, kEvTrigger, text, "t(\"text;\")");
    AddCode(parent, kEvTrigger, none, "t(\"none;\")");
    AddCode(parent, kEvTrigger, failing, "t(\"failing;\")");
    AddCode(other, kEvStep, kStepNormal, "t(\"|\")");
    (void)side; // no object handles it: its condition never runs
    PlaceIn(0, child, 0, 0, 100001);
    PlaceIn(0, other, 0, 0, 100002);
    PlaceIn(0, parent, 0, 0, 100003);
    ASSERT_TRUE(Prepare());
    RunGame(2);
    // Objects in index order (the parent's instance first), the child by inheritance.
    EXPECT_EQ(Trace(), "always0;always1;|always0;always1;|");
    EXPECT_EQ(Trigger_Name(deleted), "<Deleted>");
    EXPECT_EQ(Trigger_FindConstant("trg_always"), always);
    ASSERT_EQ(errors.size(), 4u); // two instances, two steps
    EXPECT_EQ(errors[0].rfind("ERROR in trigger failing|Error in code at line 1:", 0), 0u)
        << errors[0];
    EXPECT_FALSE(Aborting());
    // A handled trigger's condition runs once per instance and step; an unhandled one never.
    RValue ran, sideRuns;
    GetGlobal(IdOfName("ran"), 0, ran);
    GetGlobal(IdOfName("side"), 0, sideRuns);
    EXPECT_EQ(ran.Real(), 4);
    EXPECT_EQ(sideRuns.Real(), 0);
}

// The first trigger takes index 0, so the named one is index 1, and my_trigger compiles to that
// index.
TEST_F(Loop, TriggerConstantNamesCompile) {
    AddTrigger("t0", "return 0", 0);
    const int named = AddTrigger("t1", "return 0", 0, "my_trigger");
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "t(string(my_trigger) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(1);
    EXPECT_EQ(Trace(), std::to_string(named) + ";");
}

TEST_F(Loop, OutsideAndBoundaryEvents) {
    RoomResource(0).width = 100;
    RoomResource(0).height = 100;
    // A 10 by 10 sprite, so a box at x reaches x + 9; the instance at 95 reaches 104, past the
    // room width of 100. The trace lists every outside event before any boundary event.
    const int spr = AddSprite(10, 10, 0, 0);
    const int point = AddObject("point");
    const int box = AddObject("box", spr);
    for (int o : {point, box}) {
        AddCode(o, kEvOther, kOtherOutside, "t(\"out\" + string(id) + \";\")");
        AddCode(o, kEvOther, kOtherBoundary, "t(\"bound\" + string(id) + \";\")");
    }
    PlaceIn(0, point, 50, 50, 100001); // inside
    PlaceIn(0, point, -1, 50, 100002); // outside: both
    PlaceIn(0, box, 95, 50, 100003);   // crosses the right edge: boundary only
    PlaceIn(0, box, 101, 50, 100004);  // outside
    PlaceIn(0, box, -10, 50, 100005);  // right edge at -1: outside
    ASSERT_TRUE(Prepare());
    RunGame(1);
    EXPECT_EQ(Trace(), "out100002;out100004;out100005;bound100002;bound100003;bound100004;"
                       "bound100005;");
}

TEST_F(Loop, OutsideViewEvents) {
    CRoom& r = RoomResource(0);
    r.viewsEnabled = true;
    // View 1 covers x 100 to 150 and y 0 to 50. Only the instance at (10, 20), outside that area,
    // runs the handlers for other events 41 and 51; the one at (120, 20) runs neither.
    r.views[1].visible = true;
    r.views[1].viewX = 100;
    r.views[1].viewY = 0;
    r.views[1].viewWidth = 50;
    r.views[1].viewHeight = 50;
    const int o = AddObject("o");
    AddCode(o, kEvOther, 41, "t(\"outview\" + string(id) + \";\")");
    AddCode(o, kEvOther, 51, "t(\"boundview\" + string(id) + \";\")");
    PlaceIn(0, o, 120, 20, 100001);
    PlaceIn(0, o, 10, 20, 100002);
    ASSERT_TRUE(Prepare());
    RunGame(1);
    EXPECT_EQ(Trace(), "outview100002;boundview100002;");
}

TEST_F(Loop, AnimationEndWithoutSpriteEveryStep) {
    const int spr = AddSprite(4, 4, 0, 0, 3);
    const int bare = AddObject("bare");
    const int anim = AddObject("anim", spr);
    AddCode(bare, kEvOther, kOtherAnimationEnd, "t(\"bare;\")");
    AddCode(anim, kEvOther, kOtherAnimationEnd, "t(\"anim\" + string(image_index) + \";\")");
    AddCode(anim, kEvCreate, 0, "image_speed = 1");
    PlaceIn(0, bare, 0, 0, 100001);
    PlaceIn(0, anim, 0, 0, 100002);
    ASSERT_TRUE(Prepare());
    RunGame(4);
    // bare has no sprite and gets animation end in every step. anim has three frames at speed 1
    // and gets it once, in step 3 after bare, with image_index already wrapped to 0.
    EXPECT_EQ(Trace(), "bare;bare;bare;anim0;bare;");
}

TEST_F(Loop, BackgroundPositionsAfterSteps) {
    RoomResource(0).backgrounds[3].hspeed = 2;
    RoomResource(0).backgrounds[3].vspeed = -1;
    const int o = AddObject("o");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(background_x[3]) + \",\" + string(background_y[3]) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(3);
    // The normal step sees the position from before that step's scroll of 2 and -1: 0,0, then
    // 2,-1, then 4,-2.
    EXPECT_EQ(Trace(), "0,0;2,-1;4,-2;");
}

TEST_F(Loop, ViewsFollowTheirInstance) {
    const int o = AddObject("o");
    // Start is used instead of Prepare and RunGame, so Views_Update is called directly on the
    // running room.
    Start();
    room->width = 640;
    room->height = 480;
    room->viewsEnabled = true;
    CView& v = room->views[0];
    v.visible = true;
    v.viewWidth = 800;
    v.viewHeight = 100;
    v.follow = o;
    CInstance* inst = Place(o, 300, 200);
    Views_Update();
    // Wider than the room: clamped to the left, then to the right edge, ending at -160.
    EXPECT_EQ(v.viewX, -160);
    EXPECT_EQ(v.viewY, 200 + 32 - 100);

    v.viewWidth = 100;
    v.viewX = 0;
    v.speedHorizontal = 4;
    inst->SetPosition(200, 200);
    Views_Update();
    // With the target outside the border, a horizontal speed of 4 moves the view 4 pixels per
    // update, from 0 to 4 and then to 8.
    EXPECT_EQ(v.viewX, 4);
    Views_Update();
    EXPECT_EQ(v.viewX, 8);

    // A border of at least half the width centres the view.
    v.speedHorizontal = -1;
    v.borderHorizontal = 50;
    inst->SetPosition(301, 200);
    Views_Update();
    EXPECT_EQ(v.viewX, 301 - 50);

    // Following an id; a destroyed target leaves the view where it is.
    v.follow = inst->id;
    inst->SetPosition(400, 200);
    Views_Update();
    // An instance id in follow is tracked as well: x 400 minus half the width of 100 gives 350.
    EXPECT_EQ(v.viewX, 350);
    inst->destroyed = true;
    inst->SetPosition(100, 200);
    Views_Update();
    EXPECT_EQ(v.viewX, 350);
}

TEST_F(Loop, EscEndsTheGameWhenTheSettingSaysSo) {
    const int o = AddObject("o");
    AddCode(o, kEvStep, kStepNormal,
            "t(\"step\" + string(keyboard_lastkey) + \";\"); keyboard_lastkey = 27");
    AddCode(o, kEvOther, kOtherGameEnd, "t(\"end;\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(10);
    // The key is seen at the start of the next step, which then runs no events.
    EXPECT_EQ(Trace(), "step0;end;");
    // With KeyEscEnds on, the first step sets key 27, and the second iteration ends the game
    // before any step event, so there are 2 iterations.
    EXPECT_EQ(Run_Iterations(), 2);

    game.settings.KeyEscEnds = false;
    SetGlobal(IdOfName("trace"), 0, RValue(""));
    ASSERT_TRUE(Prepare());
    RunGame(3);
    // With the setting off, all three steps run and the key stays at 27.
    EXPECT_EQ(Trace(), "step0;step27;step27;end;");
}

TEST_F(Loop, SpecialKeysCallTheirSubsystems) {
    game.gameId = 77;
    const int o = AddObject("o");
    AddCode(o, kEvStep, kStepNormal, "keyboard_lastkey = global.keys[global.n]; global.n += 1");
    game.libraryCode.push_back(
        "global.n = 0; global.keys[0] = 120; global.keys[1] = 116; global.keys[2] = 112; "
        "global.keys[3] = 115; global.keys[4] = 117; global.keys[5] = 0");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    std::vector<std::string> calls;
    RRunHooks& h = RunHooks();
    h.fileExists = [](const std::string& f) {
        return f == "screenshot100.png" || f == "screenshot101.png";
    };
    h.saveScreenshot = [&](const std::string& f) { calls.push_back("shot " + f); };
    h.saveGame = [&](const std::string& f) { calls.push_back("save " + f); };
    h.loadGame = [&](const std::string& f) { calls.push_back("load " + f); };
    h.showGameInfo = [&] { calls.push_back("info"); };
    h.toggleFullScreen = [&] { calls.push_back("full"); };
    h.clearInput = [&] { calls.push_back("clear"); };
    // The screenshot takes the first number that fileExists reports free: 102, since 100 and 101
    // exist. Saves and loads put game id 77 in the file name.
    RunGame(7);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"clear", "shot screenshot102.png", "save _save77.sav",
                                        "info", "clear", "full", "load _save77.sav"}));
}

TEST_F(Loop, StepLimitCountsAcrossRestarts) {
    // A restart resets the globals, so the messages carry the trace here.
    std::vector<std::string> shown;
    // Messages are collected through the hook because show_debug_message output survives a restart
    // while the globals do not.
    DebugMessageHook() = [&](const std::string& m) { shown.push_back(m); };
    const int o = AddObject("o");
    AddCode(o, kEvCreate, 0, "show_debug_message(\"start\"); steps = 0");
    AddCode(o, kEvStep, kStepNormal, "steps += 1; if (steps == 2) game_restart()");
    AddCode(o, kEvOther, kOtherGameEnd, "show_debug_message(\"end\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(5);
    DebugMessageHook() = nullptr;
    // Restarts after steps 2 and 4; the fifth iteration ends the game.
    EXPECT_EQ(shown, (std::vector<std::string>{"start", "end", "start", "end", "start", "end"}));
    EXPECT_EQ(Run_Iterations(), 5);
}

TEST_F(Loop, VirtualClockPacesToTheRoomSpeed) {
    RoomResource(0).speed = 30;
    const int o = AddObject("o");
    AddCode(o, kEvStep, kStepNormal,
            "if (global.n == 40) t(string(fps) + \",\" + string(current_time) + \";\")");
    AddCode(o, kEvStep, kStepBegin, "global.n += 1");
    game.libraryCode.push_back("global.n = 0");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(45);
    // 39 frames of 33333 us each have passed before the 40th step.
    EXPECT_EQ(Trace(), "30,1299;");
    // Every one of the 45 iterations waits one frame of 33333 us, so the clock ends at 1499985.
    EXPECT_EQ(clock.Now(), 45 * 33333);
}

TEST_F(Loop, RoomSpeedBelowOneIsStoredAsOne) {
    RoomResource(0).speed = 0;
    const int o = AddObject("o");
    AddCode(o, kEvStep, kStepNormal, "t(string(room_speed) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(2);
    // The trace shows room_speed reading 0 in the first step and 1 in the second. Each iteration
    // then takes a whole second, so two iterations end at 2000000 us.
    EXPECT_EQ(Trace(), "0;1;");
    EXPECT_EQ(clock.Now(), 2 * 1000000);
}

// ---- code that changes what the loop walks ----

TEST_F(Loop, InstancesMadeDestroyedAndDeactivatedDuringLoops) {
    // a runs first in each begin step. It destroys both placed b's, whose destroy events print
    // "d;d;", and creates a new b that is reached in that same begin step.
    const int a = AddObject("a");
    const int b = AddObject("b");
    AddCode(a, kEvStep, kStepBegin,
            "with (b) instance_destroy(); instance_create(0, 0, b); t(\"a;\")");
    AddCode(a, kEvStep, kStepNormal,
            "instance_deactivate_object(b); instance_activate_all(); t(\"s;\")");
    AddCode(a, kEvStep, kStepEnd, "instance_change(a, false); t(\"e;\")");
    AddCode(b, kEvStep, kStepBegin, "t(\"b;\")");
    AddCode(b, kEvStep, kStepEnd, "instance_deactivate_all(true); t(\"be;\")");
    AddCode(b, kEvDestroy, 0, "t(\"d;\")");
    PlaceIn(0, a, 0, 0, 100001);
    PlaceIn(0, b, 0, 0, 100002);
    PlaceIn(0, b, 0, 0, 100003);
    ASSERT_TRUE(Prepare());
    RunGame(3);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_FALSE(Aborting());
    EXPECT_EQ(Run_Iterations(), 3);
    // Both b's destroyed, a new b made and reached in the same loop; the changed a waits for
    // the next step and is then deactivated by b with everything but b.
    EXPECT_EQ(Trace(), "d;d;a;b;s;e;be;b;be;b;be;");
}

TEST_F(Loop, ParentCyclesDoNotHang) {
    const int x = AddObject("x", -1, 1);
    const int y = AddObject("y", -1, 0);
    AddCode(x, kEvStep, kStepNormal, "t(\"x;\")");
    AddCode(y, kEvStep, kStepNormal, "t(\"y;\"); event_inherited()");
    PlaceIn(0, y, 0, 0, 100001);
    PlaceIn(0, x, 0, 0, 100002);
    ASSERT_TRUE(Prepare());
    RunGame(2);
    EXPECT_EQ(Run_Iterations(), 2);
    // Two iterations complete without hanging, and each step prints exactly one x; and one y;.
    EXPECT_EQ(Trace(), "x;y;x;y;");
}

TEST_F(Loop, RunawayEventRecursionEndsTheGame) {
    const int o = AddObject("o");
    // The step event performs itself until nesting is too deep. That error aborts the game in its
    // first iteration, yet the game end event still runs.
    AddCode(o, kEvStep, kStepNormal, "event_perform(ev_step, ev_step_normal)");
    AddCode(o, kEvOther, kOtherGameEnd, "t(\"end;\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    RunGame(100);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("Events nested too deeply."), std::string::npos) << errors[0];
    EXPECT_TRUE(Aborting());
    EXPECT_EQ(Run_Iterations(), 1);
    EXPECT_EQ(Trace(), "end;");
}

TEST_F(Loop, MissingFirstRoomIsReported) {
    game.roomOrder = {5};
    ASSERT_TRUE(Prepare());
    RunGame(10);
    ASSERT_EQ(errors.size(), 1u);
    // A first room that does not exist is reported without the FATAL ERROR prefix, and no
    // iteration runs, although Prepare succeeds.
    EXPECT_EQ(errors[0], "Unexisting room number: 5");
    EXPECT_EQ(Run_Iterations(), 0);
}

} // namespace
