/*
 * Shows a pixel buffer in a borderless SDL window. CreatePictureWindow starts SDL video and opens
 * the window hidden, as a shaped window when a see-through colour is given, then hands it to
 * SdlPictureWindow. Its Show turns each frame into a surface, sets the shape and shows the window
 * on the first call, and blits the frame into the window surface. The video subsystem is started
 * for each window and each DesktopSize call, and stopped again with it.
 */
#include "platform/Platform_Picture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace quarrow::platform {

namespace {

// Rows are copied one at a time because the surface pitch may be wider than w*4 bytes; ARGB8888
// matches the 0xAARRGGBB input, so no conversion is needed.
SDL_Surface* SurfaceOf(const uint32_t* pixels, int32_t w, int32_t h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_LockSurface(s);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch),
                    pixels + size_t(y) * size_t(w), size_t(w) * 4);
    SDL_UnlockSurface(s);
    return s;
}

class SdlPictureWindow final : public PictureWindow {
  public:
    SdlPictureWindow(SDL_Window* window, const RPictureWindowOptions& o)
        : window_(window), options_(o) {}
    ~SdlPictureWindow() override {
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Show(const uint32_t* pixels, int32_t w, int32_t h) override {
        SDL_Surface* picture = SurfaceOf(pixels, w, h);
        if (!picture) return;
        if (options_.transparent && !shaped_) {
            // The shape is the picture with its key colour cut away; set once, as it is the
            // form's outline and does not change with the bar.
            SDL_WindowShapeMode mode;
            mode.mode = ShapeModeColorKey;
            const uint32_t k = *options_.transparent;
            // For example, 0x00FF00FF gives red 255, green 0, blue 255.
            mode.parameters.colorKey =
                SDL_Color{uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k), 255};
            SDL_SetWindowShape(window_, picture, &mode);
            shaped_ = true;
        }
        if (!shown_) {
            SDL_ShowWindow(window_);
            shown_ = true;
        }
        if (SDL_Surface* target = SDL_GetWindowSurface(window_)) {
            SDL_BlitSurface(picture, nullptr, target, nullptr);
            SDL_UpdateWindowSurface(window_);
        }
        SDL_FreeSurface(picture);
        // Lets SDL handle pending desktop events between frames.
        SDL_PumpEvents();
    }

  private:
    SDL_Window* window_;
    RPictureWindowOptions options_;
    bool shaped_ = false;
    bool shown_ = false;
};

} // namespace

std::unique_ptr<PictureWindow> CreatePictureWindow(const RPictureWindowOptions& o,
                                                   std::string& error) {
    // Keeps SDL from installing its own SIGINT and SIGTERM handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A plain surface: an accelerated one would make a GL context of its own current, under
    // the display device's feet.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // A width or height of 0 or less becomes 1.
    const int w = std::max(o.width, 1), h = std::max(o.height, 1);
    const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR;
    SDL_Window* window = o.transparent ? SDL_CreateShapedWindow("", unsigned(o.x), unsigned(o.y),
                                                                unsigned(w), unsigned(h), flags)
                                       : SDL_CreateWindow("", o.x, o.y, w, h, flags);
    if (!window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // An alpha of 128 gives an opacity of about 0.5, and a negative alpha clamps to fully
    // see-through.
    if (o.alpha < 255) SDL_SetWindowOpacity(window, float(std::clamp(o.alpha, 0, 255)) / 255.0f);
    return std::make_unique<SdlPictureWindow>(window, o);
}

bool DesktopSize(int32_t& width, int32_t& height) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    SDL_DisplayMode mode;
    const bool ok = SDL_GetCurrentDisplayMode(0, &mode) == 0;
    if (ok) {
        width = mode.w;
        height = mode.h;
    }
    // Balances the start above whether or not the query succeeded.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

} // namespace quarrow::platform
