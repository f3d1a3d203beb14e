// The game window as an SDL window on a desktop (a virtual X server under CTest): the window
// colour around the region as the device shows it, the caption's encoding, the client
// rectangle across fullscreen, and the mouse in screen coordinates.
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Window.h"
#include "platform/Device_GL.h"
#include "platform/Platform_Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

using namespace quarrow;
using namespace quarrow::platform;

namespace {

bool RequireDesktop() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// Pumps the window's events until `done` holds, for at most a second.
bool Await(Window& w, const std::function<bool()>& done) {
    RWindowEvents events;
    for (auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < std::chrono::seconds(1);) {
        w.PumpEvents(events);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

TEST(SdlGameWindow, RegionBandsCaptionFullscreenAndMouse) {
    std::string error;
    std::unique_ptr<Window> win;
    if (std::getenv("DISPLAY"))
        win = CreateSdlWindow("quarrow window test", 64, 48, error);
    else
        error = "no X display (DISPLAY is not set)";
    if (!win) {
        if (RequireDesktop()) FAIL() << "no window: " << error;
        GTEST_SKIP() << "no window: " << error;
    }
    const RDisplayMode screen = win->DisplayMode();
    std::unique_ptr<Device> device =
        CreateWindowDevice(win->Handle(), screen.width, screen.height, error);
    ASSERT_TRUE(device) << error;
    std::string headlessError;
    // Mesa keeps allocations in the globals of its driver, which closing the window's GL
    // library would unload before the leak check; a headless device keeps the driver loaded
    // for the process.
    static Device* const keepDriverLoaded = CreateHeadlessDevice(16, 16, headlessError).release();
    (void)keepDriverLoaded;
    CGraphics graphics;
    Window_Init(win.get());
    Display_CreateDevice(device.get(), 32, 24, false);

    Window_SetVisible(true);
    bool exposed = false;
    RWindowEvents events;
    events.exposed = [&exposed] { exposed = true; };
    for (int i = 0; i < 200 && !exposed; ++i) {
        win->PumpEvents(events);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(Window_Visible());

    // A 32x24 region at scale 1 in a 64x48 client: (16, 12)-(48, 36), green, in red.
    Window_SetRegionSize(32, 24, false);
    Window_SetRectangle(20, 30, 64, 48);
    ASSERT_TRUE(Await(*win, [] { return Window_Client().width == 64; }));
    device->SetViewport(RViewport{0, 0, 32, 24, 0, 1});
    device->Clear(kClearTarget, 0xFF00FF00u, 1);
    Window_SetColour(0x0000FF);
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    ASSERT_TRUE(ReadWindow(*device, w, h, px));
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
    EXPECT_EQ(at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(at(15, 20), 0xFFFF0000u);
    EXPECT_EQ(at(16, 12), 0xFF00FF00u);
    EXPECT_EQ(at(47, 35), 0xFF00FF00u);
    EXPECT_EQ(at(48, 20), 0xFFFF0000u);
    EXPECT_EQ(at(30, 36), 0xFFFF0000u);
    EXPECT_EQ(at(63, 47), 0xFFFF0000u);

    // A scale change with adapting resizes the window both ways: the desktop's minimum size
    // follows the scale before the window shrinks.
    Window_SetRegionScale(3, true);
    EXPECT_TRUE(Await(*win, [] { return Window_Client().width == 96; })) << Window_Client().width;
    Window_SetRegionScale(0.5, true);
    EXPECT_TRUE(Await(*win, [] { return Window_Client().width == 16; })) << Window_Client().width;
    Window_SetRegionScale(1, false);
    Window_SetRectangle(20, 30, 64, 48);
    ASSERT_TRUE(Await(*win, [] { return Window_Client().width == 64; }));

    // Game text is Windows-1252; the desktop's title is UTF-8.
    Window_SetCaption("caf\xe9");
    EXPECT_EQ(win->Caption(), "caf\xc3\xa9");

    // Fullscreen covers the screen; leaving it brings back the client rectangle.
    const RClientRect before = Window_Client();
    Window_SetFullscreen(true);
    EXPECT_TRUE(Await(*win,
                      [&] {
                          const RClientRect c = Window_Client();
                          return c.width == screen.width && c.height == screen.height;
                      }))
        << Window_Client().width << "x" << Window_Client().height;
    Window_Resized();
    Window_SetFullscreen(false);
    EXPECT_TRUE(Await(*win, [&] { return Window_Client() == before; }))
        << Window_Client().x << "," << Window_Client().y << " " << Window_Client().width << "x"
        << Window_Client().height;

    // The mouse in screen coordinates, and relative to the client.
    win->SetMousePosition(before.x + 7, before.y + 9);
    int32_t mx = 0, my = 0;
    ASSERT_TRUE(Await(*win,
                      [&] {
                          Window_MouseInClient(mx, my);
                          return mx == 7 && my == 9;
                      }))
        << mx << "," << my;

    Display_ReleaseDevice();
    device.reset();
    win.reset();
}

} // namespace
