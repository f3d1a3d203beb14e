// The input script: what each line means, the messages of lines that do not parse, and the
// record's lines reading back as the events they were written from.
#include "runner/Runner_Input.h"

#include "platform/Platform_Joystick.h"
#include "script/Script_State.h"
#include "world/IO_Main.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <gtest/gtest.h>

using namespace quarrow;
using platform::EInputEvent;
using platform::RInputEvent;

namespace {

// One line that must parse, with the step and the event it must give.
struct RGoodLine {
    const char* line;
    int64_t step;
    RInputEvent event;
};

TEST(InputScript, EveryEventAndItsArguments) {
    const RGoodLine cases[] = {
        {"1 key-down 37", 1, {EInputEvent::KeyDown, 37, 0, 0, {}}},
        {"2 key-up vk_left", 2, {EInputEvent::KeyUp, 37, 0, 0, {}}},
        {"3 key-down vk_f12", 3, {EInputEvent::KeyDown, 123, 0, 0, {}}},
        {"3 key-down vk_rshift", 3, {EInputEvent::KeyDown, 161, 0, 0, {}}},
        {"4 key-down A", 4, {EInputEvent::KeyDown, 65, 0, 0, {}}},
        {"4 key-down q", 4, {EInputEvent::KeyDown, 81, 0, 0, {}}},
        {"4 key-up 7", 4, {EInputEvent::KeyUp, 55, 0, 0, {}}},
        {"4 key-up 07", 4, {EInputEvent::KeyUp, 7, 0, 0, {}}},
        {"5 text \"a \\\"b\\\" \\\\ #c\"", 5, {EInputEvent::Text, 0, 0, 0, "a \"b\" \\ #c"}},
        {"5 text \"\t\b\"  # typed as it stands", 5, {EInputEvent::Text, 0, 0, 0, "\t\b"}},
        {"5 text \"\xC3\xA9\"", 5, {EInputEvent::Text, 0, 0, 0, "\xC3\xA9"}},
        {"6 mouse-move -3 40", 6, {EInputEvent::MouseMove, -3, 40, 0, {}}},
        {"7 button-down middle", 7, {EInputEvent::ButtonDown, 3, 0, 0, {}}},
        {"7 button-up right", 7, {EInputEvent::ButtonUp, 2, 0, 0, {}}},
        {"8 wheel up", 8, {EInputEvent::Wheel, 1, 0, 0, {}}},
        {"8 wheel down", 8, {EInputEvent::Wheel, -1, 0, 0, {}}},
        {"9 close", 9, {EInputEvent::Close, 0, 0, 0, {}}},
        {"9 focus out", 9, {EInputEvent::Focus, 0, 0, 0, {}}},
        {"9 focus in", 9, {EInputEvent::Focus, 1, 0, 0, {}}},
        {"10 joystick-axis 2 v 65535", 10, {EInputEvent::JoystickAxis, 2, 5, 65535, {}}},
        {"10 joystick-button 1 32", 10, {EInputEvent::JoystickButton, 1, 32, 0, {}}},
        {"10 joystick-release 1 1", 10, {EInputEvent::JoystickRelease, 1, 1, 0, {}}},
        {"10 joystick-pov 2 -1", 10, {EInputEvent::JoystickPov, 2, -1, 0, {}}},
        {"  11\tjoystick-pov 1 270  \r", 11, {EInputEvent::JoystickPov, 1, 270, 0, {}}},
    };
    for (const RGoodLine& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<RInputScriptLine> out;
        std::string error;
        ASSERT_TRUE(InputScript_Parse(c.line, "in.txt", out, error)) << error;
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].step, c.step);
        EXPECT_EQ(out[0].event, c.event);
        // The record writes it so that it reads back the same.
        std::vector<RInputScriptLine> again;
        // The line is formatted from the expected event and parsed again, so Format and Parse must
        // agree on every event kind.
        ASSERT_TRUE(InputScript_Parse(InputScript_Format(c.step, c.event), "r", again, error))
            << InputScript_Format(c.step, c.event) << ": " << error;
        ASSERT_EQ(again.size(), 1u);
        EXPECT_EQ(again[0].event, c.event);
    }
}

TEST(InputScript, LinesOrderedByStepThenFileOrder) {
    std::vector<RInputScriptLine> out;
    std::string error;
    ASSERT_TRUE(InputScript_Parse("# a comment\n\n3 key-down A\n1 close\r\n3 key-up A\n"
                                  "   # indented comment\n2 wheel up",
                                  "in.txt", out, error))
        << error;
    std::vector<std::pair<int64_t, int32_t>> order;
    for (const RInputScriptLine& l : out) order.emplace_back(l.step, l.line);
    EXPECT_EQ(order, (std::vector<std::pair<int64_t, int32_t>>{{1, 4}, {2, 7}, {3, 3}, {3, 5}}));
}

