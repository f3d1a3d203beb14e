// Colour conversions between red, green, blue and hue, saturation, value, every component on
// the scale 0 ... 255, and the mixing of two game colours.
#pragma once

#include <cstdint>

namespace quarrow {

struct RHsv {
    int32_t hue = 0;
    int32_t saturation = 0;
    int32_t value = 0;
    bool operator==(const RHsv&) const = default;
};

struct RRgb {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    bool operator==(const RRgb&) const = default;
};

// The hexcone model; each result truncated. Components outside 0 ... 255 are clamped first.
RHsv RgbToHsv(int32_t red, int32_t green, int32_t blue);
RRgb HsvToRgb(int32_t hue, int32_t saturation, int32_t value);

// Game colours are 0xBBGGRR; pixel words 0xAARRGGBB.
inline int32_t GameColor(int32_t red, int32_t green, int32_t blue) {
    return red | green << 8 | blue << 16;
}
inline RRgb GameColorChannels(uint32_t color) {
    return RRgb{int32_t(color & 0xFF), int32_t(color >> 8 & 0xFF), int32_t(color >> 16 & 0xFF)};
}

// Each channel (1 - amount) * c1 + amount * c2, rounded half to even and kept in 0 ... 255;
// the byte above the channels is ignored.
int32_t MergeColor(uint32_t c1, uint32_t c2, double amount);

} // namespace quarrow
