/*
 * Implements the window service twice behind Window: a headless window that only stores what it is
 * told, and an SDL window that reports the desktop's modes, emulates mode changes and reads real
 * input. Both keep posted events in a vector that PumpEvents swaps out and replays first through
 * DeliverInputEvent. Each replayed event is first folded into an RPostedKeys, so KeyDirect and Num
 * Lock follow posted keys too. The SDL window then drains SDL's queue for its own window ID,
 * translating keys with VirtualKeyOfSdlKey, and samples the mouse once per pump.
 * StandardModeAccepted decides the headless modes, and DisplayNamed and CreateSdlWindow decide
 * whether and how an SDL window opens.
 */
#include "platform/Platform_Window.h"

#include <cstdlib>

#include <SDL.h>

#include <algorithm>
#include <array>

namespace quarrow::platform {

namespace {

// A request with its unset fields taken from `current`.
RDisplayMode Complete(const RDisplayMode& want, const RDisplayMode& current) {
    RDisplayMode m = want;
    // Fields below 1 count as unset. For example, want {800, 0, 0, 0} on current {1024, 768, 32,
    // 60} gives {800, 768, 32, 0}; the frequency is left for the caller to settle.
    if (m.width < 1) m.width = current.width;
    if (m.height < 1) m.height = current.height;
    if (m.bitsPerPixel < 1) m.bitsPerPixel = current.bitsPerPixel;
    return m;
}

// The key and button states that posted events leave, as the desktop's own would be.
struct RPostedKeys {
    // Indexed by virtual-key code 0..255. Apply ignores posted codes outside that range, and Down
    // reads them as up.
    std::array<bool, 256> down{};
    bool numLock = false;

