// The keyboard and mouse as the game sees them: the state the window's messages leave (keys
// and buttons held, pressed and released since the last step, the last key and character,
// the typed string, the key map, the wheel), the handlers of those messages, the keyboard,
// joystick and mouse events of the step, and the keyboard, mouse and joystick functions.
#pragma once

#include "script/Function_Table.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace quarrow {

namespace platform {
class Window;
class Joysticks;
} // namespace platform

struct RRunHooks;

// At most this many characters of earlier input are kept in keyboard_string.
constexpr size_t kKeyboardStringLimit = 1024;

struct RInputState {
    RInputState();

    std::array<bool, 256> keyHeld{}, keyPressed{}, keyReleased{};
    int32_t keyboardKey = 0;
    int32_t keyboardLastKey = 0;
    std::string keyboardLastChar; // one Windows-1252 character, or empty
    std::string keyboardString;
    // Applied to every incoming key code; the identity at first.
    std::array<int32_t, 256> keyMap{};
    // Buttons 1 (left), 2 (right), 3 (middle); index 0 unused.
    std::array<bool, 4> buttonHeld{}, buttonPressed{}, buttonReleased{};
    int32_t mouseButton = 0;
    int32_t mouseLastButton = 0;
    bool wheelUp = false, wheelDown = false;
    // The mouse in room coordinates, now and at the previous step's mouse events.
    int32_t mouseX = 0, mouseY = 0;
    int32_t previousX = 0, previousY = 0;
    // Whether the game window has the focus (a window without a desktop always has).
    bool active = true;
    // Close requests seen, so that waiting functions end on one.
    int64_t closeRequests = 0;

    // ---- the devices behind the functions (unset: absent) ----
    // Direct key states, Num Lock and simulated keys.
    platform::Window* window = nullptr;
    platform::Joysticks* joysticks = nullptr;
    // Waiting for input without a desktop to wait on: delivers the next events of an input
    // script at once; false when none can come, which ends the wait.
    std::function<bool()> waitNext;
};

// ---- the operations on the state ----
// Everything but the key map cleared.
void Input_ClearAll();
// The pressed and released flags and the wheel flags cleared (the end of a step).
void Input_EndStep();
void Input_ClearKey(int32_t key);
// Button b (-1 any of them, 0 none of them) held, or pressed in this step.
bool Input_ButtonHeld(int32_t b);
bool Input_ButtonPressed(int32_t b);
void Input_ClearButton(int32_t button);
// The built-in variables' setters: keys 0 to 255, buttons 1 to 3; other values are ignored.
void Input_SetKeyboardKey(int32_t key);
void Input_SetKeyboardLastKey(int32_t key);
void Input_SetMouseButton(int32_t button);
void Input_SetMouseLastButton(int32_t button);

// ---- the window's messages ----
void Input_KeyDown(int32_t vk);
void Input_KeyUp(int32_t vk);
// One typed character (Windows-1252).
void Input_Char(uint8_t c);
// Typed text as the desktop sends it (UTF-8); characters without a Windows-1252 form are
// typed as '?'.
void Input_Text(const std::string& utf8);
void Input_ButtonDown(int32_t button);
void Input_ButtonUp(int32_t button);
// Positive steps turn up, negative down.
void Input_Wheel(int32_t steps);
// The close button: the Esc key when the game's settings say so, else the Close Button event
// for every instance. The window never closes by itself.
void Input_CloseButton();
void Input_Focus(bool focused);

// ---- the step ----
void Input_KeyboardEvents();
void Input_JoystickEvents();
void Input_MouseEvents();
// The loop's hooks for the events above, clearing and the window's focus.
void Input_InstallHooks(RRunHooks& hooks);

// The keyboard, mouse and joystick functions.
std::span<const RFunctionImpl> InteractionFunctions();

} // namespace quarrow