TEST(InputScript, LinesThatDoNotParseSayWhere) {
    // Each message starts with the file's name and the line's number. In the first case the bad
    // line is 3, because the blank line is counted.
    const std::pair<const char*, const char*> cases[] = {
        {"1 key-down A\n\nx key-down A",
         "f.txt:3: the step must be a whole number from 1, not 'x'"},
        {"0 close", "f.txt:1: the step must be a whole number from 1, not '0'"},
        {"5", "f.txt:1: an event must follow the step"},
        {"1 key-dwn A", "f.txt:1: unknown event 'key-dwn'"},
        {"1 key-down vk_nothing", "f.txt:1: unknown key 'vk_nothing'"},
        {"1 key-down 256", "f.txt:1: unknown key '256'"},
        {"1 key-down", "f.txt:1: key-down takes 1 argument, not 0"},
        {"1 close now", "f.txt:1: close takes 0 arguments, not 1"},
        {"1 text \"abc", "f.txt:1: the text has no closing quote"},
        {"1 text abc", "f.txt:1: the text must be in double quotes"},
        {"1 text \"a\\nb\"", "f.txt:1: unknown escape \\n (only \\\" and \\\\)"},
        {"1 text \"ab\"c", "f.txt:1: a blank must follow the closing quote"},
        {"1 text \"\xC3\"", "f.txt:1: the text is not UTF-8"},
        {"1 mouse-move 1 y", "f.txt:1: Y must be a whole number from -2147483648 to 2147483647, "
                             "not 'y'"},
        {"1 button-down top", "f.txt:1: unknown button 'top'"},
        {"1 wheel left", "f.txt:1: unknown wheel direction 'left'"},
        {"1 focus on", "f.txt:1: unknown focus change 'on'"},
        {"1 joystick-axis 3 x 0", "f.txt:1: the joystick must be a whole number from 1 to 2, not "
                                  "'3'"},
        {"1 joystick-axis 1 w 0", "f.txt:1: unknown axis 'w'"},
        {"1 joystick-axis 1 x 65536",
         "f.txt:1: the axis value must be a whole number from 0 to 65535, not '65536'"},
        {"1 joystick-button 1 0", "f.txt:1: the button must be a whole number from 1 to 32, not "
                                  "'0'"},
        {"1 joystick-pov 1 360", "f.txt:1: the angle must be a whole number from -1 to 359, not "
                                 "'360'"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        std::vector<RInputScriptLine> out;
        std::string error;
        // A failing parse returns false and sets error to the exact message.
        EXPECT_FALSE(InputScript_Parse(text, "f.txt", out, error));
        EXPECT_EQ(error, message);
    }
}

// Named virtual keys are written by name and letters as the letter; other codes are written in
// decimal. A code below ten gets a leading zero, so that 3 does not read back as the character
// '3'.
TEST(InputScript, RecordNamesKeysReadably) {
    EXPECT_EQ(InputScript_Format(4, {EInputEvent::KeyDown, 37, 0, 0, {}}), "4 key-down vk_left");
    EXPECT_EQ(InputScript_Format(4, {EInputEvent::KeyDown, 13, 0, 0, {}}), "4 key-down vk_enter");
    EXPECT_EQ(InputScript_Format(4, {EInputEvent::KeyUp, 'Q', 0, 0, {}}), "4 key-up Q");
    EXPECT_EQ(InputScript_Format(4, {EInputEvent::KeyUp, 186, 0, 0, {}}), "4 key-up 186");
    EXPECT_EQ(InputScript_Format(4, {EInputEvent::KeyUp, 3, 0, 0, {}}), "4 key-up 03");
    // Quotes and backslashes inside the text are escaped with a backslash, so the record parses
    // back to the same string.
    EXPECT_EQ(InputScript_Format(9, {EInputEvent::Text, 0, 0, 0, "say \"hi\\\""}),
              "9 text \"say \\\"hi\\\\\\\"\"");
}

} // namespace

// ---- the session: script events reach the world through a window without a desktop ----

