// The functions behind the library actions: their effect on the calling instance and the
// game, relative and not, and their messages.
#include "Script_Helper.h"
#include "World_Fixture.h"

#include "data/Game_Data.h"
#include "data/Support_Real.h"
#include "script/Code_Function.h"
#include "script/Function_Math.h"
#include "world/Event_Action.h"
#include "world/IO_Main.h"
#include "world/Object_Lists.h"

#include <cmath>

namespace quarrow::test {
namespace {

// Each test must call SetUpGame before Act or Holds, because SetUpGame starts the game and sets
// self. A test that adds resources afterwards calls Start again and places self anew.
class ActionFunctions : public WorldTest {
  protected:
    // The actor (a 32 x 32 sprite), a solid wall and a plain post (10 x 10 each), a path.
    void SetUpGame() {
        actor = AddObject("actor", AddBlockSprite(32, 32));
        wall = AddObject("wall", AddBlockSprite(10, 10));
        // The wall is solid and the post is not. MovingAgainstInstances relies on this to tell a
        // check against solid instances from a check against all instances.
        game.objects.Get(wall)->solid = true;
        post = AddObject("post", AddBlockSprite(10, 10));
        auto path = std::make_unique<CPath>();
        path->closed = false;
        // The path is open, from (0, 0) to (100, 0). action_path with a start at its beginning
        // therefore puts the actor at (0, 0) in the path table.
        path->points = {RPathPoint{0, 0, 100}, RPathPoint{100, 0, 100}};
        game.paths.Append(std::move(path), "p0");
        Start();
        // The actor starts at (100, 100). This is why action_move_start brings it back here and
        // why relative motion results read as offsets from 100.
        self = Place(actor, 100, 100);
    }
    // Calls an action function as an action would, with the relative flag given.
    RValue Act(const std::string& call, bool relative = false) {
        // The relative flag is state shared with the action functions. It is cleared after the
        // call so that a later plain Run does not see it still set.
        ArgumentRelative() = relative;
        // Prefixing "return" makes the action's result the result of the run, so question actions
        // hand their answer back to the caller.
        RValue r = Run(self, "return " + call);
        ArgumentRelative() = false;
        return r;
    }
    // Runs code for self and answers whether it returned true.
    bool Holds(const std::string& expr) { return RealIsTrue(Run(self, "return " + expr).Real()); }

