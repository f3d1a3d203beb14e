/*
 * Keeps the world's input state and turns it into events and script answers. Platform messages
 * reach Input_KeyDown, Input_ButtonDown and the like, which set held, pressed and released flags
 * after passing keys through a remapping table. Each step, the hooks that Input_InstallHooks
 * registers fire the keyboard, joystick and mouse events from those flags, and Input_EndStep then
 * clears the flags that last one step. The script functions read the same flags, ask the window or
 * joystick layer directly, or block in WaitUntilSet while messages are pumped. While a form is
 * showing, the message handlers ignore input, except that Input_CloseButton still counts the
 * request.
 */
#include "world/IO_Main.h"

#include "data/Game_Data.h"
#include "data/Text_Encoding.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Joystick.h"
#include "platform/Platform_Window.h"
#include "script/Function_Args.h"
#include "world/Collision_Main.h"
#include "world/Event_Action.h"
#include "world/Object_Lists.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

namespace quarrow {

namespace {

// Every function here reaches the state through this one accessor.
RInputState& In() {
    return World().input;
}

// Keys index the 256-entry flag arrays, so only 0 to 255 are accepted.
bool KeyInRange(int32_t k) {
    return k >= 0 && k <= 255;
}

// Buttons are 1 to 3. Index 0 of the four-entry button arrays is never set or read by the checks.
bool ButtonInRange(int32_t b) {
    return b >= 1 && b <= 3;
}

// While the game information or a splash screen shows, the window's messages are theirs.
bool FormShowing() {
    // With no hook installed, no form counts as showing.
    const RRunHooks& h = World().hooks;
    return h.formShowing && h.formShowing();
}

void ProcessMessages() {
    const RRunHooks& h = World().hooks;
    if (h.processMessages) h.processMessages();
}

// Numbers above the largest one any object handles are skipped before the walk. Each instance
// receives the event as both self and other.
void Fire(int32_t type, int32_t number) {
    if (number > ObjectLists_MaxNumber(type)) return;
    Run_ForEachWithEvent(type, number,
                         [&](CInstance* inst) { Event_Perform(inst, inst, type, number); });
}

// A mouse event for the instances under the mouse only.
void FireLocal(int32_t number, int32_t x, int32_t y) {
    // Same as Fire, but only instances whose shape contains the point, tested with precise
    // checking, receive the event.
    if (number > ObjectLists_MaxNumber(kEvMouse)) return;
    Run_ForEachWithEvent(kEvMouse, number, [&](CInstance* inst) {
        if (Instance_CollidePoint(*inst, x, y, true)) Event_Perform(inst, inst, kEvMouse, number);
    });
}

// Keyboard-style events over one set of flags: each key from 8 up, then "no key" or "any key".
void FireKeys(int32_t type, const std::array<bool, 256>& a, const std::array<bool, 256>* b) {
    // Keys 0 to 7 are never fired on their own. After the loop, number 1 fires if any key fired
    // and number 0 if none did. For example, with only key 65 set, events 65 and then 1 fire. A
    // second array, when given, is ORed in.
    bool seen = false;
    for (int32_t k = 8; k <= 255; ++k) {
        if (a[size_t(k)] || (b && (*b)[size_t(k)])) {
            Fire(type, k);
            seen = true;
        }
    }
    Fire(type, seen ? 1 : 0);
}

// The flag of key k, or for 0 "none of them" and 1 "any of them".
bool CheckKeys(const std::array<bool, 256>& flags, int32_t k) {
    // For 0 and 1, all 256 flags are scanned, including 0 to 7. For example, k = 0 with no flag
    // set answers true.
    if (k == 0 || k == 1) {
        bool any = false;
        for (bool f : flags) any = any || f;
        return k == 1 ? any : !any;
    }
    return KeyInRange(k) && flags[size_t(k)];
}

// Likewise for buttons: -1 any, 0 none.
bool CheckButtons(const std::array<bool, 4>& flags, int32_t b) {
    // Any and none look only at buttons 1 to 3.
    if (b == -1 || b == 0) {
        const bool any = flags[1] || flags[2] || flags[3];
        return b == -1 ? any : !any;
    }
    return ButtonInRange(b) && flags[size_t(b)];
}

// Joystick 2 is the second; any other number names the first.
bool ReadJoystick(int32_t id, platform::RJoystickState& out) {
    // The platform reader is given index 1 for joystick 2 and index 0 otherwise. With no joystick
    // layer, the answer is false.
    platform::Joysticks* j = In().joysticks;
    return j && j->Read(id == 2 ? 1 : 0, out);
}

// Ends when `field` is no longer 0 or the window's close button was pressed; without a desktop
// to wait on, the next events of an input script come at once, and with none the wait ends.
void WaitUntilSet(int32_t RInputState::*field) {
    // The field is zeroed first, so only input arriving after the call ends the wait, and the
    // close counter is snapped so a new close request also ends it.
    In().*field = 0;
    const int64_t closes = In().closeRequests;
    ProcessMessages();
    while (In().*field == 0 && In().closeRequests == closes) {
        // A waitNext hook replaces sleeping; if it answers false, the wait ends. Otherwise the
        // loop sleeps 50000 microseconds between message pumps.
        if (In().waitNext) {
            if (!In().waitNext()) return;
        } else {
            platform::SleepMicroseconds(50000);
        }
        ProcessMessages();
    }
}

} // namespace

RInputState::RInputState() {
    // Starts with the identity map, so every key stands for itself.
    for (size_t i = 0; i < keyMap.size(); ++i) keyMap[i] = int32_t(i);
}

// ---- the state ----

void Input_ClearAll() {
    // Resets every flag, the typed string and the key and button records. keyMap is left as it is.
    RInputState& in = In();
    in.keyboardString.clear();
    in.keyboardKey = in.keyboardLastKey = 0;
    in.keyboardLastChar.clear();
    in.mouseButton = in.mouseLastButton = 0;
    in.keyHeld.fill(false);
    in.keyPressed.fill(false);
    in.keyReleased.fill(false);
    in.buttonHeld.fill(false);
    in.buttonPressed.fill(false);
    in.buttonReleased.fill(false);
    in.wheelUp = in.wheelDown = false;
}

// Clears only the one-step flags and the wheel. Held flags and the current key and button carry
// over to the next step.
void Input_EndStep() {
    RInputState& in = In();
    in.keyPressed.fill(false);
    in.keyReleased.fill(false);
    in.buttonPressed.fill(false);
    in.buttonReleased.fill(false);
    in.wheelUp = in.wheelDown = false;
}

// An out-of-range key is ignored, as it is in each setter below.
void Input_ClearKey(int32_t key) {
    if (!KeyInRange(key)) return;
    RInputState& in = In();
    in.keyHeld[size_t(key)] = in.keyPressed[size_t(key)] = in.keyReleased[size_t(key)] = false;
}

bool Input_ButtonHeld(int32_t b) {
    return CheckButtons(In().buttonHeld, b);
}

bool Input_ButtonPressed(int32_t b) {
    return CheckButtons(In().buttonPressed, b);
}

void Input_ClearButton(int32_t button) {
    if (!ButtonInRange(button)) return;
    RInputState& in = In();
    const size_t b = size_t(button);
    in.buttonHeld[b] = in.buttonPressed[b] = in.buttonReleased[b] = false;
}

void Input_SetKeyboardKey(int32_t key) {
    if (KeyInRange(key)) In().keyboardKey = key;
}

void Input_SetKeyboardLastKey(int32_t key) {
    if (KeyInRange(key)) In().keyboardLastKey = key;
}

void Input_SetMouseButton(int32_t button) {
    if (ButtonInRange(button)) In().mouseButton = button;
}

void Input_SetMouseLastButton(int32_t button) {
    if (ButtonInRange(button)) In().mouseLastButton = button;
}

// ---- the messages ----

void Input_KeyDown(int32_t vk) {
    // The raw key goes through keyMap, and the mapped key is what gets recorded. Pressed is set
    // only on the change from not held, so a repeated down while the key is held does not raise it
    // again.
    if (FormShowing() || !KeyInRange(vk)) return;
    RInputState& in = In();
    const int32_t k = in.keyMap[size_t(vk)];
    if (!KeyInRange(k)) return;
    in.keyboardKey = k;
    in.keyboardLastKey = k;
    if (!in.keyHeld[size_t(k)]) in.keyPressed[size_t(k)] = true;
    in.keyHeld[size_t(k)] = true;
}

// keyboardKey is reset only when it is the released key, so releasing some other key keeps the
// current one.
void Input_KeyUp(int32_t vk) {
    if (FormShowing() || !KeyInRange(vk)) return;
    RInputState& in = In();
    const int32_t k = in.keyMap[size_t(vk)];
    if (!KeyInRange(k)) return;
    if (k == in.keyboardKey) in.keyboardKey = 0;
    in.keyHeld[size_t(k)] = false;
    in.keyReleased[size_t(k)] = true;
}

// Trimming keeps the last kKeyboardStringLimit characters and happens before the new character is
// added, so the length afterwards can be one over the limit. Character 8 deletes the last
// character. Other characters below 32 only set keyboardLastChar.
void Input_Char(uint8_t c) {
    if (FormShowing()) return;
    RInputState& in = In();
    in.keyboardLastChar = std::string(1, char(c));
    std::string& s = in.keyboardString;
    if (s.size() > kKeyboardStringLimit) s.erase(0, s.size() - kKeyboardStringLimit);
    if (c == 8) {
        if (!s.empty()) s.pop_back();
    } else if (c >= 32) {
        s.push_back(char(c));
    }
}

// Text that converts whole is typed in full. On an error, the part before error.offset is typed,
// then '?', and then the offending byte and any following continuation bytes (of the form
// 10xxxxxx) are skipped. For example, a three-byte character that does not convert at offset 1
// after "a" gives "a?", and the loop then resumes three bytes on.
void Input_Text(const std::string& utf8) {
    std::string_view rest = utf8;
    while (!rest.empty()) {
        std::string bytes;
        EncodingError error;
        if (Utf8ToWindows1252(rest, bytes, &error)) {
            for (char c : bytes) Input_Char(uint8_t(c));
            return;
        }
        // What converts before the offending character is typed, the character as '?'.
        std::string before;
        Utf8ToWindows1252(rest.substr(0, error.offset), before);
        for (char c : before) Input_Char(uint8_t(c));
        Input_Char('?');
        size_t skip = 1;
        while (error.offset + skip < rest.size() &&
               (uint8_t(rest[error.offset + skip]) & 0xC0) == 0x80)
            ++skip;
        rest.remove_prefix(error.offset + skip);
    }
}

// Sets the current and last button together with the held and pressed flags.
void Input_ButtonDown(int32_t button) {
    if (FormShowing() || !ButtonInRange(button)) return;
    RInputState& in = In();
    in.mouseButton = in.mouseLastButton = button;
    in.buttonHeld[size_t(button)] = in.buttonPressed[size_t(button)] = true;
}

// mouseButton becomes 0 whichever button is released.
void Input_ButtonUp(int32_t button) {
    if (FormShowing() || !ButtonInRange(button)) return;
    RInputState& in = In();
    in.mouseButton = 0;
    in.buttonHeld[size_t(button)] = false;
    in.buttonReleased[size_t(button)] = true;
}

// Only the sign of the step count matters, and 0 sets neither flag.
void Input_Wheel(int32_t steps) {
    if (FormShowing()) return;
    if (steps > 0) In().wheelUp = true;
    if (steps < 0) In().wheelDown = true;
}

// The counter rises before the form check, so a pending WaitUntilSet ends even while a form shows.
void Input_CloseButton() {
    RWorld& w = World();
    ++w.input.closeRequests;
    if (FormShowing()) return;
    // With no game, or with CloseAsEsc set, key 27 is marked held and recorded as the current and
    // last key, but not as pressed. Otherwise the close event is performed for all instances.
    if (!w.game || w.game->settings.CloseAsEsc) {
        RInputState& in = w.input;
        in.keyHeld[27] = true;
        in.keyboardKey = 27;
        in.keyboardLastKey = 27;
    } else {
        Event_PerformAll(kEvOther, kOtherCloseButton);
    }
}

void Input_Focus(bool focused) {
    In().active = focused;
}

// ---- the step ----

void Input_KeyboardEvents() {
    // The keyboard event takes held or pressed, so a key pressed and released within one step
    // still fires it. The order is keyboard, then press, then release.
    const RInputState& in = In();
    FireKeys(kEvKeyboard, in.keyHeld, &in.keyPressed);
    FireKeys(kEvKeyPress, in.keyPressed, nullptr);
    FireKeys(kEvKeyRelease, in.keyReleased, nullptr);
}

void Input_JoystickEvents() {
    // Joystick 1 uses base 0 and joystick 2 uses base 15. Axis readings below 20000 or above 44000
    // fire the matching number, and buttons 1 to 8 come from the pressed bit mask. For example,
    // joystick 2 with axis 0 at 10000 fires 31, and joystick 1 button 1 fires 21.
    for (int32_t id = 1; id <= 2; ++id) {
        platform::RJoystickState j;
        if (!ReadJoystick(id, j)) continue;
        const int32_t base = id == 1 ? 0 : 15;
        if (j.axis[0] < 20000) Fire(kEvMouse, base + 16);
        if (j.axis[0] > 44000) Fire(kEvMouse, base + 17);
        if (j.axis[1] < 20000) Fire(kEvMouse, base + 18);
        if (j.axis[1] > 44000) Fire(kEvMouse, base + 19);
        for (int32_t b = 1; b <= 8; ++b)
            if ((j.pressed >> (b - 1)) & 1u) Fire(kEvMouse, base + 20 + b);
    }
}

void Input_MouseEvents() {
    // The previous position is taken and replaced before any event fires, so the enter and leave
    // tests below compare the two positions of this step.
    RInputState& in = In();
    const int32_t px = in.previousX, py = in.previousY;
    const int32_t x = in.mouseX, y = in.mouseY;
    in.previousX = x;
    in.previousY = y;
    bool seen = false;
    // For a button that is held or pressed, the local number b - 1 and the global number 49 + b
    // fire. With no button, local 3 fires. For example, with button 1 just pressed, this loop
    // fires local 0 and 50, and the next loop fires local 4, then 12, then 53.
    for (int32_t b = 1; b <= 3; ++b) {
        if (In().buttonHeld[size_t(b)] || In().buttonPressed[size_t(b)]) {
            FireLocal(b - 1, x, y);
            Fire(kEvMouse, 49 + b);
            seen = true;
        }
    }
    if (!seen) FireLocal(3, x, y);
    for (int32_t b = 1; b <= 3; ++b) {
        if (!In().buttonPressed[size_t(b)]) continue;
        FireLocal(b + 3, x, y);
        Fire(kEvMouse, 12);
        Fire(kEvMouse, 52 + b);
    }
    for (int32_t b = 1; b <= 3; ++b) {
        if (!In().buttonReleased[size_t(b)]) continue;
        FireLocal(b + 6, x, y);
        Fire(kEvMouse, 13);
        Fire(kEvMouse, 55 + b);
    }
    // Number 10 goes to instances that contain the new point but not the old one, and number 11
    // the other way round.
    Run_ForEachWithEvent(kEvMouse, 10, [&](CInstance* inst) {
        if (Instance_CollidePoint(*inst, x, y, true) && !Instance_CollidePoint(*inst, px, py, true))
            Event_Perform(inst, inst, kEvMouse, 10);
    });
    Run_ForEachWithEvent(kEvMouse, 11, [&](CInstance* inst) {
        if (Instance_CollidePoint(*inst, px, py, true) && !Instance_CollidePoint(*inst, x, y, true))
            Event_Perform(inst, inst, kEvMouse, 11);
    });
    if (In().wheelUp) Fire(kEvMouse, 60);
    if (In().wheelDown) Fire(kEvMouse, 61);
}

// Wires this unit into the run loop; windowActive reports the last focus change.
void Input_InstallHooks(RRunHooks& hooks) {
    hooks.keyboardEvents = Input_KeyboardEvents;
    hooks.joystickEvents = Input_JoystickEvents;
    hooks.mouseEvents = Input_MouseEvents;
    hooks.clearInput = Input_ClearAll;
    hooks.clearPressed = Input_EndStep;
    hooks.windowActive = [] { return In().active; };
}

// ---- the functions ----

namespace {

// Posts a key event marked simulated to the window instead of changing the flags directly.
void SimulateKey(platform::Window& w, int32_t key, bool down) {
    platform::RInputEvent e{
        down ? platform::EInputEvent::KeyDown : platform::EInputEvent::KeyUp, key, 0, 0, {}};
    e.simulated = true;
    w.Post(e);
}

// The boolean answers become 1 or 0.
void F_keyboard_check(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(CheckKeys(In().keyHeld, ArgInt(a, 0)));
}

void F_keyboard_check_pressed(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(CheckKeys(In().keyPressed, ArgInt(a, 0)));
}

void F_keyboard_check_released(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(CheckKeys(In().keyReleased, ArgInt(a, 0)));
}

// Asks the window directly, without keyMap or the step's flags. With no window or a key out of
// range, the answer is 0.
void F_keyboard_check_direct(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const platform::Window* w = In().window;
    const int32_t k = ArgInt(a, 0);
    r.SetReal(w && KeyInRange(k) && w->KeyDirect(k));
}

void F_keyboard_get_numlock(CInstance*, CInstance*, int, RValue& r, RValue*) {
    const platform::Window* w = In().window;
    r.SetReal(w && w->NumLock());
}

// A press and release of key 144 is posted only when the window's current state differs from the
// requested one.
void F_keyboard_set_numlock(CInstance*, CInstance*, int, RValue&, RValue* a) {
    platform::Window* w = In().window;
    if (!w || w->NumLock() == ArgFlag(a, 0)) return;
    SimulateKey(*w, 144, true);
    SimulateKey(*w, 144, false);
}

void F_keyboard_key_press(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t k = ArgInt(a, 0);
    if (platform::Window* w = In().window; w && KeyInRange(k)) SimulateKey(*w, k, true);
}

void F_keyboard_key_release(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t k = ArgInt(a, 0);
    if (platform::Window* w = In().window; w && KeyInRange(k)) SimulateKey(*w, k, false);
}

// Maps k1 to k2. The mapping is ignored when either key is out of range.
void F_keyboard_set_map(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const int32_t k1 = ArgInt(a, 0), k2 = ArgInt(a, 1);
    if (KeyInRange(k1) && KeyInRange(k2)) In().keyMap[size_t(k1)] = k2;
}

void F_keyboard_get_map(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const int32_t k = ArgInt(a, 0);
    // A key out of range maps to itself.
    r.SetReal(KeyInRange(k) ? In().keyMap[size_t(k)] : k);
}

void F_keyboard_unset_map(CInstance*, CInstance*, int, RValue&, RValue*) {
    RInputState& in = In();
    for (size_t i = 0; i < in.keyMap.size(); ++i) in.keyMap[i] = int32_t(i);
}

void F_keyboard_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Pending messages are handled first, so input already queued is cleared as well instead of
    // arriving afterwards.
    ProcessMessages();
    Input_ClearKey(ArgInt(a, 0));
}

void F_keyboard_wait(CInstance*, CInstance*, int, RValue&, RValue*) {
    WaitUntilSet(&RInputState::keyboardLastKey);
}

void F_io_clear(CInstance*, CInstance*, int, RValue&, RValue*) {
    ProcessMessages();
    Input_ClearAll();
}

void F_io_handle(CInstance*, CInstance*, int, RValue&, RValue*) {
    ProcessMessages();
}

void F_mouse_check_button(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Input_ButtonHeld(ArgInt(a, 0)));
}

