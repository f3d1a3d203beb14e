#include "graphics/Graphics_State.h"

#include "data/Font_Class.h"

#include <cstdio>
#include <cstdlib>

namespace quarrow {

namespace {
CGraphics* g_current = nullptr;
} // namespace

CGraphics::CGraphics() : previous_(g_current) {
    g_current = this;
}

CGraphics::~CGraphics() {
    // Textures go while the device they were made on is still known.
    textures.SetDevice(nullptr);
    g_current = previous_;
}

CGraphics& Graphics() {
    if (!g_current) {
        // A caller that forgot to make one; better a clear stop than a wild pointer.
        std::fputs("quarrow: graphics used without a display state\n", stderr);
        std::abort();
    }
    return *g_current;
}

CGraphics* CurrentGraphics() {
    return g_current;
}

} // namespace quarrow
