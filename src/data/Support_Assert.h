// Checks of internal invariants (the interpreter's frames, the world's lists): active in the
// sanitizer build, where QUARROW_CHECKS is defined, and compiled out otherwise. A failed check
// is a bug of ours, never a game's fault, so it stops the program at once.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace quarrow {

[[noreturn]] inline void CheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

} // namespace quarrow

#if defined(QUARROW_CHECKS)
#define QUARROW_CHECK(condition)                                                                   \
    ((condition) ? void(0) : ::quarrow::CheckFailed(#condition, __FILE__, __LINE__))
#else
// Not evaluated, but still compiled, so that a check cannot rot in the other builds.
#define QUARROW_CHECK(condition) void(sizeof(bool(condition)))
#endif