    // Object indices that SetUpGame fills in; they stay -1 until it runs.
    int actor = -1, wall = -1, post = -1;
    // Code run by Act and Holds executes as this instance.
    CInstance* self = nullptr;
};

// A row of a data-driven table: setup runs as the actor before the call, and check must hold after
// it.
struct Case {
    const char* setup; // code run for the actor first
    const char* call;
    bool relative;
    const char* check; // an expression that must hold afterwards
};

TEST_F(ActionFunctions, MotionTable) {
    SetUpGame();
    // Relative rows add to the values that setup left. For example, gravity direction 10 and
    // gravity 1 plus (270, 0.5) give 280 and 1.5. The point (100, 50) lies above the actor, so the
    // direction is 90; relative (0, 50) means (100, 150), below it, so the direction is 270.
    // action_snap(16, 0) takes x 33 to 32 and, with a zero vertical grid, leaves y alone. Relative
    // action_move adds to the old speed: 1 + 4 = 5.
    const Case cases[] = {
        {"", "action_set_motion(90, 3)", false, "direction == 90 && speed == 3 && vspeed == -3"},
        {"hspeed = 2", "action_set_motion(90, 3)", true, "hspeed == 2 && vspeed == -3"},
        {"hspeed = 1", "action_set_hspeed(3)", false, "hspeed == 3"},
        {"hspeed = 1", "action_set_hspeed(3)", true, "hspeed == 4"},
        {"vspeed = 1", "action_set_vspeed(-3)", true, "vspeed == -2 && direction == 90"},
        {"gravity_direction = 10; gravity = 1", "action_set_gravity(270, 0.5)", false,
         "gravity_direction == 270 && gravity == 0.5"},
        {"gravity_direction = 10; gravity = 1", "action_set_gravity(270, 0.5)", true,
         "gravity_direction == 280 && gravity == 1.5"},
        {"friction = 1", "action_set_friction(0.25)", true, "friction == 1.25"},
        {"", "action_move_point(100, 50, 2)", false, "direction == 90 && speed == 2"},
        {"", "action_move_point(0, 50, 2)", true, "direction == 270 && speed == 2"},
        {"", "action_move_to(3, 4)", false, "x == 3 && y == 4"},
        {"", "action_move_to(3, 4)", true, "x == 103 && y == 104"},
        {"x = 7; y = 8", "action_move_start()", false, "x == 100 && y == 100"},
        {"hspeed = 2; vspeed = 3", "action_reverse_xdir()", false, "hspeed == -2 && vspeed == 3"},
        {"hspeed = 2; vspeed = 3", "action_reverse_ydir()", false, "hspeed == 2 && vspeed == -3"},
        {"x = 33; y = 47", "action_snap(16, 0)", false, "x == 32 && y == 47"},
        // Only the fifth key: stop, whatever the speed.
        {"speed = 3; direction = 45", "action_move(\"000010000\", 8)", false,
         "speed == 0 && direction == 0"},
        {"", "action_move(\"000000100\", 4)", false, "direction == 135 && speed == 4"},
        {"speed = 1", "action_move(\"010000000\", 4)", true, "direction == 270 && speed == 5"},
        {"speed = 3", "action_move(\"000000000\", 8)", false, "speed == 3"},
        // Wrapping: only outwards, by the room and the scaled sprite.
        {"x = -3; hspeed = -1", "action_wrap(0)", false, "x == 669"},
        {"x = -3; hspeed = 1", "action_wrap(0)", false, "x == -3"},
        {"x = 640; hspeed = 1; image_xscale = 2", "action_wrap(2)", false, "x == -64"},
        {"y = -1; vspeed = -1; x = -3; hspeed = -1", "action_wrap(1)", false,
         "y == 511 && x == -3"},
    };
    // The reset runs before every row's own setup. Position, speed, direction and x scale
    // therefore never carry over, while setup can still set hspeed and vspeed after speed = 0.
    // Wrap example: -3 + 640 + 32 = 669 for a leftward move.
    for (const Case& c : cases) {
        Run(self,
            std::string("x = 100; y = 100; speed = 0; direction = 0; image_xscale = 1;") + c.setup);
        Act(c.call, c.relative);
        // The call and its flag are streamed because several rows share the same check text.
        EXPECT_TRUE(Holds(c.check)) << c.call << " relative " << c.relative;
    }
    // None of the rows may leave a message. The malformed key pattern below must then leave
    // exactly one.
    EXPECT_TRUE(errors.empty());
    // A three-character pattern instead of nine is rejected with an error message.
    Act("action_move(\"101\", 3)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Wrong argument to action_move()."), std::string::npos);
}

TEST_F(ActionFunctions, MovingAgainstInstances) {
    SetUpGame();
    Place(wall, 150, 100); // 18 pixels right of the actor's box
    // The post lies 18 pixels below the actor's box (100 + 32 = 132, post at 150), the same gap as
    // the wall to the right, but it is not solid.
    Place(post, 100, 150);
    // Contact: up to the wall, or up to maxdist.
    Act("action_move_contact(0, 0, 0)");
    // With maxdist 0 the actor goes the full 18 pixels and stops touching the wall at 118. With
    // maxdist 5 it stops at 105.
    EXPECT_EQ(self->x, 118);
    self->SetPosition(100, 100);
    Act("action_move_contact(0, 5, 0)");
    EXPECT_EQ(self->x, 105);
    // The post stops only a move against all instances.
    self->SetPosition(100, 100);
    Act("action_move_contact(270, 0, 0)");
    // Against solid instances only, the post is ignored. With nothing in the way, the downward
    // move ends 1000 pixels on, at 1100.
    EXPECT_EQ(self->y, 1100);
    self->SetPosition(100, 100);
    Act("action_move_contact(270, 0, 1)");
    // When all instances count, the post stops the move at 118, just as the wall did horizontally.
    EXPECT_EQ(self->y, 118);
    // Bouncing off the post only against all, and all means exactly 1.
    self->SetPosition(100, 118);
    self->SetVspeed(4);
    // At y 118 the box touches the post. The second argument 0.6 does not select all instances, so
    // the post is ignored and vspeed stays 4.
    Act("action_bounce(0, 0.6)");
    EXPECT_EQ(self->vspeed, 4);
    Act("action_bounce(0, 1)");
    EXPECT_EQ(self->vspeed, -4);
    // Place questions, relative for the point.
    self->SetPosition(100, 100);
    // At the absolute point (130, 100) the box spans 130..162 and overlaps the wall at 150, so the
    // place is not empty.
    EXPECT_EQ(Act("action_if_empty(130, 100, 0)").Real(), 0);
    // Relative (30, 0) means the same point (130, 100) as the absolute check above.
    EXPECT_EQ(Act("action_if_empty(30, 0, 0)", true).Real(), 0);
    EXPECT_EQ(Act("action_if_collision(30, 0, 0)", true).Real(), 1);
    EXPECT_EQ(Act("action_if_empty(0, 30, 0)", true).Real(), 1); // only the post there
    // When all instances count, the non-solid post makes the place not empty.
    EXPECT_EQ(Act("action_if_empty(0, 30, 1)", true).Real(), 0);
    // The absolute point (100, 130) puts the box over the post.
    EXPECT_EQ(Act("action_if_object(" + std::to_string(post) + ", 100, 130)").Real(), 1);
    // Relative (0, 30) is (100, 130), where only the post lies, so the wall is not found.
    EXPECT_EQ(Act("action_if_object(" + std::to_string(wall) + ", 0, 30)", true).Real(), 0);
    // A planner step, the goal relative.
    EXPECT_EQ(Act("action_linear_step(4, 0, 8, 0)", true).Real(), 1);
    EXPECT_EQ(self->x, 104);
    // The wall lies within three steps straight ahead: one step aside.
    EXPECT_EQ(Act("action_potential_step(20, 0, 8, 0)", true).Real(), 0);
    EXPECT_NEAR(std::hypot(self->x - 104, self->y - 100), 8, 1e-9);
    EXPECT_NE(self->direction, 0);
    // A random place in the room, snapped, with the box inside.
    Act("action_move_random(16, 16)");
    EXPECT_EQ(std::fmod(self->x, 16), 0);
    EXPECT_EQ(std::fmod(self->y, 16), 0);
    EXPECT_LE(self->x, 640 - 32);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ActionFunctions, PathsSpritesAndTimeLines) {
    SetUpGame();
    // Adding a sprite after SetUpGame requires starting the game again and placing the actor anew.
    const int spr = AddSprite(8, 8, 0, 0, 3);
    Start();
    self = Place(actor, 100, 100);
    // Relative path speed: 2 + 3 = 5. Relative path position: 0.5 + 0.75 is held at 1. A relative
    // alarm from -1 becomes 10, not 9, while from 5 it becomes 15; the absolute 10.4 is stored as
    // 10. Timeline position 3.6 is stored as 4. action_set_sprite with scale 0 keeps scale 1, and
    // image index -1 keeps the current frame.
    const Case cases[] = {
        {"", "action_path(0, 4, 3, 1)", false,
         "path_index == 0 && path_speed == 4 && path_endaction == 3 && x == 0 && y == 0"},
        {"", "action_path(0, 4, 0, 0)", false, "path_index == 0 && x == 100"},
        {"path_start(0, 1, 0, 0)", "action_path_end()", false, "path_index == -1"},
        {"path_position = 0.5", "action_path_position(0.25)", true, "path_position == 0.75"},
        {"path_position = 0.5", "action_path_position(0.75)", true, "path_position == 1"},
        {"path_speed = 2", "action_path_speed(3)", true, "path_speed == 5"},
        {"path_speed = 2", "action_path_speed(3)", false, "path_speed == 3"},
        {"", "action_set_sprite(S, 2)", false,
         "sprite_index == S && image_xscale == 2 && image_yscale == 2"},
        {"", "action_set_sprite(S, 0)", false, "sprite_index == S && image_xscale == 1"},
        {"image_index = 1", "action_sprite_set(S, -1, 0.5)", false,
         "sprite_index == S && image_index == 1 && image_speed == 0.5"},
        {"", "action_sprite_set(S, 0, 2)", false, "image_index == 0 && image_speed == 2"},
        {"", "action_sprite_transform(2, 2, 0, 3)", false,
         "image_xscale == -2 && image_yscale == -2 && image_angle == 0"},
        {"", "action_sprite_transform(1, 3, 45, 2)", false,
         "image_xscale == 1 && image_yscale == -3 && image_angle == 45"},
        {"", "action_sprite_color(c_red, 0.5)", false,
         "image_blend == c_red && image_alpha == 0.5"},
        {"alarm[0] = -1", "action_set_alarm(10, 0)", true, "alarm[0] == 10"},
        {"alarm[0] = 5", "action_set_alarm(10, 0)", true, "alarm[0] == 15"},
        {"alarm[3] = 5", "action_set_alarm(10.4, 3)", false, "alarm[3] == 10"},
        {"", "action_set_timeline(2, 3.6)", false,
         "timeline_index == 2 && timeline_position == 4 && timeline_running"},
        {"", "action_timeline_set(1, 2, 1, 1)", false,
         "timeline_index == 1 && timeline_position == 2 && !timeline_running && timeline_loop"},
        {"", "action_timeline_set(1, 2, 0, 0.6)", false, "timeline_running && timeline_loop"},
        {"", "action_timeline_set(1, 2, 0, 2)", false, "timeline_running && !timeline_loop"},
        {"", "action_timeline_start()", false, "timeline_running"},
        {"timeline_running = 1", "action_timeline_pause()", false, "!timeline_running"},
        {"timeline_running = 1; timeline_position = 9", "action_timeline_stop()", false,
         "!timeline_running && timeline_position == 0"},
        {"timeline_position = 9", "action_set_timeline_position(2)", true,
         "timeline_position == 11"},
        {"timeline_speed = 1", "action_set_timeline_speed(0.5)", true, "timeline_speed == 1.5"},
    };
    // expand replaces every capital S with the sprite index. The call and check texts must
    // therefore contain no other capital S.
    const std::string s = std::to_string(spr);
    auto expand = [&](std::string text) {
        for (size_t p; (p = text.find('S')) != std::string::npos;) text.replace(p, 1, s);
        return text;
    };
    for (const Case& c : cases) {
        // Position, sprite, scales, path and the timeline flags are reset before each row. Alarms,
        // path speed and timeline position are left for setup to set.
        Run(self, "x = 100; y = 100; sprite_index = -1; image_xscale = 1; image_yscale = 1;"
                  "path_end(); timeline_running = 0; timeline_loop = 0");
        // Setup runs after the reset's path_end, so a path that setup starts is still running when
        // the call is made.
        Run(self, c.setup);
        Act(expand(c.call), c.relative);
        EXPECT_TRUE(Holds(expand(c.check))) << c.call << " relative " << c.relative;
    }
    EXPECT_TRUE(errors.empty());
    // Sprite 99 does not exist, and exactly one message names it.
    Act("action_set_sprite(99, 2)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Setting instance to non-existing sprite: 99"), std::string::npos);
}