    void Apply(const RInputEvent& e) {
        switch (e.kind) {
        case EInputEvent::KeyDown:
        case EInputEvent::KeyUp: {
            if (e.a < 0 || e.a > 255) return;
            const bool d = e.kind == EInputEvent::KeyDown;
            // 144 is the code VirtualKeyOfSdlKey gives Num Lock. Only a press that finds it up
            // flips the toggle, so a repeated KeyDown of a held key leaves it as it is.
            if (d && e.a == 144 && !down[144]) numLock = !numLock;
            down[size_t(e.a)] = d;
            // The desktop's shift, control and alt are its left keys.
            if (e.a >= 16 && e.a <= 18) down[size_t(160 + 2 * (e.a - 16))] = d;
            // Releasing the generic key also clears the right-hand code, so Down no longer reads
            // it held. For example, KeyUp 17 clears 17, 162 and 163.
            if (!d && e.a >= 16 && e.a <= 18) down[size_t(161 + 2 * (e.a - 16))] = false;
            break;
        }
        case EInputEvent::ButtonDown:
        case EInputEvent::ButtonUp: {
            // Maps game buttons 1, 2 and 3 (left, right, middle) to slots 1, 2 and 4, the mouse
            // codes KeyDirect names; index 0 is never used.
            static constexpr int32_t kVk[] = {0, 1, 2, 4};
            if (e.a >= 1 && e.a <= 3) down[size_t(kVk[e.a])] = e.kind == EInputEvent::ButtonDown;
            break;
        }
        default:
            break;
        }
    }
    bool Down(int32_t vk) const {
        if (vk < 0 || vk > 255) return false;
        // A generic shift, control or alt reads down when its own slot or either sided code is
        // down. For example, Down(18) checks 18, 164 and 165.
        if (vk >= 16 && vk <= 18)
            return down[size_t(vk)] || down[size_t(160 + 2 * (vk - 16))] ||
                   down[size_t(161 + 2 * (vk - 16))];
        return down[size_t(vk)];
    }
};

// Holds every setting in fields, on a fixed native display. Only posted events reach PumpEvents,
// and the mouse moves only when it is set or a move is posted.
class HeadlessWindow final : public Window {
  public:
    RDisplayMode DisplayMode() const override { return mode_; }
    bool TestDisplayMode(const RDisplayMode& want) const override {
        return StandardModeAccepted(Complete(want, mode_), kNative);
    }
    bool SetDisplayMode(const RDisplayMode& want) override {
        if (!TestDisplayMode(want)) return false;
        RDisplayMode m = Complete(want, mode_);
        // Accepted requests have an unset or native frequency, so the stored mode always carries
        // the native 60.
        m.frequency = kNative.frequency;
        mode_ = m;
        return true;
    }
    void ResetDisplayMode() override { mode_ = kNative; }
    void SetCaption(std::string_view utf8) override { caption_ = utf8; }
    std::string Caption() const override { return caption_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    bool Visible() const override { return visible_; }
    // While fullscreen, the client is the whole mode at origin 0,0. The stored windowed rectangle
    // is kept untouched for when fullscreen ends.
    RClientRect Client() const override {
        if (style_.fullscreen) return RClientRect{0, 0, mode_.width, mode_.height};
        return client_;
    }
    void SetClient(const RClientRect& client) override {
        // Ignored while fullscreen. Sizes are clamped to at least 1, so a zero or negative width
        // is never stored.
        if (style_.fullscreen) return;
        client_ = client;
        client_.width = std::max(client_.width, 1);
        client_.height = std::max(client_.height, 1);
    }
    // Nothing can drag a headless window, so the minimum is not kept.
    void SetMinimumClientSize(int32_t, int32_t) override {}
    void SetStyle(const RWindowStyle& style) override { style_ = style; }
    RWindowStyle Style() const override { return style_; }
    void SetCursor(int32_t shape) override { cursor_ = shape; }
    int32_t Cursor() const override { return cursor_; }
    void MousePosition(int32_t& x, int32_t& y) const override {
        x = mouseX_;
        y = mouseY_;
    }
    void SetMousePosition(int32_t x, int32_t y) override {
        mouseX_ = x;
        mouseY_ = y;
    }
    void PumpEvents(const RWindowEvents& ev) override {
        // The queue is swapped out first, so events posted by a callback during delivery wait for
        // the next pump instead of growing the vector being iterated.
        std::vector<RInputEvent> posted;
        posted.swap(posted_);
        for (const RInputEvent& e : posted) {
            // Key state is updated before delivery, so a callback that calls KeyDirect already
            // sees the event's own key.
            keys_.Apply(e);
            DeliverInputEvent(e, ev, Client());
        }
    }
    void Post(const RInputEvent& e) override {
        // The move takes effect at once: client coordinates become screen coordinates through the
        // current client origin. The motion callback hears of it only at the next pump.
        if (e.kind == EInputEvent::MouseMove) {
            const RClientRect c = Client();
            SetMousePosition(c.x + e.a, c.y + e.b);
        }
        posted_.push_back(e);
    }
    bool KeyDirect(int32_t vk) const override { return keys_.Down(vk); }
    bool NumLock() const override { return keys_.numLock; }

  private:
    static constexpr RDisplayMode kNative{1024, 768, 32, 60};
    std::vector<RInputEvent> posted_;
    RPostedKeys keys_;
    RDisplayMode mode_ = kNative;
    std::string caption_;
    bool visible_ = false;
    // The windowed client starts as 640x480, centred on the 1024x768 display: (1024-640)/2 = 192
    // and (768-480)/2 = 144.
    RClientRect client_{192, 144, 640, 480};
    RWindowStyle style_;
    int32_t cursor_ = kCursorDefault;
    int32_t mouseX_ = 0, mouseY_ = 0;
};

// Owns one SDL window together with the video-subsystem reference taken by CreateSdlWindow. Mode
// changes are only remembered, and input merges posted events with SDL's queue.
class SdlWindow final : public Window {
  public:
    // The stored mouse starts from a real reading, so MousePosition has a value before the first
    // pump.
    SdlWindow(SDL_Window* window) : window_(window) { ReadMouse(mouseX_, mouseY_); }
    ~SdlWindow() override {
        // Frees the system cursors created on demand, then the window, then releases the video
        // subsystem, balancing CreateSdlWindow's SDL_InitSubSystem.
        for (SDL_Cursor* c : cursors_)
            if (c) SDL_FreeCursor(c);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    RDisplayMode DisplayMode() const override {
        // A zero emulated width means no emulated mode is active, so the desktop's current mode is
        // reported.
        return emulated_.width > 0 ? emulated_ : Desktop();
    }
    // The desktop's modes are only reported, never switched (a desktop would rearrange its
    // other windows); a listed mode is remembered and reported as the current one.
    bool TestDisplayMode(const RDisplayMode& want) const override {
        const RDisplayMode m = Complete(want, DisplayMode());
        const int display = Display();
        // A request matches when one of the display's listed modes has its size and its depth in
        // bits (bytes per pixel times 8). If a frequency was asked, the refresh rate must match
        // too. A mode that cannot be read is skipped.
        for (int i = 0, n = SDL_GetNumDisplayModes(display); i < n; ++i) {
            SDL_DisplayMode dm;
            if (SDL_GetDisplayMode(display, i, &dm) != 0) continue;
            if (dm.w == m.width && dm.h == m.height &&
                int32_t(SDL_BYTESPERPIXEL(dm.format)) * 8 == m.bitsPerPixel &&
                (m.frequency < 1 || dm.refresh_rate == m.frequency))
                return true;
        }
        return false;
    }
    bool SetDisplayMode(const RDisplayMode& want) override {
        if (!TestDisplayMode(want)) return false;
        RDisplayMode m = Complete(want, DisplayMode());
        // An unset frequency takes the current one, so the equality test against Desktop() below
        // can succeed.
        if (m.frequency < 1) m.frequency = DisplayMode().frequency;
        // A request equal to the desktop clears the emulation, so DisplayMode follows the desktop
        // again from then on.
        emulated_ = m == Desktop() ? RDisplayMode{} : m;
        return true;
    }
    void ResetDisplayMode() override { emulated_ = RDisplayMode{}; }

    void SetCaption(std::string_view utf8) override {
        // The view is copied into a std::string because SDL needs a terminated title.
        SDL_SetWindowTitle(window_, std::string(utf8).c_str());
    }
    std::string Caption() const override { return SDL_GetWindowTitle(window_); }
    void SetVisible(bool visible) override {
        if (visible)
            SDL_ShowWindow(window_);
        else
            SDL_HideWindow(window_);
    }
    bool Visible() const override { return SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN; }
    RClientRect Client() const override {
        RClientRect r;
        SDL_GetWindowPosition(window_, &r.x, &r.y);
        SDL_GetWindowSize(window_, &r.width, &r.height);
        return r;
    }
    void SetClient(const RClientRect& client) override {
        // While fullscreen, SetStyle has sized the window to the display, so client requests are
        // dropped. Sizes below 1 become 1.
        if (style_.fullscreen) return;
        SDL_SetWindowSize(window_, std::max(client.width, 1), std::max(client.height, 1));
        SDL_SetWindowPosition(window_, client.x, client.y);
    }
    void SetMinimumClientSize(int32_t width, int32_t height) override {
        SDL_SetWindowMinimumSize(window_, std::max(width, 1), std::max(height, 1));
    }
    void SetStyle(const RWindowStyle& style) override {
        style_ = style;
        SDL_SetWindowAlwaysOnTop(window_, style.stayOnTop ? SDL_TRUE : SDL_FALSE);
        // Fullscreen here is a borderless, fixed-size window moved over the display's bounds. If
        // the bounds cannot be read, 640x480 at the origin is used.
        if (style.fullscreen) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(Display(), &b) != 0) b = SDL_Rect{0, 0, 640, 480};
            SDL_SetWindowResizable(window_, SDL_FALSE);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, b.x, b.y);
            SDL_SetWindowSize(window_, b.w, b.h);
            // Returning skips the border and resize settings, which apply only to a windowed
            // style.
            return;
        }
        SDL_SetWindowBordered(window_, style.border ? SDL_TRUE : SDL_FALSE);
        // A window without a border is never resizable, whatever sizeable says.
        SDL_SetWindowResizable(window_, style.border && style.sizeable ? SDL_TRUE : SDL_FALSE);
    }
    RWindowStyle Style() const override { return style_; }
    void SetCursor(int32_t shape) override {
        cursor_ = shape;
        // kCursorNone hides the pointer. Every other shape shows it again before its system cursor
        // is chosen.
        if (shape == kCursorNone) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        const SDL_SystemCursor sys = SystemCursor(shape);
        // Each system cursor is created on first use and cached by its SDL id. A failed creation
        // stays null and is retried next time, and the cursor shown before stays in place.
        SDL_Cursor*& c = cursors_[size_t(sys)];
        if (!c) c = SDL_CreateSystemCursor(sys);
        if (c) SDL_SetCursor(c);
    }
    int32_t Cursor() const override { return cursor_; }
    void MousePosition(int32_t& x, int32_t& y) const override {
        x = mouseX_;
        y = mouseY_;
    }
    void SetMousePosition(int32_t x, int32_t y) override {
        mouseX_ = x;
        mouseY_ = y;
        // The stored position changes even if warping fails. When the global warp returns an
        // error, the screen point is turned into window coordinates by subtracting the client
        // origin.
        if (SDL_WarpMouseGlobal(x, y) != 0) {
            const RClientRect c = Client();
            SDL_WarpMouseInWindow(window_, x - c.x, y - c.y);
        }
    }

