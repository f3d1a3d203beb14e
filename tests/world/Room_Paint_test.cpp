// Golden images of whole rooms drawn by room drawing with the room painter: layers, tiles
// and instances merged by depth, the plain and extended sprite drawing, views with ports and
// rotation, foregrounds and the cursor. Expected pixels are painted by hand in the order the
// room must be drawn.
#include "Paint_Fixture.h"

#include "data/Game_Data.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Paint.h"

namespace quarrow::test {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kNavy = 0xFF000080u, kGrey = 0xFF404040u;

class RoomPaint : public PaintTest {
  protected:
    void Draw() { Room_Draw(*d, Room_Painter()); }
    // An opaque 2 x 2 numbered sprite: (x, y) has red 100 x + 1 and green 100 y + 1.
    static uint32_t Cell(int x, int y) {
        return 0xFF000000u | uint32_t(100 * x + 1) << 16 | uint32_t(100 * y + 1) << 8;
    }
    int NumberedSprite() {
        return Sprite(2, 2, 0, 0, {{Cell(0, 0), Cell(1, 0), Cell(0, 1), Cell(1, 1)}});
    }
    CInstance* PlaceAt(int object, double x, double y, double depth) {
        CInstance* inst = Place(object, x, y);
        inst->depth = depth;
        return inst;
    }
};

TEST_F(RoomPaint, LayersTilesAndInstancesByDepth) {
    const int red = SolidSprite(4, 4, kRed), yellow = SolidSprite(4, 4, kYellow);
    const int navy = SolidBackground(2, 2, kNavy), green = SolidBackground(4, 4, kGreen);
    const int white = SolidBackground(1, 1, kWhite);
    CRoom& r = *game.rooms.Get(0);
    r.colour = 0x404040;
    // A layer tiled along the bottom two rows only.
    r.backgrounds[0].visible = true;
    r.backgrounds[0].background = navy;
    r.backgrounds[0].y = 10;
    r.backgrounds[0].tileVertical = false;
    // A foreground pixel in the corner, drawn over everything.
    r.backgrounds[1].visible = true;
    r.backgrounds[1].foreground = true;
    r.backgrounds[1].background = white;
    r.backgrounds[1].x = 15;
    r.backgrounds[1].y = 11;
    r.backgrounds[1].tileHorizontal = r.backgrounds[1].tileVertical = false;
    r.tiles.push_back(RTile{0, 0, green, 0, 0, 4, 4, 5, 1});  // between the depths 10 and 0
    r.tiles.push_back(RTile{2, 6, green, 0, 0, 4, 4, 3, 2});  // at an instance's depth
    r.tiles.push_back(RTile{12, 6, green, 0, 0, 4, 4, 9, 3}); // under an instance
    const int oRed = AddObject("red", red), oYellow = AddObject("yellow", yellow);
    Start();
    PlaceAt(oYellow, 4, 0, 0);
    PlaceAt(oRed, 2, 0, 10);
    PlaceAt(oRed, 8, 0, 0);
    PlaceAt(oYellow, 9, 0, 0); // same depth, later in the list: on top
    PlaceAt(oRed, 0, 6, 3);    // same depth as the tile at (2, 6): drawn before it
    PlaceAt(oYellow, 10, 6, 9);
    Draw();
    RImage want = Filled(16, 12, kGrey);
    FillRect(want, 0, 10, 16, 2, kNavy);
    FillRect(want, 2, 0, 4, 4, kRed);     // depth 10
    FillRect(want, 10, 6, 4, 4, kYellow); // depth 9, drawn before the tile at 9
    FillRect(want, 12, 6, 4, 4, kGreen);
    FillRect(want, 0, 0, 4, 4, kGreen); // depth 5
    FillRect(want, 0, 6, 4, 4, kRed);   // depth 3, then its tile
    FillRect(want, 2, 6, 4, 4, kGreen);
    FillRect(want, 4, 0, 4, 4, kYellow); // depth 0 in list order
    FillRect(want, 8, 0, 4, 4, kRed);
    FillRect(want, 9, 0, 4, 4, kYellow);
    want.At(15, 11) = kWhite;
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(RoomPaint, ExtendedSpriteDrawingAndColouredTiles) {
    const int spr = NumberedSprite();
    const int white = SolidBackground(4, 4, kWhite);
    CRoom& r = *game.rooms.Get(0);
    r.colour = 0;
    RTile tile{10, 1, white, 1, 1, 2, 2, 0, 1};
    tile.xscale = 2;
    tile.blend = 0x0000FF;
    r.tiles.push_back(tile);
    const int o = AddObject("o", spr);
    Start();
    CInstance* wide = PlaceAt(o, 1, 1, 0);
    wide->image_xscale = 2;
    CInstance* faint = PlaceAt(o, 6, 1, 0);
    faint->image_alpha = 0.5;
    faint->image_blend = 0xFF00FF; // magenta: green dropped
    Draw();
    RImage want = Filled(16, 12, kBlack);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) want.At(1 + x, 1 + y) = Cell(x / 2, y);
    FillRect(want, 10, 1, 4, 2, kRed);
    const RImage got = Screen();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            if (x >= 6 && x < 8 && y >= 1 && y < 3) continue;
            EXPECT_EQ(got.At(x, y), want.At(x, y)) << x << "," << y;
        }
    // Half of each cell's red over black, no green.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const uint32_t half = 0xFF000000u | uint32_t((100 * x + 1) / 2) << 16;
            EXPECT_TRUE(Near(got.At(6 + x, 1 + y), half, 1)) << Hex(got.At(6 + x, 1 + y));
        }
}