TEST_F(ActionFunctions, CreatingChangingAndDestroying) {
    SetUpGame();
    // The create code traces x, y and speed, and the destroy code traces "d". The trace therefore
    // shows what was already set when the create event ran.
    const int made = AddObject("made");
    AddCode(made, kEvCreate, 0,
            "global.trace += \"c\" + string(x) + \",\" + string(y) + \",\" + string(speed)");
    AddCode(made, kEvDestroy, 0, "global.trace += \"d\"");
    // The new object was added after SetUpGame, so the game is started again.
    Start();
    self = Place(actor, 100, 100);
    const std::string m = std::to_string(made);
    Act("action_create_object(" + m + ", 5, 6)");
    // The relative call adds the actor's (100, 100), giving "c105,106".
    Act("action_create_object(" + m + ", 5, 6)", true);
    // Speed and direction are set before the create event.
    Act("action_create_object_motion(" + m + ", 1, 2, 3, 90)");
    EXPECT_EQ(Trace(), "c5,6,0c105,106,0c1,2,3");
    // Index 2 picks the third made instance, the one that action_create_object_motion created.
    EXPECT_EQ(room->InstanceAt(made, 2)->direction, 90);
    EXPECT_TRUE(errors.empty());
    Act("action_create_object(77, 5, 6)");
    Act("action_create_object_motion(78, 5, 6, 1, 1)");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Creating instance for non-existing object: 77"), std::string::npos);
    EXPECT_NE(errors[1].find("Creating instance for non-existing object: 78"), std::string::npos);
    // Random creation picks only existing objects; four missing ones do nothing, silently.
    ClearTrace();
    errors.clear();
    SetRandomSeed(5);
    // Of the four candidates only made exists, so every one of the 20 calls creates it at (7, 8).
    for (int i = 0; i < 20; ++i) Act("action_create_object_random(90, " + m + ", -1, 91, 7, 8)");
    EXPECT_EQ(Trace(), [] {
        std::string s;
        for (int i = 0; i < 20; ++i) s += "c7,8,0";
        return s;
    }());
    const int before = room->ActiveCount();
    // None of the candidates exists, so nothing is created and nothing is reported.
    Act("action_create_object_random(90, 91, 92, -1, 0, 0)");
    EXPECT_EQ(room->ActiveCount(), before);
    EXPECT_TRUE(errors.empty());

    // Destroying at a position (relative) and the caller itself.
    ClearTrace();
    CInstance* target = Place(post, 300, 300);
    CInstance* keep = Place(post, 400, 300);
    // Relative (205, 205) plus (100, 100) is (305, 305). That point lies inside the 10 x 10 post
    // at (300, 300) but not inside the one at (400, 300).
    Act("action_kill_position(205, 205)", true);
    EXPECT_TRUE(target->destroyed);
    EXPECT_FALSE(keep->destroyed);
    // The first made instance is kept here so that it can destroy itself after the actor is
    // changed.
    CInstance* victim = room->InstanceAt(made, 0);
    Act("action_change_object(" + std::to_string(post) + ", 0.6)"); // self: no events for the actor
    EXPECT_TRUE(self->destroyed);
    // The single "d" in the trace comes from this instance's destroy event.
    Run(victim, "action_kill_object()");
    EXPECT_TRUE(victim->destroyed);
    EXPECT_EQ(Trace(), "d");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ActionFunctions, QuestionsTable) {
    SetUpGame();
    // The second post is marked destroyed, so counting questions see one post.
    Place(post, 0, 0);
    Place(post, 0, 0)->destroyed = true;
    const std::string p = std::to_string(post);
    // For action_if_number, the single live post compares as equal under 0 and as smaller than 2
    // under 1. Under 2 it is not larger than 1, and operator 7 answers 0. The values 2 and
    // 2.0000001 are not equal, while action_if returns its argument unchanged.
    struct Q {
        std::string call;
        double answer;
    } cases[] = {
        {"action_if_number(" + p + ", 1, 0)", 1},
        {"action_if_number(" + p + ", 2, 1)", 1},
        {"action_if_number(" + p + ", 1, 2)", 0},
        {"action_if_number(" + p + ", 0, 7)", 0},
        {"action_if_variable(\"a\", \"b\", 1)", 1},
        {"action_if_variable(\"b\", \"a\", 2)", 1},
        {"action_if_variable(\"a\", \"a\", 0)", 1},
        {"action_if_variable(\"\xe9\", \"z\", 2)", 1}, // bytes compare unsigned
        {"action_if_variable(2, 3, 1)", 1},
        {"action_if_variable(2, 2.0000001, 0)", 0},
        {"action_if_variable(2, 3, 5)", 0},
        {"action_if(0.5)", 0.5},
        {"action_if_dice(1)", 1},
        {"action_if_dice(0.5)", 1},
        {"action_if_dice(-4)", 1},
        {"action_if_aligned(16, 0)", 1},
        {"action_if_aligned(0, 0)", 1},
        {"action_if_aligned(7, 0)", 0},
        {"action_if_aligned(16, 32)", 0},
    };
    // x is a hair off 32 and still counts as aligned to 16, while y 17 is ignored under a zero
    // vertical grid. At 32.002 below it no longer counts.
    self->SetPosition(32.0005, 17);
    for (const Q& q : cases) EXPECT_EQ(Act(q.call).Real(), q.answer) << q.call;
    self->SetPosition(32.002, 17);
    EXPECT_EQ(Act("action_if_aligned(16, 0)").Real(), 0);
    EXPECT_TRUE(errors.empty());
    // Comparing a number with a string answers 0 and leaves the message "Cannot compare
    // arguments."
    EXPECT_EQ(Act("action_if_variable(1, \"1\", 0)").Real(), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Cannot compare arguments."), std::string::npos);
    // Any value but the three buttons asks for no button held.
    World().input.mouseButton = 0;
    EXPECT_EQ(Act("action_if_mouse(0)").Real(), 1);
    // Button 2 is held, so asking for no button (4) answers 0.
    World().input.mouseButton = 2;
    EXPECT_EQ(Act("action_if_mouse(4)").Real(), 0);
    // A button answers when held, or when pressed and released again within the step.
    Input_ClearAll();
    EXPECT_EQ(Act("action_if_mouse(1)").Real(), 0);
    Input_ButtonDown(1);
    EXPECT_EQ(Act("action_if_mouse(1)").Real(), 1);
    EXPECT_EQ(Act("action_if_mouse(2)").Real(), 0);
    Input_ButtonUp(1);
    EXPECT_EQ(Act("action_if_mouse(1)").Real(), 1);
    // After the step ends, the press and release no longer count.
    Input_EndStep();
    EXPECT_EQ(Act("action_if_mouse(1)").Real(), 0);
    // About one in six.
    SetRandomSeed(11);
    int yes = 0;
    // With seed 11 the expected count is about 100 out of 600. The bounds 60..150 allow for
    // chance.
    for (int i = 0; i < 600; ++i) yes += int(Act("action_if_dice(6)").Real());
    EXPECT_GT(yes, 60);
    EXPECT_LT(yes, 150);
}

TEST_F(ActionFunctions, ScriptsAndInheritance) {
    // Parent and child are added before SetUpGame so that its Start includes them.
    const int parent = AddObject("parent");
    AddCode(parent, kEvOther, kOtherUser0, "global.trace += \"P\"");
    const int child = AddObject("child", -1, parent);
    AddCode(child, kEvOther, kOtherUser0, "global.trace += \"C\"; action_inherited()");
    SetUpGame();
    const int scr = AddTestScript(
        "scr", "global.trace += string(argument0) + string(argument4); return argument1 * 2");
    const int broken = AddTestScript("broken", "return missing_var + 1");
    EXPECT_EQ(Act("action_execute_script(" + std::to_string(scr) + ", 1, 21, 3, 4, 5)").Real(), 42);
    EXPECT_EQ(Trace(), "15");
    EXPECT_TRUE(errors.empty());
    Act("action_execute_script(" + std::to_string(broken) + ", 0, 0, 0, 0, 0)");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("missing_var"), std::string::npos);
    Act("action_execute_script(9, 0, 0, 0, 0, 0)"); // no such script: nothing to report
    EXPECT_EQ(errors.size(), 1u);

    ClearTrace();
    CInstance* c = Place(child);
    // The child's user event traces "C", then action_inherited runs the parent's event, which
    // traces "P".
    Event_Perform(c, c, kEvOther, kOtherUser0);
    EXPECT_EQ(Trace(), "CP");
    CInstance* p = Place(parent);
    ClearTrace();
    AddCode(parent, kEvOther, kOtherUser0 + 1, "action_inherited(); global.trace += \"p\"");
    Event_Perform(p, p, kEvOther, kOtherUser0 + 1);
    EXPECT_EQ(Trace(), "p"); // no parent: nothing inherited
    ClearTestScripts();
}

