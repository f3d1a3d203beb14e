// The game window as the game sees it: its style flags, the client rectangle it returns to,
// the drawing region (the pixels one frame consists of) with its scale into the client area,
// and the view port table that mouse mapping and draw_getpixel read.
#pragma once

#include "platform/Device.h"

#include <array>
#include <cstdint>

namespace quarrow {

struct RViewPort {
    bool active = false;
    double viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0;
    double portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    double angle = 0;
};

struct RWindowState {
    bool fullscreen = false;
    bool showBorder = true;
    bool showIcons = true;
    bool sizeable = false;
    bool stayOnTop = false;
    bool visible = true;
    int32_t colour = 0; // 0xBBGGRR, around the region
    // The client area in screen coordinates, as last stored.
    int32_t clientX = 0, clientY = 0, clientWidth = 640, clientHeight = 480;
    int32_t regionWidth = 640, regionHeight = 480;
    // 0 stretches over the client area, negative keeps the aspect, positive is a factor.
    double regionScale = 1.0;
    std::array<RViewPort, 32> ports{};
};
RWindowState& WindowState();

// The region's rectangle inside the client area (left, top, right, bottom).
platform::RRect Window_RegionRect();

} // namespace quarrow
