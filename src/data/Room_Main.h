// CRoom: a room resource as stored: its settings, background layers, views, placed instances,
// tiles and creation code.
#pragma once

#include "data/Load_Context.h"
#include "data/Support_Stream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quarrow {

class CBack {
  public:
    bool visible = false;
    bool foreground = false;
    int32_t background = -1;
    double x = 0;
    double y = 0;
    bool tileHorizontal = true;
    bool tileVertical = true;
    double xscale = 1;
    double yscale = 1;
    double hspeed = 0;
    double vspeed = 0;
    int32_t blend = 16777215;
    double alpha = 1;
    // The stored choice behind the scales above; kept so that writing back is exact.
    bool stretch = false;

    bool operator==(const CBack&) const = default;
};

class CView {
  public:
    bool visible = false;
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t viewWidth = 640;
    int32_t viewHeight = 480;
    int32_t portX = 0;
    int32_t portY = 0;
    int32_t portWidth = 640;
    int32_t portHeight = 480;
    double angle = 0; // not stored
    int32_t borderHorizontal = 32;
    int32_t borderVertical = 32;
    int32_t speedHorizontal = -1; // -1 unlimited
    int32_t speedVertical = -1;
    int32_t follow = -1; // object index, or instance id from 100000 on; -1 none

    bool operator==(const CView&) const = default;
};

// An instance placed in the room; it becomes a live instance when the room is entered.
struct RRoomInstance {
    int32_t x = 0;
    int32_t y = 0;
    int32_t objectIndex = -1;
    int32_t id = 0;
    std::string creationCode;

    bool operator==(const RRoomInstance&) const = default;
};

struct RTile {
    double x = 0;
    double y = 0;
    int32_t background = -1;
    int32_t left = 0; // the tile's rectangle inside the background image
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    double depth = 0;
    int32_t id = 0;
    double xscale = 1; // from here on not stored
    double yscale = 1;
    int32_t blend = 16777215;
    double alpha = 1;
    bool visible = true;

    bool operator==(const RTile&) const = default;
};

// A room's settings, layers, views, tiles and creation code: what the stored room and the
// run-time room (which starts as a copy of them) both have.
struct RRoomSettings {
    static constexpr int kLayers = 8;
    static constexpr int kViews = 8;

    std::string caption;
    int32_t width = 640;
    int32_t height = 480;
    int32_t speed = 30;
    bool persistent = false;
    int32_t colour = 12632256; // blue-green-red
    bool showColour = true;
    std::array<CBack, kLayers> backgrounds;
    bool viewsEnabled = false;
    std::array<CView, kViews> views;
    std::vector<RTile> tiles;
    std::string creationCode;

    // The head both records share: caption, size, speed, persistence, colour and creation
    // code. Layers, views and tiles are stored differently by each.
    void ReadHead(CStream& s);
    void WriteHead(CStream& s) const;

    bool operator==(const RRoomSettings&) const = default;
};

class CRoom : public RRoomSettings {
  public:
    static constexpr int32_t kVersion = 541;

    std::vector<RRoomInstance> instances;

    // Reads a room record starting at its version; false on a different version or on more
    // than 8 layers or views. Stretched layers take their scales from ctx.backgroundSize.
    bool Read(CStream& s, const LoadContext& ctx);
    // Writes all 8 layers and views. Layer positions, speeds and tile positions are stored
    // as integers, so reals that are not whole are rounded.
    void Write(CStream& s) const;

    bool operator==(const CRoom&) const = default;
};

} // namespace quarrow
