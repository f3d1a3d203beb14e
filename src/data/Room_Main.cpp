/*
 * Moves a room record to and from the stream: head settings, background layers, views, instances
 * and tiles, in that order. Reading starts from a default CRoom, so layers and views past the
 * stored counts keep their defaults. Writing always stores all kLayers layers and all kViews
 * views. Stretched layer scales are not stored but recomputed on read from background sizes
 * through the LoadContext, which is why the head, holding the room size, is read before the
 * layers.
 */
#include "data/Room_Main.h"

#include "data/Support_Real.h"

namespace quarrow {

namespace {

void ReadLayer(CStream& s, CBack& l, const CRoom& room, const LoadContext& ctx) {
    l.visible = s.ReadBoolean();
    l.foreground = s.ReadBoolean();
    l.background = s.ReadInteger();
    l.x = s.ReadInteger();
    l.y = s.ReadInteger();
    l.tileHorizontal = s.ReadBoolean();
    l.tileVertical = s.ReadBoolean();
    l.hspeed = s.ReadInteger();
    l.vspeed = s.ReadInteger();
    l.stretch = s.ReadBoolean();
    int w = 0, h = 0;
    // Each scale is the room size over the image size: a 640-wide room over a 320-wide background
    // gives xscale 2. A zero size, an empty callback or a missing background keeps the default
    // scales.
    if (l.stretch && ctx.backgroundSize && ctx.backgroundSize(l.background, w, h)) {
        if (w > 0) l.xscale = double(room.width) / double(w);
        if (h > 0) l.yscale = double(room.height) / double(h);
    }
}

void WriteLayer(CStream& s, const CBack& l) {
    s.WriteBoolean(l.visible);
    s.WriteBoolean(l.foreground);
    s.WriteInteger(l.background);
    // Position and speeds are rounded to integers, so fractional values do not survive a write.
    s.WriteInteger(RoundToInt32(l.x));
    s.WriteInteger(RoundToInt32(l.y));
    s.WriteBoolean(l.tileHorizontal);
    s.WriteBoolean(l.tileVertical);
    s.WriteInteger(RoundToInt32(l.hspeed));
    s.WriteInteger(RoundToInt32(l.vspeed));
    s.WriteBoolean(l.stretch);
}

void ReadView(CStream& s, CView& v) {
    v.visible = s.ReadBoolean();
    // This list fixes the stored order, and WriteView must list the same fields in the same order.
    for (int32_t* field : {&v.viewX, &v.viewY, &v.viewWidth, &v.viewHeight, &v.portX, &v.portY,
                           &v.portWidth, &v.portHeight, &v.borderHorizontal, &v.borderVertical,
                           &v.speedHorizontal, &v.speedVertical, &v.follow})
        *field = s.ReadInteger();
}

void WriteView(CStream& s, const CView& v) {
    s.WriteBoolean(v.visible);
    for (int32_t field :
         {v.viewX, v.viewY, v.viewWidth, v.viewHeight, v.portX, v.portY, v.portWidth, v.portHeight,
          v.borderHorizontal, v.borderVertical, v.speedHorizontal, v.speedVertical, v.follow})
        s.WriteInteger(field);
}

} // namespace

void RRoomSettings::ReadHead(CStream& s) {
    caption = s.ReadString();
    width = s.ReadInteger();
    height = s.ReadInteger();
    speed = s.ReadInteger();
    persistent = s.ReadBoolean();
    colour = s.ReadInteger();
    showColour = s.ReadBoolean();
    creationCode = s.ReadString();
}

// Mirrors ReadHead field by field, so the two must change together.
void RRoomSettings::WriteHead(CStream& s) const {
    s.WriteString(caption);
    s.WriteInteger(width);
    s.WriteInteger(height);
    s.WriteInteger(speed);
    s.WriteBoolean(persistent);
    s.WriteInteger(colour);
    s.WriteBoolean(showColour);
    s.WriteString(creationCode);
}

bool CRoom::Read(CStream& s, const LoadContext& ctx) {
    *this = CRoom();
    if (s.ReadInteger() != kVersion) return false;
    ReadHead(s);

    int32_t layers = s.ReadInteger();
    // More layers than kLayers fail the read, and a negative count reads none.
    if (layers > kLayers) return false;
    for (int32_t i = 0; i < layers; ++i) ReadLayer(s, backgrounds[size_t(i)], *this, ctx);

    viewsEnabled = s.ReadBoolean();
    int32_t viewCount = s.ReadInteger();
    // The same rule applies to views, against kViews.
    if (viewCount > kViews) return false;
    for (int32_t i = 0; i < viewCount; ++i) ReadView(s, views[size_t(i)]);

    int32_t n = s.ReadInteger();
    s.CheckCount(n, 20); // four integers and a string length
    // A count of zero or less leaves instances empty, and the loop reads nothing.
    if (n > 0) instances.resize(size_t(n));
    for (RRoomInstance& inst : instances) {
        inst.x = s.ReadInteger();
        inst.y = s.ReadInteger();
        inst.objectIndex = s.ReadInteger();
        inst.id = s.ReadInteger();
        inst.creationCode = s.ReadString();
    }

    n = s.ReadInteger();
    s.CheckCount(n, 36); // nine integers
    // Tiles follow the same rule; each holds nine integers, read in the order Write stores them.
    if (n > 0) tiles.resize(size_t(n));
    for (RTile& t : tiles) {
        t.x = s.ReadInteger();
        t.y = s.ReadInteger();
        t.background = s.ReadInteger();
        t.left = s.ReadInteger();
        t.top = s.ReadInteger();
        t.width = s.ReadInteger();
        t.height = s.ReadInteger();
        t.depth = s.ReadInteger();
        t.id = s.ReadInteger();
    }
    return true;
}

void CRoom::Write(CStream& s) const {
    s.WriteInteger(kVersion);
    WriteHead(s);
    // Always writes the full kLayers, so a room read with fewer layers is written back with all of
    // them.
    s.WriteInteger(kLayers);
    for (const CBack& l : backgrounds) WriteLayer(s, l);
    s.WriteBoolean(viewsEnabled);
    s.WriteInteger(kViews);
    for (const CView& v : views) WriteView(s, v);
    s.WriteInteger(int32_t(instances.size()));
    for (const RRoomInstance& inst : instances) {
        s.WriteInteger(inst.x);
        s.WriteInteger(inst.y);
        s.WriteInteger(inst.objectIndex);
        s.WriteInteger(inst.id);
        s.WriteString(inst.creationCode);
    }
    s.WriteInteger(int32_t(tiles.size()));
    for (const RTile& t : tiles) {
        // Tile x, y and depth are rounded to integers on write.
        s.WriteInteger(RoundToInt32(t.x));
        s.WriteInteger(RoundToInt32(t.y));
        s.WriteInteger(t.background);
        s.WriteInteger(t.left);
        s.WriteInteger(t.top);
        s.WriteInteger(t.width);
        s.WriteInteger(t.height);
        s.WriteInteger(RoundToInt32(t.depth));
        s.WriteInteger(t.id);
    }
}

} // namespace quarrow
