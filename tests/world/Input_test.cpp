// The keyboard, mouse and joystick through the main loop: the window's messages, fed between
// steps as the loop pumps them, against the events and functions of the steps that follow.
#include "Run_Fixture.h"

#include "data/Sprite_Class.h"
#include "platform/Platform_Joystick.h"
#include "world/IO_Main.h"

#include <map>

using namespace quarrow;
using namespace quarrow::test;

namespace {

constexpr int32_t kLeft = 37, kRight = 39, kA = 65, kB = 66;

class Input : public RunTest {
  protected:
    // Messages that arrive in the pump just before step `step`.
    void At(int64_t step, std::function<void()> message) {
        messages_[step].push_back(std::move(message));
    }
    void Run(int64_t steps) {
        ASSERT_TRUE(Prepare());
        RunHooks().processMessages = [this] {
            const int64_t step = Run_Iterations() + 1;
            if (step <= fed_) return;
            fed_ = step;
            for (auto& m : messages_[step]) m();
        };
        RunGame(steps);
        EXPECT_TRUE(errors.empty()) << errors.front();
        messages_.clear();
        fed_ = 0;
    }
    // An object that traces the step number at the start of each step.
    int Stepper() {
        const int o = AddObject("stepper");
        AddCode(o, kEvCreate, 0, "global.n = 0");
        AddCode(o, kEvStep, kStepBegin, "global.n += 1; t(\"#\" + string(global.n) + \";\")");
        PlaceIn(0, o, 0, 0, 100001);
        return o;
    }

  private:
    std::map<int64_t, std::vector<std::function<void()>>> messages_;
    int64_t fed_ = 0;
};

TEST_F(Input, KeyHeldPressedAndReleasedStepByStep) {
    AddTraceScript();
    Stepper();
    const int o = AddObject("keys");
    AddCode(o, kEvKeyboard, kLeft, "t(\"kbd;\")");
    AddCode(o, kEvKeyboard, 0, "t(\"none;\")");
    AddCode(o, kEvKeyboard, 1, "t(\"any;\")");
    AddCode(o, kEvKeyPress, kLeft, "t(\"press;\")");
    AddCode(o, kEvKeyPress, 1, "t(\"pressany;\")");
    AddCode(o, kEvKeyRelease, kLeft, "t(\"release;\")");
    AddCode(o, kEvKeyRelease, 0, "t(\"releasenone;\")");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(keyboard_check(vk_left)) + string(keyboard_check_pressed(vk_left)) + "
            "string(keyboard_check_released(vk_left)) + string(keyboard_check(vk_nokey)) + "
            "string(keyboard_check(vk_anykey)) + \";\")");
    PlaceIn(0, o, 0, 0, 100002);
    At(2, [] { Input_KeyDown(kLeft); });
    At(3, [] { Input_KeyDown(kLeft); }); // auto-repeat: no second press
    At(4, [] { Input_KeyUp(kLeft); });
    At(6, [] {
        Input_KeyDown(kLeft);
        Input_KeyUp(kLeft);
    });
    Run(6);
    EXPECT_EQ(Trace(), "#1;none;releasenone;00010;"
                       "#2;kbd;any;press;pressany;releasenone;11001;"
                       "#3;kbd;any;releasenone;10001;"
                       "#4;none;release;00110;"
                       "#5;none;releasenone;00010;"
                       // pressed and released between two steps: all three, and no key is held
                       "#6;kbd;any;press;pressany;release;01110;");
}

