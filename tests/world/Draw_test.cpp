// Room drawing's order: view updates, the depth sort, the depth merge of tiles, instances and
// particle layers, layers and cursor, per-view viewports and projections, the caption.
#include "Run_Fixture.h"

#include "data/Background_Class.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"

#include <algorithm>
#include <cmath>

using namespace quarrow;
using namespace quarrow::test;

namespace {

// Turns the painter's callbacks and the draw events' trace into one ordered log, so tests compare
// drawing order as a list of strings.
class Drawing : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        // Adds a background resource at index 0, which the tiles and layers below refer to.
        auto bg = std::make_unique<CBackground>();
        game.backgrounds.Append(std::move(bg), "bg");
        // Each painter call first moves what the draw events traced so far into the log.
        painter.layer = [this](const CBack& l, const RRoomRect& r, double z) {
            Flush();
            // Logs the layer's x as its tag, the depth it is drawn at, and the rectangle it
            // covers.
            log.push_back("layer" + std::to_string(int(l.x)) + "@" + std::to_string(int(z)) + " " +
                          std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + "," +
                          std::to_string(int(r.right)) + "," + std::to_string(int(r.bottom)));
        };
        painter.tile = [this](const RTile& t, double z) {
            Flush();
            log.push_back("tile" + std::to_string(t.id) + "@" + std::to_string(int(z)));
        };
        // The sprite callback is reached for an instance drawn without a draw event of its own.
        painter.sprite = [this](const CInstance& i, double) {
            Flush();
            log.push_back("sprite" + std::to_string(i.id));
        };
        painter.cursor = [this](int32_t s, double z) {
            Flush();
            log.push_back("cursor" + std::to_string(s) + "@" + std::to_string(int(z)));
        };
        painter.caption = [this](const std::string& c) {
            Flush();
            log.push_back("caption " + c);
        };
    }

    // An object whose draw event logs "draw" + its id and the current view.
    int DrawingObject(const std::string& name, int sprite = -1) {
        const int o = AddObject(name, sprite);
        AddCode(o, kEvDraw, 0,
                "global.trace += \"draw\" + string(id) + \"v\" + string(view_current) + \";\"");
        return o;
    }

    void Draw() {
        // Particle layers log their depth; Room_Draw runs the whole frame, and the last Flush
        // picks up draw events traced after the final painter call.
        painter.particles = [this](double depth, double) {
            Flush();
            log.push_back("particles" + std::to_string(int(depth)));
        };
        Room_Draw(device, painter);
        Flush();
    }
    // Moves what the draw events traced into the log.
    void Flush() {
        // Entries end in ';' as the draw events write them, and each becomes one log line without
        // its ';'.
        const std::string t = Trace();
        for (size_t i = 0; i < t.size();) {
            const size_t end = t.find(';', i);
            log.push_back(t.substr(i, end - i));
            i = end + 1;
        }
        ClearTrace();
    }
    // Keeps the device's log lines that start with prefix; rfind at position 0 can only match
    // there.
    std::vector<std::string> Lines(const char* prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : device.Lines())
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

    std::vector<std::string> log;
};

TEST_F(Drawing, DepthOrderKeepsTheListOrderForEqualDepths) {
    const int o = DrawingObject("o");
    Start();
    // Ids 100501 to 100505 get these depths; deeper instances draw first, and equal depths keep
    // placement order.
    const double depths[] = {0, 10, 0, 5, 0};
    for (double d : depths) Place(o)->depth = d;
    Draw();
    // Depth 10, then 5, then the three at depth 0 in placement order, with the empty room caption
    // last.
    EXPECT_EQ(log, (std::vector<std::string>{"draw100502v0", "draw100504v0", "draw100501v0",
                                             "draw100503v0", "draw100505v0", "caption "}));
    // The sorted order stays from frame to frame.
    log.clear();
    // A second frame repeats the order, so the sort does not shuffle equal depths between frames.
    Draw();
    EXPECT_EQ(log[0], "draw100502v0");
    EXPECT_EQ(log[2], "draw100501v0");
}

TEST_F(Drawing, MergeOfTilesInstancesAndParticles) {
    const int o = DrawingObject("o");
    const int spr = AddSprite(4, 4, 0, 0);
    const int plain = AddObject("plain", spr);
    const int bare = AddObject("bare");
    CRoom& r = RoomResource(0);
    r.tiles.push_back(RTile{0, 0, 0, 0, 0, 16, 16, 0, 1});      // same depth as an instance
    r.tiles.push_back(RTile{0, 0, 0, 0, 0, 16, 16, 20, 2});     // deepest
    r.tiles.push_back(RTile{0, 0, 7, 0, 0, 16, 16, 30, 3});     // missing background
    r.tiles.push_back(RTile{900, 900, 0, 0, 0, 16, 16, -5, 4}); // outside the room
    // The hidden tile at depth 25 is skipped, as are the tile with the missing background and the
    // tile outside the room.
    RTile hidden{0, 0, 0, 0, 0, 16, 16, 25, 5};
    hidden.visible = false;
    r.tiles.push_back(hidden);
    Start();
    Place(o)->depth = 0;
    // plain has a sprite and no draw event, so it appears as a sprite call; bare has neither and
    // draws nothing.
    Place(plain)->depth = -1;
    Place(bare)->depth = -2;
    // Invisible and destroyed instances are left out of the frame.
    CInstance* invisible = Place(o);
    invisible->visible = false;
    CInstance* gone = Place(o);
    gone->destroyed = true;
    // Particle systems at depths 0 and -3.
    painter.particleDepth = [](double below) {
        // Returns the greatest particle depth below the one given: 0 for anything above 0, -3 for
        // anything above -3, and -1e9 once both are passed.
        if (below > 0) return 0.0;
        if (below > -3) return -3.0;
        return -1e9;
    };
    Draw();
    // At equal depth the particle layer first, then the instance, then the tile.
    EXPECT_EQ(log, (std::vector<std::string>{"tile2@20", "particles0", "draw100501v0", "tile1@0",
                                             "sprite100502", "particles-3", "caption "}));
}