    void PumpEvents(const RWindowEvents& ev) override {
        std::vector<RInputEvent> posted;
        posted.swap(posted_);
        for (const RInputEvent& e : posted) {
            posted_keys_.Apply(e);
            // A posted Num Lock press also flips SDL's modifier state, so NumLock() and later key
            // translation agree with the posted key.
            if (e.kind == EInputEvent::KeyDown && e.a == 144)
                SDL_SetModState(SDL_Keymod(SDL_GetModState() ^ KMOD_NUM));
            DeliverInputEvent(e, ev, Client());
        }
        // Only events carrying this window's ID are handled; polling still removes the others from
        // SDL's queue.
        const uint32_t id = SDL_GetWindowID(window_);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.windowID == id) OnWindowEvent(e.window, ev);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.windowID != id) break;
                // Num Lock is read at each key, so the keypad maps to digits or to the cursor
                // block as the modifier stands at that moment.
                const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
                if (ev.key)
                    ev.key(VirtualKeyOfSdlKey(e.key.keysym.sym, e.key.keysym.scancode, numLock),
                           e.type == SDL_KEYDOWN, e.key.repeat != 0);
                // The characters the desktop types for keys that have no text.
                const char* typed = nullptr;
                // These are sent only on press and after the key callback. For example, Return
                // gives key 13 and then the text "\r".
                switch (e.key.keysym.sym) {
                case SDLK_BACKSPACE:
                    typed = "\b";
                    break;
                case SDLK_TAB:
                    typed = "\t";
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    typed = "\r";
                    break;
                case SDLK_ESCAPE:
                    typed = "\x1b";
                    break;
                default:
                    break;
                }
                if (e.type == SDL_KEYDOWN && typed && ev.text) ev.text(typed);
                break;
            }
            case SDL_TEXTINPUT:
                if (e.text.windowID == id && ev.text) ev.text(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.windowID != id || !ev.mouseButton) break;
                // SDL buttons other than left, right and middle map to 0 and are not reported.
                const int32_t b = e.button.button == SDL_BUTTON_LEFT     ? kMouseLeft
                                  : e.button.button == SDL_BUTTON_RIGHT  ? kMouseRight
                                  : e.button.button == SDL_BUTTON_MIDDLE ? kMouseMiddle
                                                                         : 0;
                if (b) ev.mouseButton(b, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (e.wheel.windowID == id && ev.wheel && e.wheel.y != 0)
                    ev.wheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
                break;
            default:
                break;
            }
        }
        // The mouse is read once per pump, so that every read until the next one agrees with
        // what a record of the run wrote; posted moves take it over for good.
        if (!pointerPosted_) {
            int32_t x = 0, y = 0;
            ReadMouse(x, y);
            // Motion is reported only when the sample differs from the last stored point. After
            // any posted move, the real mouse is no longer sampled at all.
            if (x != mouseX_ || y != mouseY_) {
                mouseX_ = x;
                mouseY_ = y;
                if (ev.motion) ev.motion(x, y);
            }
        }
    }
    void Post(const RInputEvent& e) override {
        if (e.kind == EInputEvent::MouseMove) {
            const RClientRect c = Client();
            // Set on the first posted move and never cleared. The real pointer is not warped; only
            // the stored position changes.
            pointerPosted_ = true;
            mouseX_ = c.x + e.a;
            mouseY_ = c.y + e.b;
        }
        posted_.push_back(e);
    }
    bool KeyDirect(int32_t vk) const override {
        // Posted key states are checked first, so a key posted down reads down even if the real
        // key is up.
        if (posted_keys_.Down(vk)) return true;
        // Mouse buttons come from the global state, so they read down even while the pointer is
        // outside the window.
        if (vk == 1 || vk == 2 || vk == 4) {
            const uint32_t b = SDL_GetGlobalMouseState(nullptr, nullptr);
            return (b & SDL_BUTTON(vk == 1   ? SDL_BUTTON_LEFT
                                   : vk == 2 ? SDL_BUTTON_RIGHT
                                             : SDL_BUTTON_MIDDLE)) != 0;
        }
        // Refreshes the keyboard array before it is read; this may also queue events that the next
        // PumpEvents handles.
        SDL_PumpEvents();
        int n = 0;
        const uint8_t* state = SDL_GetKeyboardState(&n);
        const bool numLock = NumLock();
        // Each pressed scancode is translated as the event path translates it. So a query by
        // generic code (16) or by sided code (160) both find a held left shift.
        for (int sc = 0; sc < n; ++sc) {
            if (!state[sc]) continue;
            const SDL_Scancode code = SDL_Scancode(sc);
            const int32_t k = VirtualKeyOfSdlKey(SDL_GetKeyFromScancode(code), sc, numLock);
            if (k == vk || SidedKey(code) == vk) return true;
        }
        return false;
    }
    bool NumLock() const override { return (SDL_GetModState() & KMOD_NUM) != 0; }

    SDL_Window* Handle() const override { return window_; }

  private:
    void OnWindowEvent(const SDL_WindowEvent& w, const RWindowEvents& ev) {
        switch (w.event) {
        // Close is only reported; the window stays open until its owner destroys it.
        case SDL_WINDOWEVENT_CLOSE:
            if (ev.close) ev.close();
            break;
        // Both moves and size changes report the whole client rectangle through resized.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MOVED:
            if (ev.resized) ev.resized(Client());
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (ev.focus) ev.focus(w.event == SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            if (ev.exposed) ev.exposed();
            break;
        default:
            break;
        }
    }

    // SDL gives a negative index on failure; clamping it to 0 falls back to the first display.
    int Display() const { return std::max(SDL_GetWindowDisplayIndex(window_), 0); }

    // The mouse in screen coordinates: over the window as its own motion events left it (the
    // desktop's global position may lag behind), elsewhere the global one.
    void ReadMouse(int32_t& x, int32_t& y) const {
        // While the window has the mouse, SDL's window-relative position plus the window origin
        // gives screen coordinates. For example, a window at (100, 50) with the pointer at (10,
        // 20) reads (110, 70).
        if (SDL_GetMouseFocus() == window_) {
            const RClientRect c = Client();
            SDL_GetMouseState(&x, &y);
            x += c.x;
            y += c.y;
            return;
        }
        SDL_GetGlobalMouseState(&x, &y);
    }

    // The left and right keys of shift, control and alt by their own codes.
    static int32_t SidedKey(SDL_Scancode code) {
        switch (code) {
        case SDL_SCANCODE_LSHIFT:
            return 160;
        case SDL_SCANCODE_RSHIFT:
            return 161;
        case SDL_SCANCODE_LCTRL:
            return 162;
        case SDL_SCANCODE_RCTRL:
            return 163;
        case SDL_SCANCODE_LALT:
            return 164;
        case SDL_SCANCODE_RALT:
            return 165;
        default:
            return -1;
        }
    }

    RDisplayMode Desktop() const {
        SDL_DisplayMode dm;
        // If SDL cannot read the current mode, a fixed 640x480, 32-bit, 60 Hz mode is reported
        // instead.
        if (SDL_GetCurrentDisplayMode(Display(), &dm) != 0) return RDisplayMode{640, 480, 32, 60};
        return RDisplayMode{dm.w, dm.h, int32_t(SDL_BYTESPERPIXEL(dm.format)) * 8, dm.refresh_rate};
    }

    // Shapes not listed, kCursorDefault among them, show the arrow. Some pairs of shape numbers
    // map to the same SDL cursor.
    static SDL_SystemCursor SystemCursor(int32_t shape) {
        switch (shape) {
        case -3:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case -4:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case -6:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case -7:
        case -15:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case -8:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case -9:
        case -14:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case -11:
        case -17:
            return SDL_SYSTEM_CURSOR_WAIT;
        case -13:
        case -18:
            return SDL_SYSTEM_CURSOR_NO;
        case -19:
            return SDL_SYSTEM_CURSOR_WAITARROW;
        case -21:
            return SDL_SYSTEM_CURSOR_HAND;
        case -22:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
        }
    }

    SDL_Window* window_;
    RDisplayMode emulated_; // width 0: the desktop's own
    RWindowStyle style_;
    int32_t cursor_ = kCursorDefault;
    // Indexed by SDL_SystemCursor; each entry stays null until SetCursor first needs that cursor.
    std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cursors_{};
    std::vector<RInputEvent> posted_;
    RPostedKeys posted_keys_;
    int32_t mouseX_ = 0, mouseY_ = 0; // as of the last pump, or as set
    bool pointerPosted_ = false;
};

} // namespace

