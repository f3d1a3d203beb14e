// The tile functions of the scripts over the current room's tile list.
#include "graphics/Function_Graphics.h"

#include "data/Room_Main.h"
#include "data/Support_Real.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "world/Room_Class.h"
#include "world/Run_Global.h"

namespace quarrow {

namespace {

// The tile with the id in argument 0; reports a missing one.
RTile* Tile(const RValue* a) {
    // With no current room the index is forced to -1, so a missing room and a missing id take the
    // same error path.
    CRunRoom* room = World().room;
    const int index = room ? room->TileIndex(ArgInt(a, 0)) : -1;
    if (index < 0) {
        // Callers treat the null return as "do nothing": getters return a default and setters
        // change nothing.
        ReportRuntimeError("Tile does not exist.", false);
        return nullptr;
    }
    // The pointer points into room->tiles, so each caller uses it within the same call and never
    // keeps it.
    return &room->tiles[size_t(index)];
}

// Reports the error itself and returns false, so callers can put it straight into a condition.
bool BackgroundExists(int32_t index) {
    if (GameBackground(index)) return true;
    ReportRuntimeError("Background does not exist.", false);
    return false;
}

// Each expansion defines F_tile_get_<name>: it looks up the tile from argument 0 and returns expr
// as a real, or 0 when the tile is missing. Because expr sits in the true branch of the
// conditional, it is only evaluated when t is non-null. A hidden tile and a missing tile both
// return 0 from tile_get_visible, so only tile_exists tells them apart.
#define QUARROW_TILE_GET(name, expr)                                                               \
    void F_tile_get_##name(CInstance*, CInstance*, int, RValue& r, RValue* a) {                    \
        const RTile* t = Tile(a);                                                                  \
        r.SetReal(t ? double(expr) : 0.0);                                                         \
    }

QUARROW_TILE_GET(x, t->x)
QUARROW_TILE_GET(y, t->y)
QUARROW_TILE_GET(left, t->left)
QUARROW_TILE_GET(top, t->top)
QUARROW_TILE_GET(width, t->width)
QUARROW_TILE_GET(height, t->height)
QUARROW_TILE_GET(depth, t->depth)
QUARROW_TILE_GET(visible, t->visible ? 1 : 0)
QUARROW_TILE_GET(xscale, t->xscale)
QUARROW_TILE_GET(yscale, t->yscale)
QUARROW_TILE_GET(blend, t->blend)
QUARROW_TILE_GET(alpha, t->alpha)
#undef QUARROW_TILE_GET

void F_tile_get_background(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const RTile* t = Tile(a);
    // Returns -1 rather than the macro getters' 0, so a missing tile is not confused with a
    // background whose index is 0.
    r.SetReal(t ? t->background : -1);
}

void F_tile_set_visible(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Argument 1 is read as a truth value through RealIsTrue.
    if (RTile* t = Tile(a)) t->visible = RealIsTrue(a[1].Real());
}

void F_tile_set_background(CInstance*, CInstance*, int, RValue&, RValue* a) {
    RTile* t = Tile(a);
    // The tile is looked up first, and the background is checked only when the tile exists, so a
    // missing tile gives one error rather than two. When the background is missing, the tile keeps
    // its old background.
    if (t && BackgroundExists(ArgInt(a, 1))) t->background = ArgInt(a, 1);
}

// Arguments 1 to 4 become left, top, width and height as integers through ArgInt. The tile's x and
// y stay as they were.
void F_tile_set_region(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (RTile* t = Tile(a)) {
        t->left = ArgInt(a, 1);
        t->top = ArgInt(a, 2);
        t->width = ArgInt(a, 3);
        t->height = ArgInt(a, 4);
    }
}

void F_tile_set_position(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (RTile* t = Tile(a)) {
        // Position takes the raw reals, unlike the region, which goes through ArgInt, so
        // fractional coordinates are kept.
        t->x = a[1].Real();
        t->y = a[2].Real();
    }
}

void F_tile_set_depth(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Depth is stored from the raw real with no rounding or range check.
    if (RTile* t = Tile(a)) t->depth = a[1].Real();
}

void F_tile_set_scale(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (RTile* t = Tile(a)) {
        t->xscale = a[1].Real();
        t->yscale = a[2].Real();
    }
}

void F_tile_set_blend(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The value is rounded to 64 bits, cut to its low 32 bits and read back as signed. For
    // example, 16777215 stays 16777215, while 4294967295 becomes -1.
    if (RTile* t = Tile(a)) t->blend = int32_t(uint32_t(RoundToInt64(a[1].Real())));
}

void F_tile_set_alpha(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Alpha is stored as given; there is no range check here.
    if (RTile* t = Tile(a)) t->alpha = a[1].Real();
}

void F_tile_add(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    // The result is preset to -1, so each early return reports failure.
    r.SetReal(-1);
    CRunRoom* room = World().room;
    // The background is checked before the room, so a bad background is reported even with no
    // room. With no room and a valid background, the function returns -1 silently.
    if (!BackgroundExists(ArgInt(a, 0)) || !room) return;
    // Fields not set below keep RTile's defaults.
    RTile t;
    t.background = ArgInt(a, 0);
    t.left = ArgInt(a, 1);
    t.top = ArgInt(a, 2);
    t.width = ArgInt(a, 3);
    t.height = ArgInt(a, 4);
    t.x = a[5].Real();
    t.y = a[6].Real();
    t.depth = a[7].Real();
    // AddTile returns an index into tiles. The result is the id of the stored tile, read from the
    // list rather than from t, and that id is what scripts pass to later tile calls.
    r.SetReal(room->tiles[size_t(room->AddTile(t))].id);
}

void F_tile_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    CRunRoom* room = World().room;
    // Tile(a) reports a missing tile. When it succeeds, room is known to be non-null, and the
    // index is looked up a second time for the delete.
    if (Tile(a)) room->DeleteTileAt(room->TileIndex(ArgInt(a, 0)));
}

