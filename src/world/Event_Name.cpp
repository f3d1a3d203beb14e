/*
 * Turns an event type and number into readable text. Event_Name switches on the type and hands the
 * number to Event_KeyName, Event_MouseName or Event_OtherName for keyboard, mouse and other
 * events. Collision and trigger events look the number up in the game data instead. Each helper
 * first matches fixed numbers, then computes names for ranges, and falls back to "<unknown>".
 */
#include "world/Event_Name.h"

#include "data/Trigger_Class.h"
#include "world/Object_Lists.h"
#include "world/Run_Global.h"

namespace quarrow {

namespace {

// The shared fallback that Event_KeyName, Event_MouseName and Event_OtherName return for a number
// no name covers.
constexpr const char* kUnknown = "<unknown>";

// Callers pass only an offset already range-checked to 0..3 within a joystick's direction span.
const char* JoystickDirection(int32_t n) {
    static const char* const names[] = {"Left", "Right", "Up", "Down"};
    return names[n];
}

} // namespace

std::string Event_KeyName(int32_t key) {
    switch (key) {
    case 0:
        return "<no key>";
    case 1:
        return "<any key>";
    case 8:
        return "<Backspace>";
    case 9:
        return "<Tab>";
    case 13:
        return "<Enter>";
    case 16:
        return "<Shift>";
    case 17:
        return "<Ctrl>";
    case 18:
        return "<Alt>";
    case 27:
        return "<Escape>";
    case 32:
        return "<Space>";
    case 33:
        return "<Page Up>";
    case 34:
        return "<Page Down>";
    case 35:
        return "<End>";
    case 36:
        return "<Home>";
    case 37:
        return "<Left>";
    case 38:
        return "<Up>";
    case 39:
        return "<Right>";
    case 40:
        return "<Down>";
    case 45:
        return "<Insert>";
    case 46:
        return "<Delete>";
    case 106:
        return "Keypad *";
    case 107:
        return "Keypad +";
    case 109:
        return "Keypad -";
    case 110:
        return "Keypad .";
    case 111:
        return "Keypad /";
    default:
        break;
    }
    // Named keys are matched in the switch first. Digits and letters use their own code as the
    // character, so 65 gives "A-key" and 48 gives "0-key".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90))
        return std::string(1, char(key)) + "-key";
    // Keypad digits are 96..105, so 98 gives "Keypad 2". Function keys are 112..123, so 112 gives
    // "F1" and 123 gives "F12".
    if (key >= 96 && key <= 105) return "Keypad " + std::string(1, char('0' + key - 96));
    if (key >= 112 && key <= 123) return "F" + std::to_string(key - 111);
    return kUnknown;
}

std::string Event_MouseName(int32_t n) {
    static const char* const low[] = {"Left Button",     "Right Button",  "Middle Button",
                                      "No Button",       "Left Pressed",  "Right Pressed",
                                      "Middle Pressed",  "Left Released", "Right Released",
                                      "Middle Released", "Mouse Enter",   "Mouse Leave"};
    static const char* const global[] = {
        "Glob Left Button",   "Glob Right Button",   "Glob Middle Button",
        "Glob Left Pressed",  "Glob Right Pressed",  "Glob Middle Pressed",
        "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
    if (n >= 0 && n <= 11) return low[n];
    // Both joysticks share one layout shifted by 15. Joystick 1 uses 16..19 for directions and
    // 21..28 for buttons 1 to 8; joystick 2 uses 31..34 and 36..43. So 37 gives "Joystick 2 Button
    // 2".
    for (int j = 1; j <= 2; ++j) {
        const int32_t base = j == 1 ? 0 : 15;
        const std::string stick = "Joystick " + std::to_string(j) + " ";
        if (n >= base + 16 && n <= base + 19) return stick + JoystickDirection(n - base - 16);
        if (n >= base + 21 && n <= base + 28)
            return stick + "Button " + std::to_string(n - base - 20);
    }
    if (n >= 50 && n <= 58) return global[n - 50];
    if (n == 60) return "Mouse Wheel Up";
    if (n == 61) return "Mouse Wheel Down";
    return kUnknown;
}

std::string Event_OtherName(int32_t n) {
    static const char* const names[] = {
        "Outside Room", "Intersect Boundary", "Game Start",    "Game End",    "Room Start",
        "Room End",     "No More Lives",      "Animation End", "End Of Path", "No More Health"};
    if (n >= 0 && n <= 9) return names[n];
    // The sixteen user events are 10..25, so 12 gives "User Defined 2". Views 0 to 7 use 40..47
    // for outside and 50..57 for boundary.
    if (n >= 10 && n <= 25) return "User Defined " + std::to_string(n - 10);
    if (n == 30) return "Close Button";
    if (n >= 40 && n <= 47) return "Outside View " + std::to_string(n - 40);
    if (n >= 50 && n <= 57) return "Boundary View " + std::to_string(n - 50);
    return kUnknown;
}

std::string Event_Name(int32_t type, int32_t number) {
    switch (type) {
    case kEvCreate:
        return "Create Event";
    case kEvDestroy:
        return "Destroy Event";
    case kEvAlarm:
        return "Alarm Event for alarm " + std::to_string(number);
    case kEvStep: {
        // Number 0 leaves the kind empty, giving " Step Event" with a leading space. A number
        // outside 0..2 gives "<unknown> Step Event".
        const char* kind = number == 0   ? ""
                           : number == 1 ? "Begin"
                           : number == 2 ? "End"
                                         : kUnknown;
        return std::string(kind) + " Step Event";
    }
    case kEvCollision:
        return "Collision Event with object " + GameObjectName(number);
    case kEvKeyboard:
        return "Keyboard Event for " + Event_KeyName(number) + " Key";
    case kEvMouse:
        return "Mouse Event for " + Event_MouseName(number);
    case kEvOther:
        return "Other Event: " + Event_OtherName(number);
    case kEvDraw:
        return "Draw Event";
    case kEvKeyPress:
        return "Key Press Event for " + Event_KeyName(number) + " Key";
    case kEvKeyRelease:
        return "Key Release Event for " + Event_KeyName(number) + " Key";
    case kEvTrigger: {
        // A trigger number with no trigger in the game data reads "<Deleted>" instead of failing.
        const CTrigger* t = GameTrigger(number);
        return "Trigger Event: " + (t ? t->name : std::string("<Deleted>"));
    }
    default:
        return "<Unknown Event>";
    }
}

} // namespace quarrow