void F_mouse_check_button_pressed(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    r.SetReal(Input_ButtonPressed(ArgInt(a, 0)));
}

void F_mouse_check_button_released(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // Released has no helper of its own and calls CheckButtons directly.
    r.SetReal(CheckButtons(In().buttonReleased, ArgInt(a, 0)));
}

void F_mouse_clear(CInstance*, CInstance*, int, RValue&, RValue* a) {
    ProcessMessages();
    Input_ClearButton(ArgInt(a, 0));
}

void F_mouse_wait(CInstance*, CInstance*, int, RValue&, RValue*) {
    WaitUntilSet(&RInputState::mouseLastButton);
}

void F_mouse_wheel_up(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(In().wheelUp);
}

void F_mouse_wheel_down(CInstance*, CInstance*, int, RValue& r, RValue*) {
    r.SetReal(In().wheelDown);
}

void F_joystick_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    // A joystick counts as present when its state can be read.
    r.SetReal(ReadJoystick(ArgInt(a, 0), j));
}

void F_joystick_direction(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    if (!ReadJoystick(ArgInt(a, 0), j)) {
        r.SetReal(101);
        return;
    }
    // The row is 0, 3 or 6 and the column 1, 2 or 3, so the answer lies between 97 and 105. For
    // example, axis 0 at 10000 with axis 1 at 50000 gives 96 + 0 + 1 = 97. An absent joystick
    // gives 101.
    const int32_t row = j.axis[1] < 20000 ? 6 : j.axis[1] > 44000 ? 0 : 3;
    const int32_t column = j.axis[0] < 20000 ? 1 : j.axis[0] > 44000 ? 3 : 2;
    r.SetReal(96 + row + column);
}

