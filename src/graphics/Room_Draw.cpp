/*
 * Turns the current room into one frame through a painter of callbacks. Room_Draw updates the
 * views, fills the port table and sorts instances and tiles. Then, for each visible view or once
 * for the whole room, it sets the viewport and projection and calls DrawArea. DrawArea clears,
 * draws the background layers, merges tiles, instances and particle depths in DepthMerge, then
 * draws the foreground layers and the cursor. The room is read again from the world at each step
 * of the loops, and drawing stops when there is none.
 */
#include "graphics/Room_Draw.h"

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Draw.h"
#include "graphics/Graphics_Window.h"
#include "data/Game_Data.h"
#include "data/Support_Real.h"
#include "world/Event_Action.h"
#include "world/Instance_Class.h"
#include "world/Object_Lists.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarrow {

namespace {

// A particle depth at or below -1e8 means none is left, so this value always ends the particle
// side of DepthMerge.
constexpr double kNoParticles = -1e9;
// Background layers lie at z 12000, above the 11000 upper bound of DepthZ; foreground layers lie
// at -12000 and the cursor at -13000.
constexpr double kLayerZ = 12000;
constexpr double kForegroundZ = -12000;
constexpr double kCursorZ = -13000;

// A game colour 0xBBGGRR as an opaque device colour 0xAARRGGBB.
uint32_t DeviceColour(int32_t colour) {
    // Swaps the low and high bytes and sets alpha to 0xFF: game colour 0x0000FF becomes
    // 0xFFFF0000.
    const uint32_t c = uint32_t(colour);
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// NaN becomes 0 and other depths are clamped to [-16000, 11000], so depth 20000 gives z 11000.
double DepthZ(double depth) {
    if (std::isnan(depth)) return 0;
    return std::max(std::min(depth, 11000.0), -16000.0);
}

bool TileOverlaps(const RTile& t, const RRoomRect& r) {
    // A negative scale puts the far edge before the position: x 100, width 32, xscale -1 gives
    // 68..100 after the swap. Edges that only touch the rectangle count as overlapping.
    double x1 = t.x, x2 = t.x + t.width * t.xscale;
    double y1 = t.y, y2 = t.y + t.height * t.yscale;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return x2 >= r.left && x1 <= r.right && y2 >= r.top && y1 <= r.bottom;
}

void DrawLayers(const RRoomPainter& painter, const RRoomRect& area, bool foreground) {
    const CRunRoom* room = World().room;
    if (!room || !painter.layer) return;
    // The room is looked up again on each pass, and the loop ends if there is no current room any
    // more.
    for (int i = 0; i < CRoom::kLayers; ++i) {
        room = World().room;
        if (!room) return;
        const CBack layer = room->backgrounds[size_t(i)];
        // Only visible layers of the requested kind whose background exists are drawn.
        if (!layer.visible || layer.foreground != foreground || !GameBackground(layer.background))
            continue;
        painter.layer(layer, area, foreground ? kForegroundZ : kLayerZ);
    }
}

void DrawInstance(CInstance* inst, const RRoomPainter& painter) {
    // An instance with a draw event is drawn only by that event, never through the painter, even
    // when it has a sprite.
    if (Object_HasEvent(inst->object_index, kEvDraw, 0)) {
        // What the draw event draws lies at the instance's depth.
        Draw_SetDepth(DepthZ(inst->depth));
        Event_Perform(inst, inst, kEvDraw, 0);
    } else if (GameSprite(inst->sprite_index) && painter.sprite) {
        painter.sprite(*inst, DepthZ(inst->depth));
    }
}

// Tiles, instances and particle systems by depth, highest first. At equal depth a particle
// layer comes before tiles and instances, and an instance before a tile.
void DepthMerge(const RRoomPainter& painter, const RRoomRect& area) {
    CRunRoom* room = World().room;
    if (!room) return;
    // Each call gives the highest particle depth strictly below its argument, so g only falls and
    // each particle depth is drawn once.
    auto nextParticles = [&](double below) {
        return painter.particleDepth ? painter.particleDepth(below) : kNoParticles;
    };
    double g = nextParticles(std::numeric_limits<double>::infinity());
    size_t i = 0;
    int j = 0;
    // Instances made by draw events wait for the next frame, so a draw event that creates an
    // instance cannot keep this loop going.
    const int instances = room->ActiveCount();
    // A three-way merge: tiles and active instances are already sorted highest depth first
    // (Room_Draw sorts both before this), and particle depths come one at a time; each pass draws
    // or skips the highest head.
    for (;;) {
        room = World().room;
        if (!room) return;
        const bool tileLeft = i < room->tiles.size();
        const bool instanceLeft = j < instances;
        // Ends only when tiles and instances are used up and no particle depth is left.
        if (!tileLeft && !instanceLeft && g <= -1e8) return;
        CInstance* inst = instanceLeft ? room->ActiveAt(j) : nullptr;
        // Hidden, destroyed or missing instances and hidden tiles are stepped over first, so the
        // comparisons below only see heads that will be drawn.
        if (instanceLeft && (!inst || inst->destroyed || !inst->visible)) {
            ++j;
            continue;
        }
        if (tileLeft && !room->tiles[i].visible) {
            ++i;
            continue;
        }
        // Particles win ties: with particles, an instance and a tile all at depth 0, the particles
        // are drawn first.
        if (g > -1e8 && (!instanceLeft || g >= inst->depth) &&
            (!tileLeft || g >= room->tiles[i].depth)) {
            if (painter.particles) painter.particles(g, DepthZ(g));
            g = nextParticles(g);
            continue;
        }
        // A tile goes first only when strictly deeper, so at equal depth the instance is drawn
        // before the tile.
        if (!instanceLeft || (tileLeft && room->tiles[i].depth > inst->depth)) {
            // The tile is copied and the index advanced before the painter runs.
            const RTile tile = room->tiles[i++];
            if (painter.tile && GameBackground(tile.background) && TileOverlaps(tile, area))
                painter.tile(tile, DepthZ(tile.depth));
            continue;
        }
        ++j;
        DrawInstance(inst, painter);
    }
}

void DrawArea(platform::Device& device, const RRoomPainter& painter, const RRoomRect& area) {
    const CRunRoom* room = World().room;
    if (!room) return;
    // The z-buffer is cleared only in 3D mode, and the target is cleared to the room colour only
    // when the room asks for it.
    if (Display().mode3d) device.Clear(platform::kClearZBuffer, 0, 1.0f);
    if (room->showColour) device.Clear(platform::kClearTarget, DeviceColour(room->colour), 1.0f);
    DrawLayers(painter, area, false);
    DepthMerge(painter, area);
    DrawLayers(painter, area, true);
    const int32_t cursor = World().cursorSprite;
    if (GameSprite(cursor) && painter.cursor) painter.cursor(cursor, kCursorZ);
}

void SetViewport(platform::Device& device, int32_t x, int32_t y, int32_t w, int32_t h) {
    platform::RViewport vp;
    vp.x = x;
    vp.y = y;
    vp.width = w;
    vp.height = h;
    device.SetViewport(vp);
}

// Entries 0 to 7 of the view port table: the visible views' rectangles, or none when views
// are off.
void FillPorts(const CRunRoom* room) {
    // Every entry is cleared first, so with no room or with views off the table ends empty.
    for (int v = 0; v < CRoom::kViews; ++v) {
        Window_ClearPort(v);
        if (!room || !room->viewsEnabled) continue;
        const CView& view = room->views[size_t(v)];
        if (!view.visible) continue;
        Window_SetPort(v, RViewPort{true, double(view.viewX), double(view.viewY),
                                    double(view.viewWidth), double(view.viewHeight),
                                    double(view.portX), double(view.portY), double(view.portWidth),
                                    double(view.portHeight), view.angle});
    }
}

} // namespace

void Room_SetRegion() {
    const CRunRoom* room = World().room;
    if (!room) return;
    // Port edges are summed as int64 so that portX plus portWidth cannot overflow before the
    // clamp.
    int64_t w = room->width, h = room->height;
    if (room->viewsEnabled) {
        w = h = 8;
        for (const CView& v : room->views) {
            if (!v.visible) continue;
            w = std::max<int64_t>(w, int64_t(v.portX) + v.portWidth);
            h = std::max<int64_t>(h, int64_t(v.portY) + v.portHeight);
        }
    }
    // std::max(1, ...) keeps the clamp range valid when the screen size reads 0 or less.
    const int32_t width = int32_t(std::clamp<int64_t>(w, 1, std::max(1, Window_ScreenWidth())));
    const int32_t height = int32_t(std::clamp<int64_t>(h, 1, std::max(1, Window_ScreenHeight())));
    const RWindowState& state = WindowState();
    // An unchanged size returns here, so the window is not sent back to its default place.
    if (width == state.regionWidth && height == state.regionHeight) return;
    Window_SetRegionSize(width, height, true);
    Window_Default();
    Display_SetRenderSize(width, height);
}

std::string Room_Caption() {
    const RWorld& w = World();
    std::string caption = w.room ? w.room->caption : std::string();
    // The score shows only when it is at least 1 or showScoreSet is on: score 0 without it adds
    // nothing, while score 5 with captionScore "Score: " adds " Score: 5".
    if (w.showScore && (w.score >= 1 || w.showScoreSet))
        caption += " " + w.captionScore + std::to_string(w.score);
    if (w.showLives) caption += " " + w.captionLives + std::to_string(w.lives);
    // Health is rounded to a whole number, so 42.6 shows as 43.
    if (w.showHealth) caption += " " + w.captionHealth + std::to_string(RoundToInt64(w.health));
    return caption;
}

void Room_Draw(platform::Device& device, const RRoomPainter& painter) {
    RWorld& w = World();
    Views_Update();
    CRunRoom* room = w.room;
    // The port table is filled before the room check, so a frame without a room leaves it cleared.
    FillPorts(room);
    if (!room) return;
    // The depth merge depends on both of these orders.
    room->SortByDepth();
    room->SortTiles();
    const RWindowState& region = WindowState();
    if (room->viewsEnabled) {
        SetViewport(device, 0, 0, region.regionWidth, region.regionHeight);
        // With views, the whole region is cleared to the window colour once; each view then clears
        // only as its room says.
        device.Clear(platform::kClearTarget, DeviceColour(region.colour), 1.0f);
        for (int v = 0; v < CRoom::kViews; ++v) {
            room = w.room;
            if (!room) return;
            const CView view = room->views[size_t(v)];
            if (!view.visible) continue;
            // viewCurrent tells draw events which view is being drawn; it is set back to 0 at the
            // end.
            w.viewCurrent = v;
            SetViewport(device, view.portX, view.portY, view.portWidth, view.portHeight);
            Display_SetProjection(device, view.viewX, view.viewY, view.viewWidth, view.viewHeight,
                                  view.angle);
            RRoomRect area{double(view.viewX), double(view.viewY),
                           double(view.viewX) + view.viewWidth,
                           double(view.viewY) + view.viewHeight};
            // A rotated view widens the rectangle by half the view height sideways and half the
            // view width up and down. A 640 by 480 view at 30 degrees covers left-240 to right+240
            // and top-320 to bottom+320.
            if (std::fabs(view.angle) >= 0.01) {
                area.left -= view.viewHeight / 2.0;
                area.right += view.viewHeight / 2.0;
                area.top -= view.viewWidth / 2.0;
                area.bottom += view.viewWidth / 2.0;
            }
            DrawArea(device, painter, area);
        }
        // The whole region and an unrotated projection are restored for what is drawn after the
        // views, such as the caption.
        SetViewport(device, 0, 0, region.regionWidth, region.regionHeight);
        Display_SetProjection(device, 0, 0, region.regionWidth, region.regionHeight, 0);
    } else {
        w.viewCurrent = 0;
        SetViewport(device, 0, 0, room->width, room->height);
        Display_SetProjection(device, 0, 0, room->width, room->height, 0);
        DrawArea(device, painter, RRoomRect{0, 0, double(room->width), double(room->height)});
    }
    if (painter.caption) painter.caption(Room_Caption());
    w.viewCurrent = 0;
}

} // namespace quarrow