// A mode passes when its size is in the list and fits inside native, its depth is 16 or 32, and
// its frequency is unset or native. For example, on 1024x768 at 60 Hz, 1280x1024 fails on size,
// while 800x600 at 16 bits and frequency 0 passes.
bool StandardModeAccepted(const RDisplayMode& m, const RDisplayMode& native) {
    static constexpr std::array<std::array<int32_t, 2>, 6> kSizes{
        {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}}};
    const bool size =
        std::any_of(kSizes.begin(), kSizes.end(),
                    [&](const auto& s) { return s[0] == m.width && s[1] == m.height; }) &&
        m.width <= native.width && m.height <= native.height;
    const bool depth = m.bitsPerPixel == 16 || m.bitsPerPixel == 32;
    return size && depth && (m.frequency < 1 || m.frequency == native.frequency);
}

void DeliverInputEvent(const RInputEvent& e, const RWindowEvents& ev, const RClientRect& client) {
    // Simulated events go only to the simulated handler when one is set. Without one, they fall
    // through and arrive like any other event.
    if (e.simulated && ev.simulated) {
        ev.simulated(e);
        return;
    }
    switch (e.kind) {
    case EInputEvent::KeyDown:
    case EInputEvent::KeyUp:
        // Keys delivered here never count as auto-repeat.
        if (ev.key) ev.key(e.a, e.kind == EInputEvent::KeyDown, false);
        break;
    case EInputEvent::Text:
        if (ev.text) ev.text(e.text);
        break;
    case EInputEvent::MouseMove:
        // Event coordinates are client-relative while motion reports screen coordinates, so the
        // client origin is added.
        if (ev.motion) ev.motion(client.x + e.a, client.y + e.b);
        break;
    case EInputEvent::ButtonDown:
    case EInputEvent::ButtonUp:
        if (ev.mouseButton) ev.mouseButton(e.a, e.kind == EInputEvent::ButtonDown);
        break;
    case EInputEvent::Wheel:
        if (ev.wheel) ev.wheel(e.a);
        break;
    case EInputEvent::Close:
        if (ev.close) ev.close();
        break;
    case EInputEvent::Focus:
        if (ev.focus) ev.focus(e.a != 0);
        break;
    case EInputEvent::JoystickAxis:
    case EInputEvent::JoystickButton:
    case EInputEvent::JoystickRelease:
    case EInputEvent::JoystickPov:
        if (ev.joystick) ev.joystick(e);
        break;
    }
}