void F_joystick_name(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    if (!ReadJoystick(ArgInt(a, 0), j)) {
        r.SetString("");
        return;
    }
    // The desktop names it in UTF-8; a name that does not convert is left out.
    std::string name;
    // The name is cut to 32 characters; an absent joystick gives the empty string.
    if (!Utf8ToWindows1252(j.name, name)) name.clear();
    r.SetString(name.substr(0, 32));
}

void F_joystick_axes(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    r.SetReal(ReadJoystick(ArgInt(a, 0), j) ? j.axes : 0);
}

void F_joystick_buttons(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    r.SetReal(ReadJoystick(ArgInt(a, 0), j) ? j.buttons : 0);
}

void F_joystick_has_pov(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    r.SetReal(ReadJoystick(ArgInt(a, 0), j) && j.hasPov);
}

void F_joystick_check_button(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    const int32_t b = ArgInt(a, 1);
    // Buttons outside 1 to 32 answer 0 before the joystick is read.
    r.SetReal(b >= 1 && b <= 32 && ReadJoystick(ArgInt(a, 0), j) && ((j.pressed >> (b - 1)) & 1u));
}

template <size_t Axis> void F_joystick_pos(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    // The raw axis value is scaled to a range centred on zero: 0 gives -1, 32767 gives 0 and 65534
    // gives 1. An absent joystick gives 0.
    r.SetReal(ReadJoystick(ArgInt(a, 0), j) ? j.axis[Axis] / 32767.0 - 1 : 0);
}

