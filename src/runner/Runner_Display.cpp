/*
 * Holds one file-global run state from Runner_DisplayStart to Runner_DisplayEnd: window, device,
 * pending captures and window event handlers. Start makes a headless or SDL window, applies the
 * settings' display mode and window options, then creates the device and the textures. The hooks
 * from Runner_DisplayHooks present frames and save each capture whose step has come. End releases
 * everything and resets the state, clearing recorded capture failures, so
 * Runner_DisplayCaptureFailures must be read before it.
 */
#include "runner/Runner_Display.h"

#include "data/BM32_PNG.h"
#include "graphics/Graphics_Capture.h"
#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Font.h"
#include "graphics/Graphics_Resources.h"
#include "graphics/Graphics_State.h"
#include "graphics/Graphics_Transition.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "graphics/Room_Paint.h"
#include "platform/Device_GL.h"
#include "platform/Platform_Window.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <memory>

namespace quarrow {

namespace {

struct RDisplayRunState {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Device> device;
    bool headless = false;
    // Consumed from the front as steps pass, so entries left at the end are captures never
    // reached.
    std::vector<std::pair<int64_t, std::string>> captures; // sorted by step
    std::function<void(const std::string&)> showMessage;
    platform::RWindowEvents events;
    std::vector<std::string> captureFailures;
};
// A single instance, so only one run's display can exist at a time.
RDisplayRunState g_run;

void Show(const std::string& message) {
    // Messages are dropped while no handler is set.
    if (g_run.showMessage) g_run.showMessage(message);
}

// The frame presented after `step`, as the player sees it: headless the drawing region of
// the back buffer, in a window the region's place in the window.
void SaveCaptures(int64_t step) {
    // Every capture due by `step` is saved from this same frame. With captures at 3 and 4 and no
    // frame presented until step 5, both files get step 5's frame.
    while (!g_run.captures.empty() && g_run.captures.front().first <= step) {
        // Copied because the erase below destroys the entry.
        const std::string file = g_run.captures.front().second;
        g_run.captures.erase(g_run.captures.begin());
        bool saved = false;
        if (g_run.headless) {
            const RDisplay& d = Display();
            saved = Screen_Save(file, 0, 0, d.renderWidth, d.renderHeight);
        } else {
            // Reads the whole window and copies the region row by row. For region
            // (10,20)-(650,500) in an 800x600 window, image row y is window row 20+y from column
            // 10, giving 640x480. A region reaching outside the window saves nothing.
            int32_t ww = 0, wh = 0;
            std::vector<uint32_t> window;
            const platform::RRect r = Window_RegionRect();
            const int32_t w = r.right - r.left, h = r.bottom - r.top;
            const bool rw = platform::ReadWindow(*g_run.device, ww, wh, window);
            if (rw && platform::RectInside(r.left, r.top, w, h, ww, wh)) {
                TBitmap32 part(w, h);
                for (int32_t y = 0; y < h; ++y)
                    std::copy_n(&window[size_t(r.top + y) * size_t(ww) + size_t(r.left)], w,
                                &part.pixels[size_t(y) * size_t(w)]);
                saved = PNG_Save(part, file);
            }
        }
        // Failures are only recorded here and reported through Runner_DisplayCaptureFailures.
        if (!saved) g_run.captureFailures.push_back("cannot write the capture " + file);
    }
}

// The start-up display mode: the codes of the settings, each used only when known.
platform::RDisplayMode RequestedMode(const CSettings& s) {
    // Each code is a 1-based index into its table. Resolution 3 gives 800x600 and Frequency 4
    // gives 100 Hz. Codes outside the ranges leave that field at its default.
    platform::RDisplayMode m;
    static constexpr int32_t kWidths[] = {320, 640, 800, 1024, 1280, 1600};
    static constexpr int32_t kHeights[] = {240, 480, 600, 768, 1024, 1200};
    static constexpr int32_t kFrequencies[] = {60, 70, 85, 100, 120};
    if (s.ColorDepth == 1) m.bitsPerPixel = 16;
    if (s.ColorDepth == 2) m.bitsPerPixel = 32;
    if (s.Resolution >= 1 && s.Resolution <= 6) {
        m.width = kWidths[s.Resolution - 1];
        m.height = kHeights[s.Resolution - 1];
    }
    if (s.Frequency >= 1 && s.Frequency <= 5) m.frequency = kFrequencies[s.Frequency - 1];
    return m;
}

bool ConfigureDisplay(platform::Window& window, const CSettings& s) {
    // Without ChangeResolution the mode stays default, and nothing is set unless the depth check
    // below asks.
    platform::RDisplayMode mode = s.ChangeResolution ? RequestedMode(s) : platform::RDisplayMode{};
    bool change = s.ChangeResolution;
    const int32_t depth = window.DisplayMode().bitsPerPixel;
    // No depth was requested and the desktop has neither 16 nor 32 bits, so 16 is forced.
    if (mode.bitsPerPixel == 0 && depth != 16 && depth != 32) {
        // "This application requires 16-bit or 32-bit color mode. Should I switch to a valid
        // color mode?" takes its default answer, Yes: no desktop to ask is ever kept waiting.
        mode.bitsPerPixel = 16;
        change = true;
    }
    if (change) window.SetDisplayMode(mode);
    // Read again after the change, since the requested mode may not have taken.
    if (const int32_t d = window.DisplayMode().bitsPerPixel; d != 16 && d != 32) {
        Show("This program requires 16-bit (High Color) or 32-bit (Full Color) mode. Please "
             "change this in your display properties and run again.");
        return false;
    }
    // Window_Init comes before the setters that follow. Scaling is a percentage, so 150 gives 1.5.
    Window_Init(&window);
    Window_SetRegionSize(8, 8, true);
    Window_SetRegionScale(s.Scaling / 100.0, false);
    Window_SetSizeable(s.Sizeable);
    Window_SetStayOnTop(s.StayOnTop);
    Window_SetColour(s.WindowColor);
    Window_SetShowBorder(!s.NoBorder);
    Window_SetShowIcons(!s.NoButtons);
    Window_SetFullscreen(s.FullScreen);
    return true;
}

// Presents the frame, saves the captures due by `step` and opens the next scene.
void Present(int64_t step) {
    platform::Device* device = Display().device;
    if (!device) return;
    // Headless, the scene is ended before the capture, so the back buffer read is finished, and
    // begun again before presenting. In a window the capture reads the presented window.
    if (g_run.headless) {
        device->EndScene();
        SaveCaptures(step);
        device->BeginScene();
        Display_PresentFrame();
    } else {
        Display_PresentFrame();
        SaveCaptures(step);
    }
    Display_BeginScene();
}

} // namespace

bool Runner_DisplayStart(const CGameData& game, const RDisplayRun& run) {
    g_run.headless = run.headless;
    g_run.showMessage = run.showMessage;
    g_run.captures = run.captures;
    // Ascending step order is what SaveCaptures relies on. The stable sort keeps command-line
    // order for equal steps.
    std::stable_sort(g_run.captures.begin(), g_run.captures.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string error;
    g_run.window = run.headless ? platform::CreateHeadlessWindow()
                                : platform::CreateSdlWindow(run.title, 640, 480, error);
    if (!g_run.window) {
        Show(error);
        return false;
    }
    // On failure the window stays in g_run until Runner_DisplayEnd.
    if (!ConfigureDisplay(*g_run.window, game.settings)) return false;
    const platform::RDisplayMode screen = g_run.window->DisplayMode();
    // The device is sized from the display mode, not from the window's 640x480.
    g_run.device = run.headless ? platform::CreateHeadlessDevice(screen.width, screen.height, error)
                                : platform::CreateWindowDevice(g_run.window->Handle(), screen.width,
                                                               screen.height, error);
    if (!g_run.device) {
        Show("Failed to initialize drawing surfaces. Please check that your graphics card meets "
             "the minimum requirements and that your drivers are up-to-date. If your graphics "
             "card has little memory, try switching your computer to a lower resolution.");
        // The specific error follows the general message.
        if (!error.empty()) Show(error);
        return false;
    }
    Display_CreateDevice(g_run.device.get(), 640, 480, game.settings.VSync);
    Display_SetInterpolation(game.settings.Interpolate);
    Textures_CreateForResources();
    Fonts_CreateTextures(GameFonts());
    Display_BeginScene();

    // Only the display's own events are set here.
    g_run.events.resized = [](const platform::RClientRect&) { Window_Resized(); };
    g_run.events.exposed = [] { Window_Paint(); };
    return true;
}

void Runner_DisplayHooks(RRunHooks& hooks) {
    // Only the first region setting shows the window.
    hooks.roomRegion = [](bool first) {
        if (!Display().device) return;
        Room_SetRegion();
        if (first) Window_SetVisible(true);
    };
    hooks.drawRoom = Screen_DrawRoom;
    // The step's own frame, during its iteration.
    hooks.presentFrame = [] { Present(Run_Iterations() + 1); };
    // Frames of a room change, after the iteration that asked for it (that presented none);
    // at the game's start there is no step yet.
    Transitions().present = [] { Present(Run_Iterations()); };
    hooks.prepareTransition = [] { Transition_Prepare(World().transitionKind); };
    hooks.performTransition = [](int32_t) { Transition_Perform(); };
    // Pumps window events, then maps the current mouse position into the views.
    hooks.processMessages = [] {
        if (!g_run.window) return;
        g_run.window->PumpEvents(g_run.events);
        RInputState& in = World().input;
        Window_ViewsMouse(in.mouseX, in.mouseY);
    };
    hooks.toggleFullScreen = [] { Window_SetFullscreen(!WindowState().fullscreen); };
    hooks.saveScreenshot = [](const std::string& file) {
        const RDisplay& d = Display();
        // Saves the same render region a headless capture does.
        Screen_Save(file, 0, 0, d.renderWidth, d.renderHeight);
    };
    Screen_Painter().caption = [](const std::string& caption) { Window_SetCaption(caption); };
}

platform::Window* Runner_DisplayWindow() {
    return g_run.window.get();
}

platform::RWindowEvents& Runner_DisplayEvents() {
    return g_run.events;
}

std::vector<std::string> Runner_DisplayCaptureFailures() {
    // Failed writes come first, then each capture never reached. With --steps 100 and a capture at
    // step 200 this gives "the run ended before step 200; ... was not written".
    std::vector<std::string> out = g_run.captureFailures;
    for (const auto& [step, file] : g_run.captures)
        out.push_back("the run ended before step " + std::to_string(step) + "; " + file +
                      " was not written");
    return out;
}

void Runner_DisplayEnd() {
    // Fonts and textures are freed while the device still exists.
    Fonts_FreeTextures(GameFonts());
    Textures_FreeForResources();
    Display_ReleaseDevice();
    Screen_Painter().caption = nullptr;
    // The window module lets go of the window before it closes.
    Window_Init(nullptr);
    // The device is made on the window's handle, so it goes before the window, which the reset
    // below destroys.
    g_run.device.reset();
    g_run = RDisplayRunState{};
}

} // namespace quarrow
