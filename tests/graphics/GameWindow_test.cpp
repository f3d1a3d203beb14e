// The game window on the headless display: the region rectangle, mouse mapping through the
// region and the views both ways, the stored client rectangle across fullscreen and restyling,
// the positive-scale minimum, region changes, placement, the caption's encoding, the display
// functions with their device resets, and draw_getpixel through the view being drawn.
#include "Run_Fixture.h"

#include "graphics/Function_Graphics.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"

#include <algorithm>

using namespace quarrow;
using namespace quarrow::test;

namespace {

class GameWindow : public RunTest {
  protected:
    void SetUp() override {
        RunTest::SetUp();
        object = AddObject("o");
    }
    // Starts the world with one instance to run code for.
    void Begin() {
        Start();
        self = Place(object);
    }
    double Real(const std::string& code) { return Run(self, code).Real(); }
    // Client area and region as given, without the window module's rules.
    static void Layout(int32_t cw, int32_t ch, int32_t rw, int32_t rh, double scale) {
        Window_Platform().SetClient(platform::RClientRect{0, 0, cw, ch});
        WindowState().regionWidth = rw;
        WindowState().regionHeight = rh;
        WindowState().regionScale = scale;
    }
    static platform::RClientRect Client() { return Window_Client(); }
    int Resets() const {
        return int(std::count_if(device.Calls().begin(), device.Calls().end(),
                                 [](const platform::RRecordedCall& c) {
                                     return c.call == platform::EDeviceCall::Reset;
                                 }));
    }

