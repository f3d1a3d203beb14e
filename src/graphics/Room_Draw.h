// Room drawing: turns the current room into one frame. The views follow their instances, the
// instances and tiles are sorted by depth, the drawing region is cleared, and for each visible
// view (or once for the whole room) the background layers, then tiles, instances and particle
// systems merged by depth, the foreground layers and the custom cursor are drawn; last the
// window caption is rebuilt. Viewports, projections and clears go to the display device;
// the pixels of layers, tiles, sprites, particles and the cursor go to the painter.
#pragma once

#include "platform/Device.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quarrow {

class CBack;
class CInstance;
struct RTile;

// Room coordinates of the rectangle being drawn.
struct RRoomRect {
    double left = 0, top = 0, right = 0, bottom = 0;
};

// What drawing the pixels takes; every member may be unset (nothing is drawn then).
struct RRoomPainter {
    // A background layer tiled over the rectangle, anchored at the layer's position.
    std::function<void(const CBack& layer, const RRoomRect& area, double z)> layer;
    std::function<void(const RTile& tile, double z)> tile;
    // An instance without a draw event whose sprite exists.
    std::function<void(const CInstance& inst, double z)> sprite;
    // The highest depth below `below` of an automatically drawn particle system; -1e9 when
    // there is none. Unset: there are no particle systems.
    std::function<double(double below)> particleDepth;
    // Every automatically drawn system within 0.01 of the depth.
    std::function<void(double depth, double z)> particles;
    // The custom cursor at the mouse position.
    std::function<void(int32_t sprite, double z)> cursor;
    std::function<void(const std::string& caption)> caption;
};

// The region at room start: with views, the furthest right and bottom edges of the visible
// ports (at least 8 each); else the room size; clamped to the screen. When that differs from
// the window's region, the region takes it (the window adapting), the window goes to its
// default place and the render size follows.
void Room_SetRegion();

// Draws the current room.
void Room_Draw(platform::Device& device, const RRoomPainter& painter);

// The caption from the room caption and the score, lives and health display.
std::string Room_Caption();

} // namespace quarrow