TEST_F(ActionFunctions, ScoreLivesHealthAndCaption) {
    const int watcher = AddObject("watcher");
    AddCode(watcher, kEvOther, kOtherNoMoreLives, "global.trace += \"L\"");
    AddCode(watcher, kEvOther, kOtherNoMoreHealth, "global.trace += \"H\"");
    SetUpGame();
    Place(watcher);
    RWorld& w = World();
    w.score = 10;
    // The relative call adds to the score: 10 + 5 = 15. The absolute 2.5 below is stored as 2.
    Act("action_set_score(5)", true);
    EXPECT_EQ(w.score, 15);
    Act("action_set_score(2.5)");
    EXPECT_EQ(w.score, 2);
    // Score 2 is smaller than 3 (operator 1) and equal to 2 (operator 0).
    EXPECT_EQ(Act("action_if_score(3, 1)").Real(), 1);
    EXPECT_EQ(Act("action_if_score(2, 0)").Real(), 1);
    w.lives = 1;
    Act("action_set_life(-1)", true);
    EXPECT_EQ(w.lives, 0);
    // Going from 0 to -1 does not fire the no-more-lives event again.
    Act("action_set_life(-1)", true);
    EXPECT_EQ(w.lives, -1);
    EXPECT_EQ(Trace(), "L"); // once
    EXPECT_EQ(Act("action_if_life(0, 1)").Real(), 1);
    Act("action_set_health(-150)", true);
    EXPECT_EQ(w.health, -50);
    Act("action_set_health(0)");
    // The drop to -50 and the later set to 0 together add only one "H".
    EXPECT_EQ(Trace(), "LH");
    Act("action_set_health(30.5)");
    // Health keeps its fraction, unlike the score.
    EXPECT_EQ(w.health, 30.5);
    EXPECT_EQ(Act("action_if_health(30, 2)").Real(), 1);

    w.showScore = true;
    w.showScoreSet = false;
    // The show arguments 0, 1 and 0.6 hide the score and show lives and health. Setting the
    // caption also marks showScoreSet.
    Act("action_set_caption(0, \"S:\", 1, \"L:\", 0.6, \"H:\")");
    EXPECT_TRUE(w.showScoreSet);
    EXPECT_FALSE(w.showScore);
    EXPECT_TRUE(w.showLives);
    EXPECT_TRUE(w.showHealth);
    EXPECT_EQ(w.captionScore, "S:");
    EXPECT_EQ(w.captionLives, "L:");
    EXPECT_EQ(w.captionHealth, "H:");
    // Caption arguments given as numbers are stored as their strings, such as "1". A first
    // argument of 2 leaves showScore false.
    Act("action_set_caption(2, 1, 0, 2, 0, 3)");
    EXPECT_FALSE(w.showScore);
    EXPECT_EQ(w.captionScore, "1");
    EXPECT_TRUE(errors.empty());
}

