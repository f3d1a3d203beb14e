#include "platform/Platform_Message.h"

#include <SDL.h>
#include <cstdlib>

namespace quarrow::platform {

bool ShowMessageBox(const std::string& title, const std::string& text) {
    // Without a display SDL would fail anyway; skipping it keeps terminals quiet.
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) return false;
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(),
                                    nullptr) == 0;
}

} // namespace quarrow::platform