TEST_F(Drawing, LayersForegroundsAndCursor) {
    CRoom& r = RoomResource(0);
    r.width = 200;
    r.height = 100;
    // Layer 0 is a visible background at x 1, layer 1 a foreground copy at x 2, layer 2 names a
    // missing background, and layer 3 is invisible.
    r.backgrounds[0] = CBack{};
    r.backgrounds[0].visible = true;
    r.backgrounds[0].background = 0;
    r.backgrounds[0].x = 1;
    r.backgrounds[1] = r.backgrounds[0];
    r.backgrounds[1].foreground = true;
    r.backgrounds[1].x = 2;
    r.backgrounds[2] = r.backgrounds[0];
    r.backgrounds[2].background = 5; // missing
    r.backgrounds[3] = r.backgrounds[0];
    r.backgrounds[3].visible = false;
    const int spr = AddSprite(4, 4, 0, 0);
    const int o = DrawingObject("o");
    Start();
    Place(o);
    // A cursor sprite makes the painter draw it after everything else.
    World().cursorSprite = spr;
    Draw();
    // Only layers 0 and 1 draw, behind and in front of the instance, with the cursor after both.
    EXPECT_EQ(
        log, (std::vector<std::string>{"layer1@12000 0,0,200,100", "draw100501v0",
                                       "layer2@-12000 0,0,200,100", "cursor0@-13000", "caption "}));
    // Without views: the room's viewport and its colour.
    EXPECT_EQ(Lines("Viewport"), (std::vector<std::string>{"Viewport 0 0 200 100 0 1"}));
    EXPECT_EQ(Lines("Clear"), (std::vector<std::string>{"Clear 1 ffc0c0c0 1"}));
    device.ClearLog();
    // With showColour off, the frame clears nothing.
    room->showColour = false;
    Draw();
    EXPECT_TRUE(Lines("Clear").empty());
}

