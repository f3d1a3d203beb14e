// The world's built-in variables: conversions, read-only rules and side effects.
#include "World_Fixture.h"

#include "script/Code_Exec.h"
#include "script/Code_Main.h"
#include "script/Variable_Main.h"

using namespace quarrow;
using namespace quarrow::test;

namespace {

class Variables : public WorldTest {};

// Every built-in variable slot must have a getter. The exact count makes adding or removing a
// built-in variable fail this test until the expected number is changed too.
TEST_F(Variables, EveryBuiltInVariableCanBeRead) {
    Start();
    for (int id = 0; id < BuiltInVariableCount(); ++id)
        EXPECT_NE(BuiltInVariable(id)->getter, nullptr) << VariableName(id);
    EXPECT_EQ(BuiltInVariableCount(), 155);
}

// The cases run one after another on the same instance, and nothing resets lives or health between
// them, so each case starts from the value the one before left. Read in that order, an event fires
// only when the value drops from above zero to zero or below. For example, "lives = 0.4" after -2
// rises and adds nothing, and "health = 0" after 0 adds nothing.
TEST_F(Variables, LivesAndHealthEventsFireWhenTheyRunOut) {
    const int obj = AddObject("obj");
    AddCode(obj, kEvOther, kOtherNoMoreLives, "global.trace += \"L\"");
    AddCode(obj, kEvOther, kOtherNoMoreHealth, "global.trace += \"H\"");
    Start();
    CInstance* a = Place(obj);
    // The expected traces hold one letter per drop. The test therefore also checks that this
    // destroyed second instance does not add its own letter.
    Place(obj)->destroyed = true;
    struct Case {
        const char* code;
        const char* trace;
    } cases[] = {
        {"lives = 1; lives = 0", "L"},
        {"lives = 0", ""},
        {"lives = -1", ""},
        {"lives = 3; lives = -2", "L"},
        {"lives = 0.4", ""},
        {"health = 0.5; health = 0", "H"},
        {"health = 0", ""},
        {"health = -1", ""},
        {"health = 100; health = -0.001", "H"},
    };
    for (const Case& c : cases) {
        // Emptied before each case so that the comparison sees only the letters this case added.
        ClearTrace();
        Run(a, c.code);
        EXPECT_EQ(Trace(), c.trace) << c.code;
    }
}

TEST_F(Variables, ConversionsOfTheSetters) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    struct Case {
        const char* code;
        double result;
    } cases[] = {
        {"visible = 0.6; return visible", 1},
        {"visible = 0.5; return visible", 0},
        {"solid = 2; return solid", 1},
        {"solid = -0.4; return solid", 0},
        {"solid = \"1\"; return solid", 0},
        {"image_single = 3; return image_speed * 10 + image_index", 3},
        {"image_single = -1; return image_speed", 1},
        {"image_speed = 0; image_index = 2; return image_single", 2},
        {"path_position = 1.5; return path_position", 1},
        {"path_positionprevious = -1; return path_positionprevious", 0},
        {"image_blend = 16777215; return image_blend", 16777215},
        {"image_blend = -1; return image_blend", 4294967295.0},
        {"depth = 2.5; return depth", 2.5},
        {"score = 2.5; return score", 2},
        {"transition_steps = 0; return transition_steps", 1},
        {"keyboard_key = 300; keyboard_key = 65; keyboard_key = 300; return keyboard_key", 65},
        {"mouse_button = 4; mouse_button = 2; mouse_button = 0; return mouse_button", 2},
        {"return instance_id[instance_count]", -4},
        {"return instance_id[0] == id", 1},
        {"return room_width", 640},
        {"return background_width[0] + background_visible[8] + view_xview[8]", 0},
        {"view_xview[3] = 17; view_xview[9] = 5; return view_xview[3]", 17},
        {"background_x[2] = 1.5; return background_x[2]", 1.5},
        {"return game_id", 0},
        {"return quarrow_version", 800},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(a, c.code).Real(), c.result) << c.code;
    // gtest evaluates the streamed message only when the check fails, so errors.front() is reached
    // only when errors holds something. Clamped or ignored writes above must therefore raise no
    // error.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Variables, StringsAndMessages) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    // The first character of "xy" is kept. The empty string and the number 5 then leave "x"
    // unchanged.
    EXPECT_EQ(Run(a, "keyboard_lastchar = \"xy\"; keyboard_lastchar = \"\"; keyboard_lastchar = 5; "
                     "return keyboard_lastchar")
                  .Str(),
              "x");
    EXPECT_EQ(Run(a, "room_caption = \"Hi\"; return room_caption").Str(), "Hi");
    // A room speed of 0 is refused with exactly one error, and the speed stays at 60.
    EXPECT_EQ(Run(a, "room_speed = 60; room_speed = 0; return room_speed").Real(), 60);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Trying to set the room speed to a value <= 0."), std::string::npos);
    EXPECT_EQ(Run(a, "show_score = 0; return show_score").Real(), 0);
    // Writing show_score sets the flag even when the value written is 0.
    EXPECT_TRUE(World().showScoreSet);
    const std::string dir(Run(a, "return working_directory").Str());
    EXPECT_EQ(dir.substr(0, 3), "Z:\\");
}