void F_joystick_pov(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    platform::RJoystickState j;
    // A missing joystick, or a pov reading outside 0 to 360, gives -1.
    r.SetReal(ReadJoystick(ArgInt(a, 0), j) && j.pov >= 0 && j.pov <= 360 ? j.pov : -1);
}

// The table is alphabetical. The six position names share one template, told apart by the axis
// index.
constexpr RFunctionImpl kFunctions[] = {
    {"io_clear", F_io_clear},
    {"io_handle", F_io_handle},
    {"joystick_axes", F_joystick_axes},
    {"joystick_buttons", F_joystick_buttons},
    {"joystick_check_button", F_joystick_check_button},
    {"joystick_direction", F_joystick_direction},
    {"joystick_exists", F_joystick_exists},
    {"joystick_has_pov", F_joystick_has_pov},
    {"joystick_name", F_joystick_name},
    {"joystick_pov", F_joystick_pov},
    {"joystick_rpos", F_joystick_pos<3>},
    {"joystick_upos", F_joystick_pos<4>},
    {"joystick_vpos", F_joystick_pos<5>},
    {"joystick_xpos", F_joystick_pos<0>},
    {"joystick_ypos", F_joystick_pos<1>},
    {"joystick_zpos", F_joystick_pos<2>},
    {"keyboard_check", F_keyboard_check},
    {"keyboard_check_direct", F_keyboard_check_direct},
    {"keyboard_check_pressed", F_keyboard_check_pressed},
    {"keyboard_check_released", F_keyboard_check_released},
    {"keyboard_clear", F_keyboard_clear},
    {"keyboard_get_map", F_keyboard_get_map},
    {"keyboard_get_numlock", F_keyboard_get_numlock},
    {"keyboard_key_press", F_keyboard_key_press},
    {"keyboard_key_release", F_keyboard_key_release},
    {"keyboard_set_map", F_keyboard_set_map},
    {"keyboard_set_numlock", F_keyboard_set_numlock},
    {"keyboard_unset_map", F_keyboard_unset_map},
    {"keyboard_wait", F_keyboard_wait},
    {"mouse_check_button", F_mouse_check_button},
    {"mouse_check_button_pressed", F_mouse_check_button_pressed},
    {"mouse_check_button_released", F_mouse_check_button_released},
    {"mouse_clear", F_mouse_clear},
    {"mouse_wait", F_mouse_wait},
    {"mouse_wheel_down", F_mouse_wheel_down},
    {"mouse_wheel_up", F_mouse_wheel_up},
};

} // namespace

// Like the world's other tables, this returns a span over static storage.
std::span<const RFunctionImpl> InteractionFunctions() {
    return kFunctions;
}

} // namespace quarrow