std::unique_ptr<Window> CreateHeadlessWindow() {
    return std::make_unique<HeadlessWindow>();
}

bool DisplayNamed(std::string& why) {
    // Any one of the three variables with a non-empty value is enough; SDL_VIDEODRIVER counts even
    // when no display server is named.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return false;
}

std::unique_ptr<Window> CreateSdlWindow(const std::string& title, int32_t width, int32_t height,
                                        std::string& error) {
    // Ctrl+C in a terminal ends the program as usual; the close button is the game's to answer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // On failure nothing is left initialised. On success, the subsystem reference passes to the
    // SdlWindow, whose destructor releases it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // The attribute is set before the window is made, as SDL applies GL attributes to contexts
    // created afterwards.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Sizes below 1 are raised to 1. The window starts hidden, and only SetVisible shows it.
    SDL_Window* window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 1),
        std::max(height, 1), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        // No SdlWindow exists here to release the video subsystem, so it is released directly.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlWindow>(window);
}

int32_t VirtualKeyOfSdlKey(int32_t keycode, int32_t scancode, bool numLock) {
    if (!numLock) {
        // Without Num Lock the keypad is a second cursor block.
        switch (keycode) {
        // For example, keypad 8 gives 38, the same code SDLK_UP gets below.
        case SDLK_KP_0:
            return 45;
        case SDLK_KP_1:
            return 35;
        case SDLK_KP_2:
            return 40;
        case SDLK_KP_3:
            return 34;
        case SDLK_KP_4:
            return 37;
        case SDLK_KP_5:
            return 12;
        case SDLK_KP_6:
            return 39;
        case SDLK_KP_7:
            return 36;
        case SDLK_KP_8:
            return 38;
        case SDLK_KP_9:
            return 33;
        case SDLK_KP_PERIOD:
            return 46;
        default:
            break;
        }
    }
    // Letters map to upper-case ASCII and the digit row to ASCII digits. For example, SDLK_q gives
    // 'A' + 16 = 81.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return '0' + (keycode - SDLK_0);
    // F1..F12 run consecutively from 112 and F13..F24 from 124, so F12 gives 123 and F13 gives
    // 124.
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return 112 + (keycode - SDLK_F1);
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) return 124 + (keycode - SDLK_F13);
    // With Num Lock on, keypad 1..9 give 97..105. Keypad 0 is matched separately because SDL
    // places it after keypad 9.
    if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return 97 + (keycode - SDLK_KP_1);
    switch (keycode) {
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 17;
    case SDLK_LALT:
    case SDLK_RALT:
        return 18;
    case SDLK_PAUSE:
        return 19;
    case SDLK_CAPSLOCK:
        return 20;
    case SDLK_ESCAPE:
        return 27;
    case SDLK_SPACE:
        return 32;
    case SDLK_PAGEUP:
        return 33;
    case SDLK_PAGEDOWN:
        return 34;
    case SDLK_END:
        return 35;
    case SDLK_HOME:
        return 36;
    case SDLK_LEFT:
        return 37;
    case SDLK_UP:
        return 38;
    case SDLK_RIGHT:
        return 39;
    case SDLK_DOWN:
        return 40;
    case SDLK_PRINTSCREEN:
        return 44;
    case SDLK_INSERT:
        return 45;
    case SDLK_DELETE:
        return 46;
    case SDLK_LGUI:
        return 91;
    case SDLK_RGUI:
        return 92;
    case SDLK_APPLICATION:
        return 93;
    case SDLK_KP_0:
        return 96;
    case SDLK_KP_MULTIPLY:
        return 106;
    case SDLK_KP_PLUS:
        return 107;
    case SDLK_KP_MINUS:
        return 109;
    case SDLK_KP_PERIOD:
        return 110;
    case SDLK_KP_DIVIDE:
        return 111;
    case SDLK_NUMLOCKCLEAR:
        return 144;
    case SDLK_SCROLLLOCK:
        return 145;
    default:
        break;
    }
    // The punctuation keys by their place on the keyboard, as the desktop's codes for them are.
    switch (scancode) {
    case SDL_SCANCODE_SEMICOLON:
        return 186;
    case SDL_SCANCODE_EQUALS:
        return 187;
    case SDL_SCANCODE_COMMA:
        return 188;
    case SDL_SCANCODE_MINUS:
        return 189;
    case SDL_SCANCODE_PERIOD:
        return 190;
    case SDL_SCANCODE_SLASH:
        return 191;
    case SDL_SCANCODE_GRAVE:
        return 192;
    case SDL_SCANCODE_LEFTBRACKET:
        return 219;
    case SDL_SCANCODE_BACKSLASH:
        return 220;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 221;
    case SDL_SCANCODE_APOSTROPHE:
        return 222;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 226;
    default:
        // A key matched neither by keycode nor by scancode has no virtual-key code.
        return 0;
    }
}

} // namespace quarrow::platform
