// The game window as a desktop service: the display it sits on (size, depth, refresh rate and
// mode requests), its caption, visibility, client rectangle, style and cursor, the mouse
// position, and the events the desktop sends it. Two implementations: an SDL window that an
// OpenGL device draws into, and a headless one that only holds its state.
//
// Positions are screen coordinates of the client area (the frame is the desktop's business);
// texts are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace quarrow::platform {

struct RDisplayMode {
    int32_t width = 0, height = 0;
    int32_t bitsPerPixel = 0;
    int32_t frequency = 0; // Hz
    bool operator==(const RDisplayMode&) const = default;
};

struct RClientRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RClientRect&) const = default;
};

struct RWindowStyle {
    bool border = true;
    bool sizeable = false;
    bool stayOnTop = false;
    // A borderless window covering the screen; the client rectangle is left alone.
    bool fullscreen = false;
    bool operator==(const RWindowStyle&) const = default;
};

// Cursor shapes, as the game's cursor constants number them; other values show the arrow.
inline constexpr int32_t kCursorDefault = 0;
inline constexpr int32_t kCursorNone = -1;

// Mouse buttons as the game numbers them.
inline constexpr int32_t kMouseLeft = 1, kMouseRight = 2, kMouseMiddle = 3;

// One input event as a value: what an input script holds and a record writes, and what a
// window posts to itself (simulated keys).
enum class EInputEvent : uint8_t {
    KeyDown,         // a: virtual-key code
    KeyUp,           // a: virtual-key code
    Text,            // text: UTF-8
    MouseMove,       // a, b: client coordinates
    ButtonDown,      // a: kMouseLeft, kMouseRight or kMouseMiddle
    ButtonUp,        // a: button
    Wheel,           // a: +1 up, -1 down
    Close,           // the close button
    Focus,           // a: 1 gained, 0 lost
    JoystickAxis,    // a: joystick 1 or 2, b: axis 0..5 (x y z r u v), c: 0..65535
    JoystickButton,  // a: joystick, b: button 1..32
    JoystickRelease, // a: joystick, b: button 1..32
    JoystickPov,     // a: joystick, b: degrees, -1 centred
};
struct RInputEvent {
    EInputEvent kind = EInputEvent::KeyDown;
    int32_t a = 0, b = 0, c = 0;
    std::string text;
    // Made by the game itself (a simulated key): it reaches `simulated`, so that a record,
    // whose replay makes it again, leaves it out.
    bool simulated = false;
    bool operator==(const RInputEvent&) const = default;
};

// What the desktop tells the window; unset members are not called.
struct RWindowEvents {
    // The close button; the window stays open.
    std::function<void()> close;
    // A key as a Windows virtual-key code (0 when it has none); `repeat` for auto-repeat.
    std::function<void(int32_t vk, bool down, bool repeat)> key;
    // Typed text, UTF-8; a backspace arrives as "\b", as the desktop's character messages do.
    std::function<void(const std::string& utf8)> text;
    std::function<void(int32_t button, bool down)> mouseButton;
    // Positive: turned up (away from the user).
    std::function<void(int32_t steps)> wheel;
    // The cursor in screen coordinates.
    std::function<void(int32_t x, int32_t y)> motion;
    // The client area changed its size or moved.
    std::function<void(const RClientRect& client)> resized;
    std::function<void(bool focused)> focus;
    // The window's content was lost and must be shown again.
    std::function<void()> exposed;
    // A joystick moved (joystick events only; the joysticks themselves are read elsewhere).
    std::function<void(const RInputEvent&)> joystick;
    // A simulated key; unset, it arrives as `key` does.
    std::function<void(const RInputEvent&)> simulated;
};

// Hands one input event to the member of `events` that the desktop would call for it;
// `client` turns client coordinates into screen coordinates.
void DeliverInputEvent(const RInputEvent& e, const RWindowEvents& events,
                       const RClientRect& client);

class Window {
  public:
    virtual ~Window() = default;

    // The display mode as the game sees it (after an accepted change).
    virtual RDisplayMode DisplayMode() const = 0;
    // A mode request: fields below 1 keep the current value (a frequency below 1 takes any).
    // Test only answers whether the mode would be accepted.
    virtual bool TestDisplayMode(const RDisplayMode& want) const = 0;
    virtual bool SetDisplayMode(const RDisplayMode& want) = 0;
    // Back to the desktop's own mode.
    virtual void ResetDisplayMode() = 0;

    virtual void SetCaption(std::string_view utf8) = 0;
    virtual std::string Caption() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool Visible() const = 0;
    // The client area as it is now (the whole screen while fullscreen).
    virtual RClientRect Client() const = 0;
    virtual void SetClient(const RClientRect& client) = 0;
    // The smallest client size a user may drag the window to.
    virtual void SetMinimumClientSize(int32_t width, int32_t height) = 0;
    virtual void SetStyle(const RWindowStyle& style) = 0;
    virtual RWindowStyle Style() const = 0;
    virtual void SetCursor(int32_t shape) = 0;
    virtual int32_t Cursor() const = 0;
    // The mouse in screen coordinates.
    virtual void MousePosition(int32_t& x, int32_t& y) const = 0;
    virtual void SetMousePosition(int32_t x, int32_t y) = 0;

    // Hands every pending event to `events`, the posted ones first; returns at once when
    // there is none.
    virtual void PumpEvents(const RWindowEvents& events) = 0;
    // Queues an event as if the desktop had sent it (simulated keys, an input script): it
    // arrives at the next PumpEvents. A mouse move also moves the mouse.
    virtual void Post(const RInputEvent& e) = 0;
    // The key's state now, apart from the messages (1, 2 and 4 are the mouse buttons, 160 to
    // 165 the left and right shift, control and alt keys).
    virtual bool KeyDirect(int32_t vk) const = 0;
    virtual bool NumLock() const = 0;

    // The SDL window an OpenGL device can draw into (CreateWindowDevice); null headless.
    virtual SDL_Window* Handle() const { return nullptr; }
};

// The modes the headless display and an emulated mode change accept: 320x240 up to the
// display's own size of the usual sizes, 16 or 32 bits, at the display's own frequency.
bool StandardModeAccepted(const RDisplayMode& request, const RDisplayMode& native);

// A window without a desktop on a display of 1024x768, 32 bits, 60 Hz: it holds what it is
// given; the mouse stays where it is set; only posted events arrive, and the key states and
// Num Lock follow them (Num Lock starts off).
std::unique_ptr<Window> CreateHeadlessWindow();

// A hidden SDL window made for OpenGL, titled `title` (UTF-8), with a client area of
// width x height centred on the first display. Null with `error` set when SDL has no video.
// Whether a window could be shown at all: a display server named in the environment (X11 or
// Wayland) or a video driver chosen for SDL. False with the reason in `why`.
bool DisplayNamed(std::string& why);
std::unique_ptr<Window> CreateSdlWindow(const std::string& title, int32_t width, int32_t height,
                                        std::string& error);

// The Windows virtual-key code of an SDL key (keycode and scancode); 0 when it has none.
// The keypad's digit and decimal keys are the cursor-block keys while Num Lock is off.
int32_t VirtualKeyOfSdlKey(int32_t keycode, int32_t scancode, bool numLock = true);

} // namespace quarrow::platform