TEST_F(Input, KeysAboveTheListsNeverFire) {
    AddTraceScript();
    const int o = AddObject("keys");
    AddCode(o, kEvKeyboard, 186, "t(\"semicolon;\")");
    AddCode(o, kEvKeyPress, 1, "t(\"any;\")");
    AddCode(o, kEvStep, kStepNormal, "t(string(keyboard_check(186)) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    At(1, [] { Input_KeyDown(186); });
    Run(1);
    EXPECT_EQ(Trace(), "any;1;");
}

TEST_F(Input, KeyboardKeyAndLastKey) {
    AddTraceScript();
    const int o = AddObject("keys");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(keyboard_key) + \",\" + string(keyboard_lastkey) + \",\" + "
            "string(keyboard_check(ord(\"A\"))) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    At(1, [] { Input_KeyDown(kA); });
    At(2, [] { Input_KeyDown(kB); });
    At(3, [] { Input_KeyUp(kB); });
    Run(3);
    // B released while A is held: no current key, B stays the last.
    EXPECT_EQ(Trace(), "65,65,1;66,66,1;0,66,1;");
}

TEST_F(Input, TypedTextAndItsLimit) {
    AddTraceScript();
    const int o = AddObject("typing");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(string_length(keyboard_string)) + \":\" + string_copy(keyboard_string, 1, "
            "3) + \":\" + string(ord(keyboard_lastchar)) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    At(1, [] {
        Input_Char(8); // on an empty string: nothing
        Input_Text("ab\t");
    });
    At(2, [] { Input_Char(8); });
    // Two characters without a Windows-1252 form become '?'; e-acute and the euro sign keep
    // their code page bytes.
    At(3, [] { Input_Text("\xC3\xA9\xE2\x82\xAC\xE4\xB8\x80\xF0\x9F\x98\x80"); });
    At(4, [] {
        for (int i = 0; i < 1100; ++i) Input_Char(uint8_t('a' + i % 26));
    });
    At(5, [] { Input_Char('z'); });
    Run(5);
    // 1105 typed: the last 1025 stay, from the 76th of the loop ('x'), ending with 'h'; one
    // more drops one from the front first.
    EXPECT_EQ(Trace(), "2:ab:9;1:a:8;5:a\xE9\x80:63;1025:xyz:104;1025:yza:122;");
}

TEST_F(Input, KeyMap) {
    AddTraceScript();
    const int o = AddObject("mapped");
    AddCode(o, kEvCreate, 0, "keyboard_set_map(vk_right, vk_left); keyboard_set_map(300, 1)");
    AddCode(o, kEvKeyPress, kLeft, "t(\"left;\")");
    AddCode(o, kEvKeyPress, kRight, "t(\"right;\")");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(keyboard_check(vk_right)) + string(keyboard_check(vk_left)) + "
            "string(keyboard_get_map(vk_right)) + string(keyboard_get_map(300)) + \";\"); "
            "if (keyboard_check_released(vk_left)) keyboard_unset_map()");
    PlaceIn(0, o, 0, 0, 100001);
    At(1, [] { Input_KeyDown(kRight); });
    At(2, [] { Input_KeyUp(kRight); });
    At(3, [] { Input_KeyDown(kRight); });
    Run(3);
    EXPECT_EQ(Trace(), "left;0137300;0037300;right;1039300;");
}

TEST_F(Input, ClearingKeysAndButtons) {
    AddTraceScript();
    const int o = AddObject("clear");
    AddCode(o, kEvStep, kStepNormal,
            "keyboard_clear(vk_left); mouse_clear(mb_right); "
            "t(string(keyboard_check(vk_left)) + string(keyboard_check(vk_right)) + "
            "string(mouse_check_button(mb_right)) + string(mouse_check_button(mb_left)) + "
            "string(keyboard_lastkey) + \";\"); io_clear(); "
            "t(string(keyboard_check(vk_anykey)) + string(mouse_check_button(mb_any)) + "
            "string(keyboard_lastkey) + keyboard_string + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    At(1, [] {
        Input_KeyDown(kLeft);
        Input_KeyDown(kRight);
        Input_ButtonDown(2);
        Input_ButtonDown(1);
        Input_Text("xy");
    });
    Run(1);
    EXPECT_EQ(Trace(), "010139;000;");
}

