#include "runner/Runner_Game.h"

#include "graphics/Room_Draw.h"
#include "platform/Device_Recording.h"
#include "runner/Runner_Prepare.h"
#include "runner/Support_File.h"
#include "script/Code_Error.h"
#include "script/Variable_Class.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"
#include "world/Trigger_Main.h"

#include <filesystem>

namespace quarrow {

namespace {

// Headless: the size of the display.
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;

void ApplyErrorSettings(const CSettings& s, const RGameRun& run) {
    RErrorSettings& e = ErrorSettings();
    e.displayErrors = s.DisplayErrors;
    e.writeToLog = s.WriteErrors;
    e.abortOnAllErrors = s.AbortOnError;
    SetTreatUninitializedAsZero(s.UninitializedAsZero);
    // Until the error form exists every error is shown as a message and answered with Ignore.
    ErrorHooks().show = [show = run.showMessage](const std::string& text, bool) {
        if (show) show(text);
        return false;
    };
}

} // namespace

std::string GameFormPath(const std::string& hostPath) {
    std::string p = hostPath;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    for (char& c : p)
        if (c == '/') c = '\\';
    return "Z:" + p;
}

int Runner_RunGame(CGameData& game, const RGameRun& run) {
    World_Init(game);
    Run_InstallNames();
    ApplyErrorSettings(game.settings, run);
    RWorld& w = World();
    std::error_code ec;
    w.programDirectory = GameFormPath(std::filesystem::current_path(ec).string());
    w.tempDirectory = GameFormPath(TempDir_Path());

    CVirtualClock virtualClock;
    RRunOptions& options = RunOptions();
    options = RRunOptions{};
    options.steps = run.steps;
    if (run.seed) options.seed = uint32_t(uint64_t(*run.seed));
    if (run.headless) {
        options.clock = &virtualClock;
        w.milliseconds = [&virtualClock] { return virtualClock.Now() / 1000; };
    }

    RPrepareHooks prepare;
    prepare.showMessage = run.showMessage;
    prepare.files.tempFolder = TempDir_Path();
    prepare.files.secureMode = w.secureMode;
    prepare.files.report = [](const std::string& m) { ShowError(m, false); };
    if (!Runner_Prepare(game, prepare)) {
        World_Shutdown();
        return 1;
    }

    // The display device until the graphics issue brings the real ones: every frame is drawn
    // in order (views, depth order, draw events) into a device that records the calls, and
    // the record is dropped at each present.
    platform::RecordingDevice device(kScreenWidth, kScreenHeight);
    RRoomPainter painter;
    RRunHooks& hooks = RunHooks();
    hooks = RRunHooks{};
    hooks.roomRegion = [&device](bool) { Room_SetRegion(device); };
    hooks.drawRoom = [&device, &painter] {
        device.ClearLog();
        Room_Draw(device, painter);
    };
    hooks.presentFrame = [&device] {
        device.EndScene();
        const RDrawRegion& r = DrawRegion();
        device.Present(platform::RRect{0, 0, r.width, r.height},
                       platform::RRect{0, 0, r.width, r.height});
        device.BeginScene();
        device.ClearLog();
    };
    device.BeginScene();

    Run_Reset();
    Run_Start();
    const int status = Aborting() ? 3 : 0;

    DataFiles_RemoveAll(game.includedFiles, prepare.files);
    hooks = RRunHooks{};
    options = RRunOptions{};
    Run_Reset();
    Trigger_Clear();
    World_Shutdown();
    return status;
}

} // namespace quarrow
