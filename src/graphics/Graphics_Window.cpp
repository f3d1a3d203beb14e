#include "graphics/Graphics_Window.h"

#include "runner/Support_Real.h"

#include <algorithm>

namespace quarrow {

namespace {
RWindowState g_window;
} // namespace

RWindowState& WindowState() {
    return g_window;
}

platform::RRect Window_RegionRect() {
    const RWindowState& w = g_window;
    const int32_t cw = w.clientWidth, ch = w.clientHeight;
    if (w.regionScale == 0 || w.regionWidth < 1 || w.regionHeight < 1) return {0, 0, cw, ch};
    double s = w.regionScale;
    if (s < 0) s = std::min(double(cw) / w.regionWidth, double(ch) / w.regionHeight);
    const int32_t width = RoundToInt32(s * w.regionWidth);
    const int32_t height = RoundToInt32(s * w.regionHeight);
    const int32_t x = (cw - width) / 2, y = (ch - height) / 2;
    return {x, y, x + width, y + height};
}

} // namespace quarrow