TEST_F(Input, VariablesKeepTheirRanges) {
    AddTraceScript();
    const int o = AddObject("vars");
    AddCode(o, kEvCreate, 0,
            "keyboard_key = 300; keyboard_lastkey = 40; mouse_button = 4; mouse_lastbutton = 2; "
            "t(string(keyboard_key) + \",\" + string(keyboard_lastkey) + \",\" + "
            "string(mouse_button) + \",\" + string(mouse_lastbutton) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    Run(1);
    EXPECT_EQ(Trace(), "0,40,0,2;");
}

// A 20x20 sprite whose mask is a disk: the corners of its box are outside the disk.
int DiskSprite(CGameData& game) {
    auto s = std::make_unique<CSprite>();
    s->images.emplace_back(20, 20);
    for (uint32_t& p : s->images[0].pixels) p = 0xFFFFFFFF;
    RMaskOptions options;
    options.shape = kMaskDisk;
    s->MakeMasks(options);
    const int index = game.sprites.Count();
    game.sprites.Append(std::move(s), "spr_disk");
    return index;
}

TEST_F(Input, MouseEventsOverAnInstanceAndGlobal) {
    AddTraceScript();
    Stepper();
    const int o = AddObject("button", DiskSprite(game));
    AddCode(o, kEvMouse, 0, "t(\"left;\")");
    AddCode(o, kEvMouse, 3, "t(\"nobutton;\")");
    AddCode(o, kEvMouse, 4, "t(\"leftpress;\")");
    AddCode(o, kEvMouse, 7, "t(\"leftrelease;\")");
    AddCode(o, kEvMouse, 10, "t(\"enter;\")");
    AddCode(o, kEvMouse, 11, "t(\"leave;\")");
    AddCode(o, kEvMouse, 12, "t(\"gpress;\")");
    AddCode(o, kEvMouse, 13, "t(\"grelease;\")");
    AddCode(o, kEvMouse, 50, "t(\"gleft;\")");
    AddCode(o, kEvMouse, 53, "t(\"gleftpress;\")");
    AddCode(o, kEvMouse, 56, "t(\"gleftrelease;\")");
    AddCode(o, kEvMouse, 60, "t(\"wheelup;\")");
    AddCode(o, kEvMouse, 61, "t(\"wheeldown;\")");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(mouse_check_button(mb_left)) + string(mouse_check_button_pressed(mb_any)) "
            "+ string(mouse_check_button_released(mb_left)) + string(mouse_check_button(mb_none))"
            " + string(mouse_wheel_up()) + string(mouse_wheel_down()) + string(mouse_button) + "
            "string(mouse_lastbutton) + \";\")");
    PlaceIn(0, o, 100, 100, 100002);
    auto moveTo = [](int32_t x, int32_t y) {
        return [x, y] {
            World().input.mouseX = x;
            World().input.mouseY = y;
        };
    };
    // In the box but outside the disk, then inside, then pressed outside everything.
    At(1, moveTo(101, 101));
    At(2, moveTo(110, 110));
    At(3, [] { Input_ButtonDown(1); });
    At(4, [] { Input_ButtonUp(1); });
    At(5, [=] {
        moveTo(5, 5)();
        Input_ButtonDown(1);
        Input_ButtonUp(1);
        Input_Wheel(1);
        Input_Wheel(-2);
    });
    Run(5);
    EXPECT_EQ(Trace(), "#1;00010000;"
                       "#2;nobutton;enter;00010000;"
                       "#3;left;gleft;leftpress;gpress;gleftpress;11000011;"
                       "#4;nobutton;leftrelease;grelease;gleftrelease;00110001;"
                       // outside: only the global events, and leaving
                       "#5;gleft;gpress;gleftpress;grelease;gleftrelease;leave;wheelup;wheeldown;"
                       "01111101;");
}

TEST_F(Input, CloseButtonIsEscapeOrItsOwnEvent) {
    for (const bool asEsc : {true, false}) {
        SCOPED_TRACE(asEsc);
        TearDown();
        game = CGameData{};
        SetUp();
        game.settings.CloseAsEsc = asEsc;
        game.settings.KeyEscEnds = false;
        AddTraceScript();
        const int o = AddObject("closer");
        AddCode(o, kEvOther, kOtherCloseButton, "t(\"close;\")");
        AddCode(o, kEvKeyboard, 27, "t(\"esc;\")");
        AddCode(o, kEvStep, kStepNormal, "t(string(keyboard_lastkey) + \";\")");
        PlaceIn(0, o, 0, 0, 100001);
        At(2, [] { Input_CloseButton(); });
        Run(3);
        EXPECT_EQ(Trace(), asEsc ? "0;esc;27;esc;27;" : "0;close;0;0;");
    }
}

TEST_F(Input, EscapeFromTheCloseButtonEndsTheGame) {
    game.settings.CloseAsEsc = true;
    game.settings.KeyEscEnds = true;
    AddTraceScript();
    Stepper();
    At(3, [] { Input_CloseButton(); });
    Run(10);
    EXPECT_EQ(Run_Iterations(), 3);
}

TEST_F(Input, LostFocusClearsTheInput) {
    AddTraceScript();
    const int o = AddObject("focus");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(keyboard_check(vk_left)) + keyboard_string + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    At(1, [] {
        Input_KeyDown(kLeft);
        Input_Text("a");
    });
    At(2, [] { Input_Focus(false); });
    At(3, [] {
        Input_Focus(true);
        Input_Text("b");
    });
    Run(3);
    EXPECT_EQ(Trace(), "1a;0;0b;");
}