TEST_F(Variables, ReadOnlyVariablesRefuseWrites) {
    const int obj = AddObject("obj");
    Start();
    CInstance* a = Place(obj);
    // Each name may be refused either when the code is compiled or when it runs. Both paths must
    // give the same "Cannot assign" message.
    for (const char* name : {"id", "object_index", "bbox_left", "image_number", "instance_count",
                             "room_width", "event_type", "fps", "path_index"}) {
        std::string error;
        std::unique_ptr<CCode> code = CompileCode(std::string(name) + " = 1", false, &error);
        RValue result;
        if (code) {
            EXPECT_FALSE(Execute(*code, a, a, result)) << name;
            EXPECT_NE(LastCodeError().find("Cannot assign to the variable"), std::string::npos)
                << name;
        } else {
            EXPECT_NE(error.find("Cannot assign to the variable"), std::string::npos) << error;
        }
    }
}

// The order {1, 0} makes room 1 the first room and room 0 the last. The check below is 1 * 10 + 0
// = 10.
TEST_F(Variables, RoomRequests) {
    const int obj = AddObject("obj");
    game.rooms.Append(std::make_unique<CRoom>(), "room1");
    game.roomOrder = {1, 0};
    Start();
    CInstance* a = Place(obj);
    EXPECT_EQ(Run(a, "return room_first * 10 + room_last").Real(), 10);
    Run(a, "transition_kind = 3; room = 1");
    // Assigning room only records a pending change together with the transition kind. The room
    // does not switch during the call.
    EXPECT_EQ(World().pendingChange, 1);
    EXPECT_EQ(World().transitionKind, 3);
    Run(a, "room = 7");
    EXPECT_EQ(World().pendingChange, kChangeAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("FATAL ERROR in"), std::string::npos);
    EXPECT_NE(errors[0].find("Unexisting room number: 7"), std::string::npos);
    // The stop after a fatal error is not overwritten by a later request.
    Game_End();
    // Neither ending the game nor a later goto may replace kChangeAbort once a fatal error has set
    // it.
    Room_Goto(1, 0);
    EXPECT_EQ(World().pendingChange, kChangeAbort);

    // The abort, the error state and the collected errors are all cleared so that the next request
    // starts fresh.
    World().pendingChange = kChangeNone;
    ResetErrorState();
    errors.clear();
    World().roomIndex = 0; // the last room of the order
    Room_GotoNext(0);
    EXPECT_EQ(World().pendingChange, kChangeAbort);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Moving to next room after the last room."), std::string::npos);
    World().pendingChange = kChangeNone;
    // With the order {1, 0}, the room before 0 is 1, so the request records room 1 with transition
    // kind 4.
    Room_GotoPrevious(4);
    EXPECT_EQ(World().pendingChange, 1);
    EXPECT_EQ(World().transitionKind, 4);
    World().pendingChange = kChangeNone;
    // Next and previous follow the order, not the room numbers. Past either end, or for a room
    // outside the order such as 5, the result is -1.
    EXPECT_EQ(Room_Next(1), 0);
    EXPECT_EQ(Room_Next(0), -1);
    EXPECT_EQ(Room_Previous(0), 1);
    EXPECT_EQ(Room_Previous(1), -1);
    EXPECT_EQ(Room_Previous(5), -1);
}

} // namespace