// Where a room point lands in clip space through the view and projection transforms.
std::pair<double, double> Clip(const platform::RecordingDevice& d, double x, double y) {
    // Multiplies the row vector by view then projection; dividing by w gives clip x and y.
    const platform::RMatrix m =
        platform::Multiply(d.State().Transform(platform::ETransform::View),
                           d.State().Transform(platform::ETransform::Projection));
    const double v[4] = {x, y, 0, 1};
    double out[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out[c] += v[r] * m.m[size_t(r)][size_t(c)];
    return {out[0] / out[3], out[1] / out[3]};
}

TEST_F(Drawing, EachVisibleViewGetsItsPortAndProjection) {
    WindowState().colour = 0x0000FF; // red
    CRoom& r = RoomResource(0);
    // Views 0 and 2 are visible, each a 100 x 50 view on a 200 x 100 port, with view 2's port at x
    // 200.
    r.viewsEnabled = true;
    r.views[0].visible = true;
    r.views[0].viewX = 10;
    r.views[0].viewY = 20;
    r.views[0].viewWidth = 100;
    r.views[0].viewHeight = 50;
    r.views[0].portWidth = 200;
    r.views[0].portHeight = 100;
    r.views[2] = r.views[0];
    r.views[2].portX = 200;
    r.views[2].viewX = 300;
    const int o = DrawingObject("o");
    Start();
    Place(o);
    Room_SetRegion();
    // The region spans both ports: 200 + 200 wide and 100 high.
    EXPECT_EQ(WindowState().regionWidth, 400);
    EXPECT_EQ(WindowState().regionHeight, 100);
    std::pair<double, double> corner;
    painter.caption = nullptr;
    Draw();
    // The draw event runs once per visible view, with view_current set to that view; the caption
    // callback was removed.
    EXPECT_EQ(log, (std::vector<std::string>{"draw100501v0", "draw100501v2"}));
    // The whole region first, then each view's port, then the region again.
    EXPECT_EQ(Lines("Viewport"),
              (std::vector<std::string>{"Viewport 0 0 400 100 0 1", "Viewport 0 0 200 100 0 1",
                                        "Viewport 200 0 200 100 0 1", "Viewport 0 0 400 100 0 1"}));
    // The window colour clears the region, then the room colour clears each port.
    EXPECT_EQ(Lines("Clear"), (std::vector<std::string>{"Clear 1 ffff0000 1", "Clear 1 ffc0c0c0 1",
                                                        "Clear 1 ffc0c0c0 1"}));
    // view_current is back to 0 after the frame.
    EXPECT_EQ(World().viewCurrent, 0);
    // After drawing the projection covers the region: its corners are the clip corners.
    corner = Clip(device, 0, 0);
    EXPECT_NEAR(corner.first, -1, 1e-6);
    EXPECT_NEAR(corner.second, 1, 1e-6);
    corner = Clip(device, 400, 100);
    EXPECT_NEAR(corner.first, 1, 1e-6);
    EXPECT_NEAR(corner.second, -1, 1e-6);
}

TEST_F(Drawing, ViewProjectionShowsTheViewRectangle) {
    Display_SetProjection(device, 10, 20, 100, 50, 0);
    // The view's top left maps to (-1, 1) and its bottom right to (1, -1), so y is flipped.
    auto tl = Clip(device, 10, 20), br = Clip(device, 110, 70);
    EXPECT_NEAR(tl.first, -1, 1e-6);
    EXPECT_NEAR(tl.second, 1, 1e-6);
    EXPECT_NEAR(br.first, 1, 1e-6);
    EXPECT_NEAR(br.second, -1, 1e-6);
    // Turned by 90 degrees the centre stays and the rectangle turns about it.
    Display_SetProjection(device, 0, 0, 100, 100, 90);
    // The centre (50, 50) stays at the clip origin under the rotation.
    auto c = Clip(device, 50, 50);
    EXPECT_NEAR(c.first, 0, 1e-6);
    EXPECT_NEAR(c.second, 0, 1e-6);
    // The middle of the top edge moves to a side: x at plus or minus 1 and y at 0.
    auto top = Clip(device, 50, 0);
    EXPECT_NEAR(std::fabs(top.first), 1, 1e-6);
    EXPECT_NEAR(top.second, 0, 1e-6);
}

TEST_F(Drawing, RotatedViewDrawsTilesOfTheEnlargedArea) {
    CRoom& r = RoomResource(0);
    r.viewsEnabled = true;
    r.views[0].visible = true;
    r.views[0].viewX = 100;
    r.views[0].viewY = 100;
    r.views[0].viewWidth = 100;
    r.views[0].viewHeight = 60;
    r.tiles.push_back(RTile{60, 100, 0, 0, 0, 10, 10, 0, 1}); // left of the view, within 30
    Start();
    // Unrotated, the tile spanning 60 to 70 lies left of the view, which starts at 100, and is not
    // drawn.
    Draw();
    EXPECT_EQ(std::count(log.begin(), log.end(), "tile1@0"), 0);
    // Turned by 30 degrees, the drawn area grows enough to take in the tile.
    room->views[0].angle = 30;
    log.clear();
    Draw();
    EXPECT_EQ(std::count(log.begin(), log.end(), "tile1@0"), 1);
}

TEST_F(Drawing, RegionFromViewsIsAtLeastEightAndWithinTheScreen) {
    CRoom& r = RoomResource(0);
    r.viewsEnabled = true;
    // A single view, whose port is 2 wide at x 1 and 3000 high.
    r.views[3].visible = true;
    r.views[3].portX = 1;
    r.views[3].portWidth = 2;
    r.views[3].portHeight = 3000;
    Start();
    Room_SetRegion();
    // The width 1 + 2 = 3 is raised to 8, and the height 3000 is limited to 768.
    EXPECT_EQ(WindowState().regionWidth, 8);
    EXPECT_EQ(WindowState().regionHeight, 768);
}

TEST_F(Drawing, CaptionShowsScoreLivesAndHealth) {
    RoomResource(0).caption = "Cave";
    Start();
    RWorld& w = World();
    EXPECT_EQ(Room_Caption(), "Cave"); // score 0 and show_score not set by the game
    w.score = 3;
    // A nonzero score appears even without show_score set.
    EXPECT_EQ(Room_Caption(), "Cave Score: 3");
    w.score = 0;
    w.showScoreSet = true;
    w.showLives = true;
    w.lives = 2;
    w.showHealth = true;
    w.health = 42.5;
    w.captionHealth = "HP ";
    // With showScoreSet the zero score is shown, the lives follow, then the health caption with
    // 42.5 shown as 42.
    EXPECT_EQ(Room_Caption(), "Cave Score: 0 Lives: 2 HP 42");
}

TEST_F(Drawing, DrawEventThatMakesInstancesWaitsForTheNextFrame) {
    const int o = AddObject("o");
    // Each draw event creates another instance of o and traces "d".
    AddCode(o, kEvDraw, 0,
            "instance_create(0, 0, " + std::to_string(o) + "); global.trace += \"d;\"");
    Start();
    Place(o);
    Draw();
    // Only the placed instance drew; the instance it created is active but waits for the next
    // frame.
    EXPECT_EQ(log, (std::vector<std::string>{"d", "caption "}));
    EXPECT_EQ(room->ActiveCount(), 2);
}

} // namespace