namespace {

// Runs a parsed script through a CInputSession on a headless window, with no game loaded, and
// observes the world's input state.
class InputSession : public ::testing::Test {
  protected:
    // A session fed by `text`, installed on a headless window in a world without a game; the
    // loop is at `iterations`.
    void Start(const std::string& text) {
        RInputRun run;
        run.headless = run.scripted = true;
        std::string error;
        ASSERT_TRUE(InputScript_Parse(text, "in.txt", run.script, error)) << error;
        session = std::make_unique<CInputSession>(std::move(run));
        ASSERT_TRUE(session->Open(error)) << error;
        // The display's pump, which the session wraps.
        World().hooks.processMessages = [this] { window->PumpEvents(events); };
        session->Install(*window, events, World().hooks);
    }
    // The hook delivers the events for the step after the current iteration count, so Pump(1)
    // delivers the lines of step 2.
    void Pump(int64_t iterations) {
        World().loop.iterations = iterations;
        World().hooks.processMessages();
    }
    void TearDown() override {
        // Start may fail an assertion before it creates the session, so the session is uninstalled
        // only if it exists.
        if (session) session->Uninstall();
    }

    CScriptState script;
    RWorld world;
    // The session is declared after the window, so it is destroyed first and never outlives the
    // window it is installed on.
    std::unique_ptr<platform::Window> window = platform::CreateHeadlessWindow();
    platform::RWindowEvents events;
    std::unique_ptr<CInputSession> session;
};

TEST_F(InputSession, EventsArriveBeforeTheirStep) {
    Start("2 key-down vk_shift\n2 mouse-move 7 9\n3 text \"x\"\n3 key-down 144\n"
          "3 joystick-button 2 4\n");
    const platform::RClientRect c = window->Client();
    Pump(0);
    // At iteration 0 only events of step 1 would be due, and this script has none.
    EXPECT_FALSE(World().input.keyHeld[16]);
    Pump(1);
    EXPECT_TRUE(World().input.keyHeld[16]);
    EXPECT_TRUE(window->KeyDirect(16));
    // A generic shift key-down also holds left shift (160), but not right shift (161).
    EXPECT_TRUE(window->KeyDirect(160));
    EXPECT_FALSE(window->KeyDirect(161));
    int32_t x = 0, y = 0;
    window->MousePosition(x, y);
    // Mouse coordinates in the script are relative to the client area's origin.
    EXPECT_EQ(x, c.x + 7);
    EXPECT_EQ(y, c.y + 9);
    EXPECT_EQ(World().input.keyboardString, "");
    // The key-down of code 144 belongs to step 3, so NumLock is still off here.
    EXPECT_FALSE(window->NumLock());
    // Joystick 2 is named by the script: it is there from the start, centred.
    platform::RJoystickState j;
    // Joystick numbers in the script count from 1, so joystick 2 is read at index 1, and joystick
    // 1 at index 0 is absent.
    ASSERT_TRUE(World().input.joysticks->Read(1, j));
    EXPECT_EQ(j.pressed, 0u);
    EXPECT_FALSE(World().input.joysticks->Read(0, j));
    Pump(2);
    EXPECT_EQ(World().input.keyboardString, "x");
    EXPECT_TRUE(window->NumLock());
    ASSERT_TRUE(World().input.joysticks->Read(1, j));
    // Button 4 sets bit 3 of the mask, so pressed reads 1 << 3 = 8.
    EXPECT_EQ(j.pressed, 8u);
}

// A simulated event posted to the window goes in with the next pump even with an empty script. The
// name says such events are not recorded.
TEST_F(InputSession, SimulatedKeysArriveWithTheNextMessagesUnrecorded) {
    Start("");
    RInputEvent key{EInputEvent::KeyDown, 38, 0, 0, {}};
    key.simulated = true;
    window->Post(key);
    EXPECT_FALSE(World().input.keyHeld[38]);
    Pump(0);
    EXPECT_TRUE(World().input.keyHeld[38]);
    EXPECT_EQ(World().input.keyboardLastKey, 38);
    EXPECT_TRUE(window->KeyDirect(38));
}

// Each waitNext call jumps to the next step that has lines and returns true. The first call lands
// on step 2, so the next pump delivers A. The second lands on step 5, which delivers B and then C,
// so C is the last key. D of step 9 waits for the third call, and the fourth call finds no later
// step and returns false.
TEST_F(InputSession, WaitingTakesTheNextStepAtOnce) {
    Start("2 key-down A\n5 key-down B\n5 key-down C\n9 key-down D\n");
    Pump(0);
    ASSERT_TRUE(World().input.waitNext);
    EXPECT_TRUE(World().input.waitNext());
    World().hooks.processMessages();
    EXPECT_EQ(World().input.keyboardLastKey, 'A');
    EXPECT_TRUE(World().input.waitNext());
    World().hooks.processMessages();
    EXPECT_EQ(World().input.keyboardLastKey, 'C');
    EXPECT_FALSE(World().input.keyHeld['D']);
    EXPECT_TRUE(World().input.waitNext());
    EXPECT_FALSE(World().input.waitNext());
}

} // namespace
