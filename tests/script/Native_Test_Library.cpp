// A shared library of the tests' own, loaded and called as a game's native library would be:
// reals and strings in, reals and strings out.
#include <cstdio>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
char g_text[256]; // what the string results point to, as such libraries do
}

EXPORT double quarrow_test_add(double a, double b) {
    return a + b;
}

// Each argument weighted by its place, so that an argument out of order changes the sum.
EXPORT double quarrow_test_weighted(double a1, double a2, double a3, double a4, double a5,
                                    double a6, double a7, double a8, double a9, double a10,
                                    double a11) {
    return a1 + 2 * a2 + 3 * a3 + 4 * a4 + 5 * a5 + 6 * a6 + 7 * a7 + 8 * a8 + 9 * a9 + 10 * a10 +
           11 * a11;
}

EXPORT double quarrow_test_weighted16(double a1, double a2, double a3, double a4, double a5,
                                      double a6, double a7, double a8, double a9, double a10,
                                      double a11, double a12, double a13, double a14, double a15,
                                      double a16) {
    return quarrow_test_weighted(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11) + 12 * a12 +
           13 * a13 + 14 * a14 + 15 * a15 + 16 * a16;
}

EXPORT const char* quarrow_test_greet(const char* name) {
    std::snprintf(g_text, sizeof g_text, "Hello, %s!", name);
    return g_text;
}

EXPORT double quarrow_test_length(const char* text) {
    return double(std::strlen(text));
}

EXPORT const char* quarrow_test_mix(const char* a, double x, const char* b, double y) {
    std::snprintf(g_text, sizeof g_text, "%s|%g|%s|%g", a, x, b, y);
    return g_text;
}

EXPORT double quarrow_test_pi() {
    return 3.25;
}

EXPORT const char* quarrow_test_nothing() {
    return nullptr;
}
