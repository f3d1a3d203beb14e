#include "platform/Platform_Window.h"

#include <SDL.h>

#include <algorithm>
#include <array>

namespace quarrow::platform {

namespace {

// A request with its unset fields taken from `current`.
RDisplayMode Complete(const RDisplayMode& want, const RDisplayMode& current) {
    RDisplayMode m = want;
    if (m.width < 1) m.width = current.width;
    if (m.height < 1) m.height = current.height;
    if (m.bitsPerPixel < 1) m.bitsPerPixel = current.bitsPerPixel;
    return m;
}

class HeadlessWindow final : public Window {
  public:
    RDisplayMode DisplayMode() const override { return mode_; }
    bool TestDisplayMode(const RDisplayMode& want) const override {
        return StandardModeAccepted(Complete(want, mode_), kNative);
    }
    bool SetDisplayMode(const RDisplayMode& want) override {
        if (!TestDisplayMode(want)) return false;
        RDisplayMode m = Complete(want, mode_);
        m.frequency = kNative.frequency;
        mode_ = m;
        return true;
    }
    void ResetDisplayMode() override { mode_ = kNative; }
    void SetCaption(std::string_view utf8) override { caption_ = utf8; }
    std::string Caption() const override { return caption_; }
    void SetVisible(bool visible) override { visible_ = visible; }
    bool Visible() const override { return visible_; }
    RClientRect Client() const override {
        if (style_.fullscreen) return RClientRect{0, 0, mode_.width, mode_.height};
        return client_;
    }
    void SetClient(const RClientRect& client) override {
        if (style_.fullscreen) return;
        client_ = client;
        client_.width = std::max(client_.width, 1);
        client_.height = std::max(client_.height, 1);
    }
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
    void PumpEvents(const RWindowEvents&) override {}

  private:
    static constexpr RDisplayMode kNative{1024, 768, 32, 60};
    RDisplayMode mode_ = kNative;
    std::string caption_;
    bool visible_ = false;
    RClientRect client_{192, 144, 640, 480};
    RWindowStyle style_;
    int32_t cursor_ = kCursorDefault;
    int32_t mouseX_ = 0, mouseY_ = 0;
};

class SdlWindow final : public Window {
  public:
    SdlWindow(SDL_Window* window) : window_(window) {}
    ~SdlWindow() override {
        for (SDL_Cursor* c : cursors_)
            if (c) SDL_FreeCursor(c);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    RDisplayMode DisplayMode() const override {
        return emulated_.width > 0 ? emulated_ : Desktop();
    }
    // The desktop's modes are only reported, never switched (a desktop would rearrange its
    // other windows); a listed mode is remembered and reported as the current one.
    bool TestDisplayMode(const RDisplayMode& want) const override {
        const RDisplayMode m = Complete(want, DisplayMode());
        const int display = Display();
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
        if (m.frequency < 1) m.frequency = DisplayMode().frequency;
        emulated_ = m == Desktop() ? RDisplayMode{} : m;
        return true;
    }
    void ResetDisplayMode() override { emulated_ = RDisplayMode{}; }

    void SetCaption(std::string_view utf8) override {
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
        if (style.fullscreen) {
            SDL_Rect b;
            if (SDL_GetDisplayBounds(Display(), &b) != 0) b = SDL_Rect{0, 0, 640, 480};
            SDL_SetWindowResizable(window_, SDL_FALSE);
            SDL_SetWindowBordered(window_, SDL_FALSE);
            SDL_SetWindowPosition(window_, b.x, b.y);
            SDL_SetWindowSize(window_, b.w, b.h);
            return;
        }
        SDL_SetWindowBordered(window_, style.border ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(window_, style.border && style.sizeable ? SDL_TRUE : SDL_FALSE);
    }
    RWindowStyle Style() const override { return style_; }
    void SetCursor(int32_t shape) override {
        cursor_ = shape;
        if (shape == kCursorNone) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_ShowCursor(SDL_ENABLE);
        const SDL_SystemCursor sys = SystemCursor(shape);
        SDL_Cursor*& c = cursors_[size_t(sys)];
        if (!c) c = SDL_CreateSystemCursor(sys);
        if (c) SDL_SetCursor(c);
    }
    int32_t Cursor() const override { return cursor_; }
    void MousePosition(int32_t& x, int32_t& y) const override { SDL_GetGlobalMouseState(&x, &y); }
    void SetMousePosition(int32_t x, int32_t y) override {
        if (SDL_WarpMouseGlobal(x, y) != 0) {
            const RClientRect c = Client();
            SDL_WarpMouseInWindow(window_, x - c.x, y - c.y);
        }
    }

    void PumpEvents(const RWindowEvents& ev) override {
        const uint32_t id = SDL_GetWindowID(window_);
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
            case SDL_WINDOWEVENT:
                if (e.window.windowID == id) OnWindowEvent(e.window, ev);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.key.windowID != id) break;
                if (ev.key)
                    ev.key(VirtualKeyOfSdlKey(e.key.keysym.sym, e.key.keysym.scancode),
                           e.type == SDL_KEYDOWN, e.key.repeat != 0);
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_BACKSPACE && ev.text)
                    ev.text("\b");
                break;
            case SDL_TEXTINPUT:
                if (e.text.windowID == id && ev.text) ev.text(e.text.text);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.windowID != id || !ev.mouseButton) break;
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
            case SDL_MOUSEMOTION:
                if (e.motion.windowID == id && ev.motion) {
                    const RClientRect c = Client();
                    ev.motion(c.x + e.motion.x, c.y + e.motion.y);
                }
                break;
            default:
                break;
            }
        }
    }

    SDL_Window* Handle() const override { return window_; }

  private:
    void OnWindowEvent(const SDL_WindowEvent& w, const RWindowEvents& ev) {
        switch (w.event) {
        case SDL_WINDOWEVENT_CLOSE:
            if (ev.close) ev.close();
            break;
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

    int Display() const { return std::max(SDL_GetWindowDisplayIndex(window_), 0); }

    RDisplayMode Desktop() const {
        SDL_DisplayMode dm;
        if (SDL_GetCurrentDisplayMode(Display(), &dm) != 0) return RDisplayMode{640, 480, 32, 60};
        return RDisplayMode{dm.w, dm.h, int32_t(SDL_BYTESPERPIXEL(dm.format)) * 8, dm.refresh_rate};
    }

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
    std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cursors_{};
};

} // namespace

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

std::unique_ptr<Window> CreateHeadlessWindow() {
    return std::make_unique<HeadlessWindow>();
}

std::unique_ptr<Window> CreateSdlWindow(const std::string& title, int32_t width, int32_t height,
                                        std::string& error) {
    // Ctrl+C in a terminal ends the program as usual; the close button is the game's to answer.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow(
        title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(width, 1),
        std::max(height, 1), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return std::make_unique<SdlWindow>(window);
}

int32_t VirtualKeyOfSdlKey(int32_t keycode, int32_t scancode) {
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    if (keycode >= SDLK_0 && keycode <= SDLK_9) return '0' + (keycode - SDLK_0);
    if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return 112 + (keycode - SDLK_F1);
    if (keycode >= SDLK_F13 && keycode <= SDLK_F24) return 124 + (keycode - SDLK_F13);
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
        return 0;
    }
}

} // namespace quarrow::platform
