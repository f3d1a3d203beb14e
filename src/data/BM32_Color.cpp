/*
 * Converts between RGB and HSV with every component on 0 ... 255. It works in doubles scaled to 0
 * ... 1 and truncates on the way back. It also mixes two game colours (0xBBGGRR) channel by
 * channel. Inputs are clamped before use, so any int32_t argument gives components within 0 ...
 * 255.
 */
#include "data/BM32_Color.h"

#include "data/Support_Real.h"

#include <algorithm>
#include <cmath>

namespace quarrow {

namespace {

int32_t Clamp255(int32_t v) {
    return std::clamp(v, 0, 255);
}

// Components stay within 0 ... 255 by construction, so truncation cannot leave int range.
int32_t Trunc(double v) {
    return int32_t(TruncToInt64(v));
}

} // namespace

RHsv RgbToHsv(int32_t red, int32_t green, int32_t blue) {
    const double r = Clamp255(red) / 255.0, g = Clamp255(green) / 255.0, b = Clamp255(blue) / 255.0;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    // Black has max 0; its saturation is set to 0 to avoid a division by zero, and the hue then
    // stays 0.
    const double s = max == 0 ? 0.0 : (max - min) / max;
    double h = 0;
    if (s != 0) {
        const double delta = max - min;
        // The hue comes from the sector of the largest channel. For example, pure green (0, 255,
        // 0) gives 2 * 60 = 120 degrees, and 120 * 255 / 360 = 85.
        if (r == max)
            h = (g - b) / delta;
        else if (g == max)
            h = 2 + (b - r) / delta;
        else
            h = 4 + (r - g) / delta;
        h *= 60;
        if (h < 0) h += 360;
    }
    return RHsv{Trunc(h * 255 / 360), Trunc(s * 255), Trunc(max * 255)};
}

RRgb HsvToRgb(int32_t hue, int32_t saturation, int32_t value) {
    double degrees = Clamp255(hue) * 360.0 / 255.0;
    // Hue 255 scales to exactly 360 degrees; wrapping it to 0 keeps the sector within 0 ... 5.
    if (degrees >= 360) degrees = 0;
    const double s = Clamp255(saturation) / 255.0, v = Clamp255(value) / 255.0;
    double r = v, g = v, b = v;
    if (s != 0) {
        const double scaled = degrees / 60;
        // For example, hue 85 gives 120 degrees, sector 2 and f = 0, so t equals p and the result
        // is pure green again.
        const int sector = int(TruncToInt64(scaled));
        const double f = scaled - sector;
        const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (sector) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    return RRgb{Clamp255(Trunc(r * 255)), Clamp255(Trunc(g * 255)), Clamp255(Trunc(b * 255))};
}

int32_t MergeColor(uint32_t c1, uint32_t c2, double amount) {
    const RRgb a = GameColorChannels(c1), b = GameColorChannels(c2);
    auto mix = [amount](int32_t x, int32_t y) {
        // An amount outside 0 ... 1 extrapolates, and the clamp keeps each channel a byte.
        return int32_t(std::clamp<int64_t>(RoundToInt64((1 - amount) * x + amount * y), 0, 255));
    };
    return GameColor(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
}

} // namespace quarrow