    int object = -1;
    CInstance* self = nullptr;
};

struct RRegionCase {
    int32_t cw, ch, rw, rh;
    double scale;
    platform::RRect want; // left, top, right, bottom
};

TEST_F(GameWindow, RegionRectangle) {
    const RRegionCase cases[] = {
        {1000, 600, 640, 480, -1, {100, 0, 900, 600}},    // as large as fits, centred
        {1000, 600, 640, 480, 0, {0, 0, 1000, 600}},      // stretched
        {1000, 600, 640, 480, 1, {180, 60, 820, 540}},    // fixed factor
        {1000, 600, 640, 480, 0.5, {340, 180, 660, 420}}, // smaller than the client
        {100, 100, 101, 51, 1, {0, 24, 101, 75}},         // -1 div 2 is 0, towards zero
        {101, 50, 100, 100, -1, {25, 0, 75, 50}},         // limited by the height
        {640, 480, 640, 480, 1.5, {-160, -120, 800, 600}},
    };
    for (const RRegionCase& c : cases) {
        Layout(c.cw, c.ch, c.rw, c.rh, c.scale);
        EXPECT_EQ(Window_RegionRect(), c.want)
            << c.cw << "x" << c.ch << " region " << c.rw << "x" << c.rh << " scale " << c.scale;
    }
}

TEST_F(GameWindow, ScreenPointsMapIntoTheRegion) {
    Window_Platform().SetClient(platform::RClientRect{50, 40, 1000, 600});
    WindowState().regionWidth = 640;
    WindowState().regionHeight = 480;
    int32_t x = 0, y = 0;
    WindowState().regionScale = 0;
    Window_ToRegion(50 + 500, 40 + 300, x, y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    // Rounded to the nearest, halves to even: 1·640/1000 = 0.64, 3·480/600 = 2.4.
    Window_ToRegion(51, 43, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 2);
    // Kept aspect: 800x600 from client x = 100.
    WindowState().regionScale = -1;
    Window_ToRegion(50 + 100, 40, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    Window_ToRegion(50 + 900, 40 + 600, x, y);
    EXPECT_EQ(x, 640);
    EXPECT_EQ(y, 480);
    // Factor 2 in a client smaller than 1280x960: the region starts left of the client.
    WindowState().regionScale = 2;
    Window_ToRegion(50, 40, x, y);
    EXPECT_EQ(x, 70); // (0 - (1000 - 1280) div 2) / 2
    EXPECT_EQ(y, 90); // (0 - (600 - 960) div 2) / 2
}

TEST_F(GameWindow, OverlappingViewsAnswerFromTheHigherOne) {
    Begin();
    Window_Platform().SetClient(platform::RClientRect{0, 0, 640, 480});
    WindowState().regionScale = 1;
    // Entry 1: room (0,0)-(320,240) at region (0,0) scaled 2; entry 3: room (100,100)-(200,200)
    // at region (0,0)-(200,200).
    Window_SetPort(1, RViewPort{true, 0, 0, 320, 240, 0, 0, 640, 480, 0});
    Window_SetPort(3, RViewPort{true, 100, 100, 100, 100, 0, 0, 200, 200, 0});
    Window_Platform().SetMousePosition(100, 100);
    // Entry 3 maps to (150, 150) and contains it; entry 1 would give (50, 50).
    EXPECT_EQ(Real("return window_views_mouse_get_x()"), 150);
    EXPECT_EQ(Real("return window_views_mouse_get_y()"), 150);
    EXPECT_EQ(Real("return window_view_mouse_get_x(1)"), 50);
    // Entry 3 maps this one to (250, 225), outside its view; entry 1 answers.
    Window_Platform().SetMousePosition(300, 500 / 2);
    EXPECT_EQ(Real("return window_views_mouse_get_x()"), 150);
    EXPECT_EQ(Real("return window_views_mouse_get_y()"), 125);
    // Contained by none: the lowest active entry answers.
    Window_SetPort(1, RViewPort{true, 0, 0, 10, 10, 0, 0, 320, 240, 0});
    Window_Platform().SetMousePosition(600, 400);
    EXPECT_EQ(Real("return window_views_mouse_get_x()"), 19); // 600 * 10 / 320 = 18.75
    EXPECT_EQ(Real("return window_views_mouse_get_y()"), 17); // 400 * 10 / 240 = 16.67
    // No active entry: the region point.
    Window_ClearPort(1);
    Window_ClearPort(3);
    EXPECT_EQ(WindowState().activePorts, 0);
    EXPECT_EQ(Real("return window_views_mouse_get_x()"), 600);
}

TEST_F(GameWindow, RotatedViewsMapAboutTheirCentreAndBack) {
    Window_Platform().SetClient(platform::RClientRect{0, 0, 100, 100});
    WindowState().regionWidth = WindowState().regionHeight = 100;
    WindowState().regionScale = 1;
    Window_SetPort(0, RViewPort{true, 0, 0, 100, 100, 0, 0, 100, 100, 90});
    int32_t x = 0, y = 0;
    // Region (100, 50) is 50 right of the centre; turned by 90 degrees it lies 50 below.
    ASSERT_TRUE(Window_RegionToView(0, 100, 50, x, y));
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 100);
    double rx = 0, ry = 0;
    Window_ViewToRegion(0, 50, 100, rx, ry);
    EXPECT_NEAR(rx, 100, 1e-9);
    EXPECT_NEAR(ry, 50, 1e-9);
}

TEST_F(GameWindow, MouseSettersApplyTheInverseMapping) {
    Begin();
    Window_Platform().SetClient(platform::RClientRect{200, 100, 400, 300});
    WindowState().regionWidth = 200;
    WindowState().regionHeight = 150;
    WindowState().regionScale = 0; // region scaled 2 into the client
    Window_SetPort(2, RViewPort{true, 1000, 500, 50, 50, 100, 50, 100, 100, 0});
    Run(self, "window_view_mouse_set(2, 1010, 520)");
    int32_t sx = 0, sy = 0;
    Window_Platform().MousePosition(sx, sy);
    // Room (1010, 520) -> port (20, 40) -> region (120, 90) -> client (240, 180).
    EXPECT_EQ(sx, 440);
    EXPECT_EQ(sy, 280);
    EXPECT_EQ(Real("return window_view_mouse_get_x(2)"), 1010);
    EXPECT_EQ(Real("return window_view_mouse_get_y(2)"), 520);
    Run(self, "window_views_mouse_set(1025, 540)");
    EXPECT_EQ(Real("return window_views_mouse_get_x()"), 1025);
    EXPECT_EQ(Real("return window_views_mouse_get_y()"), 540);
    Run(self, "window_mouse_set(7, 9)");
    Window_Platform().MousePosition(sx, sy);
    EXPECT_EQ(sx, 207);
    EXPECT_EQ(sy, 109);
    EXPECT_EQ(Real("return window_mouse_get_x() + 1000 * window_mouse_get_y()"), 9007);
    Run(self, "display_mouse_set(3, 4)");
    EXPECT_EQ(Real("return display_mouse_get_x() + 1000 * display_mouse_get_y()"), 4003);
}

TEST_F(GameWindow, LeavingFullscreenRestoresTheClientRectangle) {
    Begin();
    Run(self, "window_set_rectangle(100, 80, 700, 500)");
    Run(self, "window_set_fullscreen(true)");
    EXPECT_EQ(Real("return window_get_fullscreen()"), 1);
    EXPECT_EQ(Client(), (platform::RClientRect{0, 0, 1024, 768}));
    // Restyling and resizes while fullscreen do not overwrite the stored rectangle.
    Run(self, "window_set_showborder(false)");
    Window_Resized();
    EXPECT_EQ(Client(), (platform::RClientRect{0, 0, 1024, 768}));
    Run(self, "window_set_fullscreen(false)");
    EXPECT_EQ(Client(), (platform::RClientRect{100, 80, 700, 500}));
    EXPECT_EQ(Real("return window_get_x() + 1000 * window_get_y()"), 80100);
    EXPECT_EQ(Real("return window_get_width() + 1000 * window_get_height()"), 500700);
    EXPECT_EQ(Real("return window_get_showborder()"), 0);
    EXPECT_FALSE(Window_Platform().Style().border);
    // Setting the same value again changes nothing.
    Run(self, "window_set_fullscreen(false)");
    EXPECT_EQ(Client(), (platform::RClientRect{100, 80, 700, 500}));
}

TEST_F(GameWindow, RestylingKeepsTheClientRectangle) {
    Begin();
    Run(self, "window_set_rectangle(10, 20, 700, 500)");
    Run(self, "window_set_sizeable(true); window_set_showicons(false); window_set_stayontop(true)");
    EXPECT_EQ(Client(), (platform::RClientRect{10, 20, 700, 500}));
    EXPECT_TRUE(Window_Platform().Style().sizeable);
    EXPECT_TRUE(Window_Platform().Style().stayOnTop);
    EXPECT_EQ(Real("return window_get_sizeable() + 2 * window_get_showicons() + "
                   "4 * window_get_stayontop()"),
              5);
}

TEST_F(GameWindow, PositiveScaleSetsAMinimumClientSize) {
    Begin();
    Run(self, "window_set_region_size(320, 240, false); window_set_region_scale(2, false)");
    Run(self, "window_set_size(100, 100)");
    EXPECT_EQ(Client().width, 640);
    EXPECT_EQ(Client().height, 480);
    Run(self, "window_set_rectangle(5, 6, 700, 100)");
    EXPECT_EQ(Client(), (platform::RClientRect{5, 6, 700, 480}));
    // 1.25 * 321 = 401.25 rounds to 401.
    Run(self, "window_set_region_size(321, 240, false); window_set_region_scale(1.25, true)");
    EXPECT_EQ(Client().width, 401);
    EXPECT_EQ(Client().height, 300);
    Run(self, "window_set_size(10, 10)");
    EXPECT_EQ(Client().width, 401);
    // Stretching and keeping the aspect have no minimum.
    Run(self, "window_set_region_scale(-1, true); window_set_size(100, 90)");
    EXPECT_EQ(Client().width, 100);
    EXPECT_EQ(Client().height, 90);
}

TEST_F(GameWindow, RegionChangesFitTheClientArea) {
    Begin();
    // Doubling the 640x480 region grows the 640x480 client.
    Run(self, "window_set_region_scale(2, false)");
    EXPECT_EQ(Client().width, 1280);
    EXPECT_EQ(Client().height, 960);
    Run(self, "window_set_region_scale(-1, false); window_set_size(1000, 150)");
    Run(self, "window_set_region_size(200, 100, false); window_set_region_scale(2, false)");
    EXPECT_EQ(Client().width, 1000); // wide enough: kept
    EXPECT_EQ(Client().height, 200); // grown only as far as needed
    Run(self, "window_set_region_size(200, 100, true)");
    EXPECT_EQ(Client().width, 400); // adapted exactly
    EXPECT_EQ(Client().height, 200);
    // Sides below 1 are ignored.
    Run(self, "window_set_region_size(0, 50, true)");
    EXPECT_EQ(Real("return window_get_region_width()"), 200);
    EXPECT_EQ(Real("return window_get_region_height()"), 50);
    EXPECT_EQ(Client().height, 100);
    // With scale 0 nothing is resized.
    Run(self, "window_set_region_scale(0, true); window_set_region_size(300, 300, true)");
    EXPECT_EQ(Client().width, 400);
    EXPECT_EQ(Client().height, 100);
    EXPECT_EQ(Real("return window_get_region_scale()"), 0);
}

TEST_F(GameWindow, DefaultAndCentredPlacement) {
    Begin();
    Run(self, "window_set_region_size(300, 200, false); window_set_region_scale(1.5, false)");
    Run(self, "window_default()");
    EXPECT_EQ(Client(), (platform::RClientRect{287, 234, 450, 300}));
    Run(self, "window_set_region_scale(-1, false); window_default()");
    EXPECT_EQ(Client(), (platform::RClientRect{362, 284, 300, 200}));
    Run(self, "window_set_rectangle(0, 0, 501, 101); window_center()");
    EXPECT_EQ(Client(), (platform::RClientRect{261, 333, 501, 101}));
}

TEST_F(GameWindow, CaptionReachesTheDesktopAsUtf8) {
    Begin();
    Run(self, "window_set_caption(\"caf\" + chr(233))");
    EXPECT_EQ(Window_Platform().Caption(), "caf\xc3\xa9");
    EXPECT_EQ(Run(self, "return window_get_caption()").Str(), "caf\xe9");
}

// The desktop's one title per window shows the application title while the game's caption
// is empty; the caption itself stays the game's.
TEST_F(GameWindow, ApplicationTitleShowsWhileTheCaptionIsEmpty) {
    Begin();
    Run(self, "window_set_caption(\"\"); set_application_title(\"My game\")");
    EXPECT_EQ(Window_Platform().Caption(), "My game");
    EXPECT_EQ(Run(self, "return window_get_caption()").Str(), "");
    Run(self, "window_set_caption(\"Level 1\")");
    EXPECT_EQ(Window_Platform().Caption(), "Level 1");
    // A real is ignored.
    Run(self, "set_application_title(3); window_set_caption(\"\")");
    EXPECT_EQ(Window_Platform().Caption(), "My game");
}

TEST_F(GameWindow, CursorColourAndVisibility) {
    Begin();
    Run(self, "window_set_cursor(cr_none); window_set_color(c_red); window_set_visible(true)");
    EXPECT_EQ(Window_Platform().Cursor(), -1);
    EXPECT_EQ(Real("return window_get_cursor()"), -1);
    EXPECT_EQ(Real("return window_get_color()"), 255);
    EXPECT_EQ(Real("return window_get_visible()"), 1);
}

TEST_F(GameWindow, DisplayModesAndDeviceResets) {
    Display_CreateDevice(&device, 640, 480, false);
    Begin();
    EXPECT_EQ(Real("return display_get_width()"), 1024);
    EXPECT_EQ(Real("return display_get_height()"), 768);
    EXPECT_EQ(Real("return display_get_colordepth()"), 32);
    EXPECT_EQ(Real("return display_get_frequency()"), 60);
    device.ClearLog();
    // A mode the display does not have: refused, and the device is reset anyway.
    EXPECT_EQ(Real("return display_set_size(2000, 1500)"), 0);
    EXPECT_EQ(Resets(), 1);
    EXPECT_EQ(Real("return display_get_width()"), 1024);
    EXPECT_EQ(Real("return display_set_frequency(85)"), 0);
    EXPECT_EQ(Resets(), 2);
    // Testing changes nothing and resets nothing.
    EXPECT_EQ(Real("return display_test_all(800, 600, 60, 16)"), 1);
    EXPECT_EQ(Real("return display_test_all(800, 600, 75, 16)"), 0);
    EXPECT_EQ(Real("return display_test_all(-1, 0, 0, 24)"), 0);
    EXPECT_EQ(Real("return display_get_colordepth()"), 32);
    EXPECT_EQ(Resets(), 2);
    // The size alone leaves depth and frequency as they are.
    EXPECT_EQ(Real("return display_set_size(800, 600)"), 1);
    EXPECT_EQ(Resets(), 3);
    EXPECT_EQ(Real("return display_get_width() + 10000 * display_get_height()"), 6000800);
    EXPECT_EQ(Real("return display_get_colordepth()"), 32);
    EXPECT_EQ(Real("return display_set_colordepth(16)"), 1);
    EXPECT_EQ(Real("return display_get_colordepth() + 1000 * display_get_width()"), 800016);
    EXPECT_EQ(Real("return display_set_all(640, 480, 60, 32)"), 1);
    EXPECT_EQ(Real("return display_get_width()"), 640);
    // The window centres on the screen of the current mode.
    Run(self, "window_set_region_scale(-1, false); window_set_size(200, 100); window_center()");
    EXPECT_EQ(Client().x, 220);
    Run(self, "display_reset()");
    EXPECT_EQ(Resets(), 6);
    EXPECT_EQ(Real("return display_get_width() + 10000 * display_get_height()"), 7681024);
}

TEST_F(GameWindow, SynchronisationAndAutomaticDrawing) {
    Display_CreateDevice(&device, 640, 480, false);
    Begin();
    device.ClearLog();
    Run(self, "set_synchronization(true); set_automatic_draw(false)");
    EXPECT_TRUE(Display().vsync);
    // The device's presents wait for the vertical blank from now on.
    ASSERT_FALSE(device.Calls().empty());
    EXPECT_EQ(device.Calls().back().text, "VerticalSync 1");
    EXPECT_FALSE(World().automaticDraw);
    int waits = 0;
    Display().waitVerticalBlank = [&waits] { ++waits; };
    Run(self, "screen_wait_vsync(); screen_wait_vsync()");
    EXPECT_EQ(waits, 2);
    Display().waitVerticalBlank = nullptr;
    Run(self, "set_synchronization(0.4); set_automatic_draw(0.5)");
    EXPECT_FALSE(Display().vsync);
    EXPECT_EQ(device.Calls().back().text, "VerticalSync 0");
    EXPECT_TRUE(World().automaticDraw);
}

TEST_F(GameWindow, GetPixelReadsThroughTheViewBeingDrawn) {
    Display_CreateDevice(&device, 640, 480, false);
    Begin();
    // A square at region (100, 50)-(110, 60) on black.
    device.SetViewport(platform::RViewport{0, 0, 640, 480, 0, 1});
    device.Clear(platform::kClearTarget, 0xFF000000u, 1);
    device.SetViewport(platform::RViewport{100, 50, 10, 10, 0, 1});
    device.Clear(platform::kClearTarget, 0xFF102030u, 1);
    // Without views a room point is a region point.
    EXPECT_EQ(Real("return draw_getpixel(105, 55)"), 0x302010);
    EXPECT_EQ(Real("return draw_getpixel(95, 55)"), 0);
    // View 1 shows room (1000, 1000)-(1100, 1050) at port (50, 25) scaled 2: room (1030, 1015)
    // lands at region (110, 55), outside the square; room (1027, 1013) at (104, 51).
    Window_SetPort(1, RViewPort{true, 1000, 1000, 100, 50, 50, 25, 200, 100, 0});
    World().viewCurrent = 1;
    EXPECT_EQ(Real("return draw_getpixel(1027, 1013)"), 0x302010);
    EXPECT_EQ(Real("return draw_getpixel(1030, 1015)"), 0);
    World().viewCurrent = 0;
    // No device: nothing to read.
    Display_ReleaseDevice();
    EXPECT_EQ(Real("return draw_getpixel(105, 55)"), 0);
}

TEST_F(GameWindow, RoomDrawingFillsTheViewPortTable) {
    CRoom& r = *game.rooms.Get(0);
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
    Begin();
    room->views[2].angle = 30;
    // Stale entries: one of an invisible view, and one beyond the room's eight views.
    Window_SetPort(5, RViewPort{true, 1, 1, 1, 1, 1, 1, 1, 1, 0});
    Window_SetPort(9, RViewPort{true, 1, 1, 1, 1, 1, 1, 1, 1, 0});
    Room_Draw(device, painter);
    const auto& ports = WindowState().ports;
    EXPECT_TRUE(ports[0].active);
    EXPECT_EQ(ports[0].viewX, 10);
    EXPECT_EQ(ports[0].viewY, 20);
    EXPECT_EQ(ports[0].viewWidth, 100);
    EXPECT_EQ(ports[0].viewHeight, 50);
    EXPECT_EQ(ports[0].portWidth, 200);
    EXPECT_EQ(ports[0].portHeight, 100);
    EXPECT_FALSE(ports[1].active);
    EXPECT_TRUE(ports[2].active);
    EXPECT_EQ(ports[2].portX, 200);
    EXPECT_EQ(ports[2].angle, 30);
    EXPECT_FALSE(ports[5].active);
    EXPECT_TRUE(ports[9].active);
    EXPECT_EQ(WindowState().activePorts, 3);
    // Hiding a view clears its entry in the next frame; without views all eight go.
    room->views[0].visible = false;
    Room_Draw(device, painter);
    EXPECT_FALSE(ports[0].active);
    EXPECT_TRUE(ports[2].active);
    room->viewsEnabled = false;
    Room_Draw(device, painter);
    EXPECT_FALSE(ports[2].active);
    EXPECT_EQ(WindowState().activePorts, 1);
}

TEST_F(GameWindow, RegionAtRoomStart) {
    Display_CreateDevice(&device, 640, 480, false);
    CRoom& r = *game.rooms.Get(0);
    r.width = 300;
    r.height = 200;
    Begin();
    Room_SetRegion();
    EXPECT_EQ(WindowState().regionWidth, 300);
    EXPECT_EQ(WindowState().regionHeight, 200);
    EXPECT_EQ(Client(), (platform::RClientRect{362, 284, 300, 200}));
    EXPECT_EQ(Display().renderWidth, 300);
    EXPECT_EQ(Display().renderHeight, 200);
    // The same region again leaves the window where it is.
    Run(self, "window_set_position(5, 6)");
    Room_SetRegion();
    EXPECT_EQ(Client().x, 5);
    // Views: the furthest port edges, clamped to the screen; the window adapts to the scale.
    Run(self, "window_set_region_scale(0.5, false)");
    room->viewsEnabled = true;
    room->views[1].visible = true;
    room->views[1].portX = 100;
    room->views[1].portWidth = 2000;
    room->views[1].portHeight = 100;
    Room_SetRegion();
    EXPECT_EQ(WindowState().regionWidth, 1024);
    EXPECT_EQ(WindowState().regionHeight, 100);
    EXPECT_EQ(Client(), (platform::RClientRect{256, 359, 512, 50}));
    EXPECT_EQ(Display().renderWidth, 1024);
    EXPECT_EQ(Display().renderHeight, 100);
}

TEST_F(GameWindow, DesktopKeysBecomeVirtualKeyCodes) {
    // Keycodes of the printable keys are their characters; the punctuation keys go by their
    // scancodes (51 semicolon, 45 minus); a key without a code gives 0.
    struct RKey {
        int32_t keycode, scancode, vk;
    };
    const RKey keys[] = {{'a', 4, 65},   {'z', 29, 90},  {'7', 36, 55}, {27, 41, 27},
                         {'\r', 40, 13}, {'\b', 42, 8},  {'\t', 43, 9}, {' ', 44, 32},
                         {';', 51, 186}, {'-', 45, 189}, {0, 0, 0}};
    for (const RKey& k : keys)
        EXPECT_EQ(platform::VirtualKeyOfSdlKey(k.keycode, k.scancode), k.vk) << k.keycode;
}

TEST_F(GameWindow, KeypadKeysFollowNumLock) {
    // Keypad keycodes are their scancodes with bit 30 set: 8 is 96, 5 is 93, 0 is 98, the
    // decimal point 99, the plus 87 (the same with and without Num Lock).
    struct RKey {
        int32_t scancode, withNumLock, without;
    };
    const RKey keys[] = {{96, 104, 38}, {93, 101, 12}, {98, 96, 45},  {99, 110, 46},
                         {89, 97, 35},  {97, 105, 33}, {87, 107, 107}};
    for (const RKey& k : keys) {
        const int32_t keycode = (1 << 30) | k.scancode;
        EXPECT_EQ(platform::VirtualKeyOfSdlKey(keycode, k.scancode, true), k.withNumLock)
            << k.scancode;
        EXPECT_EQ(platform::VirtualKeyOfSdlKey(keycode, k.scancode, false), k.without)
            << k.scancode;
    }
}

} // namespace