void F_tile_exists(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    CRunRoom* room = World().room;
    // No error is reported here, unlike the other tile calls; a missing room and a missing id both
    // give 0.
    r.SetReal(room && room->TileIndex(ArgInt(a, 0)) >= 0 ? 1 : 0);
}

void F_tile_find(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    CRunRoom* room = World().room;
    // Returns whatever FindTile gives for x, y and the flag, or -1 when there is no room.
    r.SetReal(room ? room->FindTile(ArgInt(a, 0), ArgInt(a, 1), RealIsTrue(a[2].Real())) : -1);
}

void F_tile_delete_at(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // With no room this is a no-op.
    if (CRunRoom* room = World().room)
        room->DeleteTilesAt(ArgInt(a, 0), ArgInt(a, 1), RealIsTrue(a[2].Real()));
}

void F_tile_layer_hide(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The layer argument is passed as a raw real. Hide and show share TileLayerShow and differ
    // only in the flag.
    if (CRunRoom* room = World().room) room->TileLayerShow(a[0].Real(), false);
}

void F_tile_layer_show(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CRunRoom* room = World().room) room->TileLayerShow(a[0].Real(), true);
}

void F_tile_layer_delete(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CRunRoom* room = World().room) room->TileLayerDelete(a[0].Real());
}

void F_tile_layer_shift(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CRunRoom* room = World().room) room->TileLayerShift(a[0].Real(), a[1].Real(), a[2].Real());
}

void F_tile_layer_find(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    CRunRoom* room = World().room;
    // Returns -1 when there is no room, matching tile_find.
    r.SetReal(room ? room->TileLayerFind(a[0].Real(), a[1].Real(), a[2].Real()) : -1);
}

void F_tile_layer_delete_at(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CRunRoom* room = World().room)
        room->TileLayerDeleteAt(a[0].Real(), a[1].Real(), a[2].Real());
}

void F_tile_layer_depth(CInstance*, CInstance*, int, RValue&, RValue* a) {
    if (CRunRoom* room = World().room) room->TileLayerDepth(a[0].Real(), a[1].Real());
}

// Each entry pairs the name scripts call with its handler; the table is handed out through
// TileFunctions.
const RFunctionImpl kTileFunctions[] = {
    {"tile_get_x", F_tile_get_x},
    {"tile_get_y", F_tile_get_y},
    {"tile_get_left", F_tile_get_left},
    {"tile_get_top", F_tile_get_top},
    {"tile_get_width", F_tile_get_width},
    {"tile_get_height", F_tile_get_height},
    {"tile_get_depth", F_tile_get_depth},
    {"tile_get_visible", F_tile_get_visible},
    {"tile_get_xscale", F_tile_get_xscale},
    {"tile_get_yscale", F_tile_get_yscale},
    {"tile_get_blend", F_tile_get_blend},
    {"tile_get_alpha", F_tile_get_alpha},
    {"tile_get_background", F_tile_get_background},
    {"tile_set_visible", F_tile_set_visible},
    {"tile_set_background", F_tile_set_background},
    {"tile_set_region", F_tile_set_region},
    {"tile_set_position", F_tile_set_position},
    {"tile_set_depth", F_tile_set_depth},
    {"tile_set_scale", F_tile_set_scale},
    {"tile_set_blend", F_tile_set_blend},
    {"tile_set_alpha", F_tile_set_alpha},
    {"tile_add", F_tile_add},
    {"tile_delete", F_tile_delete},
    {"tile_exists", F_tile_exists},
    {"tile_find", F_tile_find},
    {"tile_delete_at", F_tile_delete_at},
    {"tile_layer_hide", F_tile_layer_hide},
    {"tile_layer_show", F_tile_layer_show},
    {"tile_layer_delete", F_tile_layer_delete},
    {"tile_layer_shift", F_tile_layer_shift},
    {"tile_layer_find", F_tile_layer_find},
    {"tile_layer_delete_at", F_tile_layer_delete_at},
    {"tile_layer_depth", F_tile_layer_depth},
};

} // namespace

// Returns a span over the static array, so the span stays valid for the whole program.
std::span<const RFunctionImpl> TileFunctions() {
    return kTileFunctions;
}

} // namespace quarrow