TEST_F(RoomPaint, ViewsDrawThroughTheirPorts) {
    Use(32, 24);
    WindowState().colour = 0x404040;
    const int spr = NumberedSprite();
    const int o = AddObject("o", spr);
    CRoom& r = *game.rooms.Get(0);
    r.width = r.height = 100;
    r.colour = 0;
    r.viewsEnabled = true;
    // View 0: moved by (-8, -8) + (4, 4). View 1: twice the size.
    CView& v0 = r.views[0];
    v0 = CView{};
    v0.visible = true;
    v0.viewX = 8, v0.viewY = 8, v0.viewWidth = 8, v0.viewHeight = 6;
    v0.portX = 4, v0.portY = 4, v0.portWidth = 8, v0.portHeight = 6;
    CView& v1 = r.views[1];
    v1 = CView{};
    v1.visible = true;
    v1.viewX = 0, v1.viewY = 0, v1.viewWidth = 8, v1.viewHeight = 6;
    v1.portX = 16, v1.portY = 0, v1.portWidth = 16, v1.portHeight = 12;
    Start();
    PlaceAt(o, 10, 9, 0);
    CInstance* small = PlaceAt(o, 3, 2, 0);
    small->image_xscale = small->image_yscale = 0.5; // one room pixel
    Draw();
    RImage want = Filled(32, 24, kGrey);
    FillRect(want, 4, 4, 8, 6, kBlack);
    FillRect(want, 16, 0, 16, 12, kBlack);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) want.At(6 + x, 5 + y) = Cell(x, y);
    // Room (2.5 ... 3.5, 1.5 ... 2.5) at scale 2 from x 16: pixels whose centres lie inside
    // (21 ... 23, 3 ... 5), the right and bottom edges excluded, one texel each.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) want.At(21 + x, 3 + y) = Cell(x, y);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(RoomPaint, RotatedViewTurnsTheRoomAboutItsCentre) {
    const int spr = NumberedSprite();
    const int o = AddObject("o", spr);
    CRoom& r = *game.rooms.Get(0);
    r.colour = 0;
    r.viewsEnabled = true;
    r.views[0] = CView{};
    r.views[0].visible = true;
    r.views[0].viewWidth = r.views[0].portWidth = 16;
    r.views[0].viewHeight = r.views[0].portHeight = 12;
    r.views[0].angle = 180;
    Start();
    PlaceAt(o, 3, 5, 0);
    Draw();
    // A half turn about (8, 6): room pixel (x, y) shows at (16 - x, 12 - y).
    RImage want = Filled(16, 12, kBlack);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) want.At(13 - x, 7 - y) = Cell(x, y);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(RoomPaint, CursorAtTheMouse) {
    const int spr = Sprite(2, 2, 1, 1, {{kRed, kRed, kRed, kRed}});
    game.rooms.Get(0)->colour = 0;
    Start();
    World().cursorSprite = spr;
    World().input.mouseX = 5;
    World().input.mouseY = 4;
    Draw();
    RImage want = Filled(16, 12, kBlack);
    FillRect(want, 4, 3, 2, 2, kRed);
    const RImage got = Screen();
    EXPECT_EQ(got, want) << Diff(got, want);
}

TEST_F(RoomPaint, DepthsReachTheDeviceOnlyIn3DMode) {
    platform::RecordingDevice& rec = recorder;
    Display_CreateDevice(&rec, 16, 12, false);
    const int spr = SolidSprite(2, 2, kRed);
    const int back = SolidBackground(2, 2, kRed);
    CRoom& r = *game.rooms.Get(0);
    r.backgrounds[0].visible = true;
    r.backgrounds[0].background = back;
    r.backgrounds[0].tileHorizontal = r.backgrounds[0].tileVertical = false;
    const int o = AddObject("o", spr);
    // A draw event's own drawing lies at its instance's depth too.
    const int drawing = AddObject("drawing");
    AddCode(drawing, kEvDraw, 0, "draw_sprite(" + std::to_string(spr) + ", 0, x, y)");
    Start();
    PlaceAt(o, 0, 0, 20000);
    PlaceAt(drawing, 0, 0, -300);
    for (bool mode3d : {false, true}) {
        Display().mode3d = mode3d;
        rec.ClearLog();
        Room_Draw(rec, Room_Painter());
        const auto draws = rec.Draws();
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0]->vertices[0].z, mode3d ? 12000 : 0);
        EXPECT_EQ(draws[1]->vertices[0].z, mode3d ? 11000 : 0);
        EXPECT_EQ(draws[2]->vertices[0].z, mode3d ? -300 : 0);
        // In 3D the region's depth is cleared before anything is drawn in it.
        int depthClears = 0;
        for (const platform::RRecordedCall& c : rec.Calls()) {
            if (c.call == platform::EDeviceCall::Draw) break;
            if (c.call == platform::EDeviceCall::Clear && c.text.starts_with("Clear 2 "))
                ++depthClears;
        }
        EXPECT_EQ(depthClears, mode3d ? 1 : 0);
    }
    Display().mode3d = false;
}

} // namespace
} // namespace quarrow::test