TEST_F(ActionFunctions, RoomsGameCursorAndSleep) {
    game.rooms.Append(std::make_unique<CRoom>(), "room1");
    game.rooms.Append(std::make_unique<CRoom>(), "room2");
    // With room order 0, 1, 2 the first room has a next room but no previous one.
    game.roomOrder = {0, 1, 2};
    SetUpGame();
    RWorld& w = World();
    EXPECT_EQ(Act("action_if_previous_room()").Real(), 0);
    EXPECT_EQ(Act("action_if_next_room()").Real(), 1);
    Act("action_next_room(3)");
    // pendingChange holds the target room (1) and transitionKind the given transition.
    EXPECT_EQ(w.pendingChange, 1);
    EXPECT_EQ(w.transitionKind, 3);
    w.pendingChange = kChangeNone;
    Act("action_another_room(2, 5)");
    EXPECT_EQ(w.pendingChange, 2);
    EXPECT_EQ(w.transitionKind, 5);
    w.pendingChange = kChangeNone;
    // Room 2 is last in the order, so it has a previous room (1) but no next room.
    w.roomIndex = 2;
    EXPECT_EQ(Act("action_if_previous_room()").Real(), 1);
    EXPECT_EQ(Act("action_if_next_room()").Real(), 0);
    Act("action_previous_room(0)");
    EXPECT_EQ(w.pendingChange, 1);
    w.pendingChange = kChangeNone;
    Act("action_current_room(0)");
    EXPECT_EQ(w.pendingChange, 2);
    w.pendingChange = kChangeNone;
    Act("action_end_game()");
    EXPECT_EQ(w.pendingChange, kChangeEndGame);
    w.pendingChange = kChangeNone;
    Act("action_restart_game()");
    EXPECT_EQ(w.pendingChange, kChangeRestart);
    w.pendingChange = kChangeNone;

    std::vector<bool> shown;
    w.hooks.setCursor = [&](bool show) { shown.push_back(show); };
    Act("action_set_cursor(4, 0)");
    Act("action_set_cursor(-1, 1)");
    // Each call passes its show flag to the hook. The cursor sprite ends as the last given, -1.
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    EXPECT_EQ(w.cursorSprite, -1);

    // Sleeping waits on the loop's clock; with redraw the room is drawn and shown first.
    CVirtualClock clock;
    w.options.clock = &clock;
    std::string calls;
    w.hooks.drawRoom = [&] { calls += "d"; };
    w.hooks.presentFrame = [&] { calls += "p"; };
    Act("action_sleep(5, 0)");
    // The sleep advances the virtual clock by 5000 for 5, without drawing. Then 2.5 adds 2500 and
    // draws and presents once, and a negative time adds nothing.
    EXPECT_EQ(clock.Now(), 5000);
    EXPECT_EQ(calls, "");
    Act("action_sleep(2.5, 1)");
    EXPECT_EQ(clock.Now(), 7500);
    EXPECT_EQ(calls, "dp");
    Act("action_sleep(-3, 0)");
    EXPECT_EQ(clock.Now(), 7500);
    // The six kept for old games do nothing.
    for (const char* call : {"action_path_old(0, 1, 2)", "action_draw_font(1)",
                             "action_draw_font_old(1, 2, 3, 4, 5, 6)", "action_fill_color(1)",
                             "action_line_color(1)", "action_highscore()"})
        EXPECT_EQ(Act(call).Real(), 0) << call;
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace quarrow::test
