#include "runner/Runner_Display.h"

#include "graphics/Graphics_D3D.h"
#include "graphics/Graphics_Window.h"
#include "graphics/Room_Draw.h"
#include "platform/Device_GL.h"
#include "platform/Image_PNG.h"
#include "script/Code_Error.h"
#include "world/Run_Global.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace quarrow {

namespace {

// Headless: the size of the display.
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

struct RDisplayRunState {
    std::unique_ptr<platform::Device> device;
    std::vector<std::pair<int64_t, std::string>> captures; // sorted by step
    std::function<void(const std::string&)> showMessage;
    RRoomPainter painter;
};
RDisplayRunState g_run;

void Show(const std::string& message) {
    if (g_run.showMessage) g_run.showMessage(message);
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

// The frame in the back buffer is the one about to be presented after the current step.
void SaveCaptures() {
    const int64_t step = Run_Iterations() + 1;
    while (!g_run.captures.empty() && g_run.captures.front().first <= step) {
        const std::string file = g_run.captures.front().second;
        g_run.captures.erase(g_run.captures.begin());
        const RDisplay& d = Display();
        std::optional<TBitmap32> image = Display_GrabImage(0, 0, d.renderWidth, d.renderHeight);
        if (!image || !WriteFile(file, platform::EncodePNG(image->width, image->height,
                                                           image->pixels.data())))
            Show("Cannot save the capture " + file + ".");
    }
}

} // namespace

bool Runner_DisplayStart(const CGameData& game, const RDisplayRun& run) {
    g_run.showMessage = run.showMessage;
    g_run.captures = run.captures;
    std::stable_sort(g_run.captures.begin(), g_run.captures.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string error;
    if (run.headless) {
        g_run.device = platform::CreateHeadlessDevice(kScreenWidth, kScreenHeight, error);
    } else {
        g_run.device =
            platform::OpenWindowDevice(run.title, 640, 480, kScreenWidth, kScreenHeight, error);
    }
    if (!g_run.device) {
        Show("Failed to initialize drawing surfaces. Please check that your graphics card meets "
             "the minimum requirements and that your drivers are up-to-date. If your graphics "
             "card has little memory, try switching your computer to a lower resolution.");
        if (!error.empty()) Show(error);
        return false;
    }
    Display_CreateDevice(g_run.device.get(), 640, 480, game.settings.VSync);
    Display_SetInterpolation(game.settings.Interpolate);
    Display_BeginScene();
    return true;
}

void Runner_DisplayHooks(RRunHooks& hooks) {
    hooks.roomRegion = [](bool) {
        if (Display().device) Room_SetRegion();
    };
    hooks.drawRoom = [] {
        if (Display().device) Room_Draw(*Display().device, g_run.painter);
    };
    hooks.presentFrame = [] {
        platform::Device* device = Display().device;
        if (!device) return;
        device->EndScene();
        SaveCaptures();
        device->BeginScene();
        Display_PresentFrame();
        Display_BeginScene();
    };
}

void Runner_DisplayEnd() {
    Display_ReleaseDevice();
    g_run = RDisplayRunState{};
}

} // namespace quarrow
