#include "sound/Sound_State.h"

#include "sound/Sound_DirectX.h"

#include <cstdio>
#include <cstdlib>

namespace quarrow {

namespace {
CAudio* g_current = nullptr;
} // namespace

CAudio::CAudio() : previous_(g_current) {
    g_current = this;
}

CAudio::~CAudio() {
    // The samples go while the mixer they play on is still there.
    Sound_Shutdown();
    g_current = previous_;
}

CAudio& Audio() {
    if (!g_current) {
        std::fputs("quarrow: sound used without a sound state\n", stderr);
        std::abort();
    }
    return *g_current;
}

CAudio* CurrentAudio() {
    return g_current;
}

} // namespace quarrow