TEST_F(Input, WaitingTakesTheNextInput) {
    AddTraceScript();
    const int o = AddObject("waiter");
    AddCode(o, kEvStep, kStepNormal,
            "mouse_wait(); t(string(mouse_lastbutton) + \";\"); keyboard_wait(); "
            "t(string(keyboard_lastkey) + \";\"); keyboard_wait(); t(\"gave up;\")");
    PlaceIn(0, o, 0, 0, 100001);
    // A click before the wait does not end it; each wait takes the next delivery.
    std::vector<std::function<void()>> next{[] { Input_KeyDown(kA); }, [] { Input_ButtonDown(2); }};
    At(1, [] { Input_ButtonDown(1); });
    ASSERT_TRUE(Prepare());
    World().input.waitNext = [&next] {
        if (next.empty()) return false;
        next.back()();
        next.pop_back();
        return true;
    };
    bool fed = false;
    RunHooks().processMessages = [&] {
        if (!fed) Input_ButtonDown(1);
        fed = true;
    };
    RunGame(1);
    EXPECT_EQ(Trace(), "2;65;gave up;");
}

TEST_F(Input, WaitingEndsOnTheCloseButton) {
    game.settings.CloseAsEsc = false;
    AddTraceScript();
    const int o = AddObject("waiter");
    AddCode(o, kEvStep, kStepNormal, "mouse_wait(); t(\"done;\")");
    AddCode(o, kEvOther, kOtherCloseButton, "t(\"close;\")");
    PlaceIn(0, o, 0, 0, 100001);
    ASSERT_TRUE(Prepare());
    World().input.waitNext = [] {
        Input_CloseButton();
        return true;
    };
    RunGame(1);
    EXPECT_EQ(Trace(), "close;done;");
}

TEST_F(Input, JoysticksAndTheirEvents) {
    AddTraceScript();
    const int o = AddObject("stick");
    AddCode(o, kEvMouse, 16, "t(\"j1left;\")");
    AddCode(o, kEvMouse, 19, "t(\"j1down;\")");
    AddCode(o, kEvMouse, 22, "t(\"j1b2;\")");
    AddCode(o, kEvMouse, 32, "t(\"j2right;\")");
    AddCode(o, kEvMouse, 43, "t(\"j2b8;\")");
    AddCode(o, kEvStep, kStepNormal,
            "t(string(joystick_exists(1)) + string(joystick_exists(2)) + \",\" + "
            "string(joystick_xpos(2)) + \",\" + string(joystick_xpos(3)) + \",\" + "
            "string(joystick_direction(1)) + \",\" + string(joystick_direction(2)) + \",\" + "
            "string(joystick_check_button(2, 8)) + string(joystick_check_button(2, 33)) + \",\" "
            "+ string(joystick_pov(1)) + \",\" + string(joystick_axes(1)) + \",\" + "
            "string(joystick_buttons(2)) + string(joystick_has_pov(1)) + \";\")");
    PlaceIn(0, o, 0, 0, 100001);
    std::unique_ptr<platform::Joysticks> sticks = platform::CreateFedJoysticks(1);
    using platform::EInputEvent;
    ASSERT_TRUE(Prepare());
    World().input.joysticks = sticks.get();
    // Moved in the pump before the second step.
    RunHooks().processMessages = [&] {
        if (Run_Iterations() == 1) {
            sticks->Apply({EInputEvent::JoystickAxis, 1, 0, 0, {}});
            sticks->Apply({EInputEvent::JoystickAxis, 1, 1, 65535, {}});
            sticks->Apply({EInputEvent::JoystickButton, 1, 2, 0, {}});
            sticks->Apply({EInputEvent::JoystickPov, 1, 90, 0, {}});
            sticks->Apply({EInputEvent::JoystickAxis, 2, 0, 49150, {}});
            sticks->Apply({EInputEvent::JoystickButton, 2, 8, 0, {}});
        }
    };
    RunGame(2);
    // Joystick 3 is the first; the second exists once an event names it.
    EXPECT_EQ(Trace(), "10,0,0,101,101,00,-1,6,01;"
                       "j1left;j1down;j1b2;j2right;j2b8;11,0.50,-1,97,102,10,90,6,321;");
    World().input.joysticks = nullptr;
}

} // namespace
