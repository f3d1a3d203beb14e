#include "system/System_State.h"

#include <cstdio>
#include <cstdlib>

namespace quarrow {

namespace {
CSystem* g_current = nullptr;
} // namespace

CSystem::CSystem() : previous_(g_current) {
    g_current = this;
}

CSystem::~CSystem() {
    g_current = previous_;
}

CSystem& System() {
    if (!g_current) {
        // A caller that forgot to make one; better a clear stop than a wild pointer.
        std::fputs("quarrow: system functions used without their state\n", stderr);
        std::abort();
    }
    return *g_current;
}

CSystem* CurrentSystem() {
    return g_current;
}

} // namespace quarrow
