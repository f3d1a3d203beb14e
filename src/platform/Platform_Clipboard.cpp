/*
 * SDL clipboard calls, each guarded by SDL_WasInit, so without video they give false or an empty
 * string.
 */
#include "platform/Platform_Clipboard.h"

#include <SDL.h>

namespace quarrow::platform {

namespace {

bool VideoRunning() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

bool Clipboard_SetText(const std::string& utf8) {
    return VideoRunning() && SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string Clipboard_GetText() {
    if (!VideoRunning()) return std::string();
    char* text = SDL_GetClipboardText();
    if (!text) return std::string();
    std::string copy(text);
    // SDL hands back its own copy, which must be freed with SDL_free.
    SDL_free(text);
    return copy;
}

bool Clipboard_HasText() {
    return VideoRunning() && SDL_HasClipboardText() == SDL_TRUE;
}

} // namespace quarrow::platform
