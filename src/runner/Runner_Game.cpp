#include "runner/Runner_Game.h"

#include "data/Support_File.h"
#include "runner/Runner_Display.h"
#include "runner/Runner_Prepare.h"
#include "script/Code_Error.h"
#include "script/Constant_Main.h"
#include "script/Variable_Class.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"
#include "world/Trigger_Main.h"

#include <array>
#include <filesystem>

namespace quarrow {

namespace {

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
    prepare.progress = run.progress;
    prepare.files.tempFolder = TempDir_Path();
    prepare.files.secureMode = w.secureMode;
    prepare.files.report = [](const std::string& m) { ShowError(m, false); };
    RDisplayRun display;
    display.headless = run.headless;
    display.captures = run.captures;
    display.title = run.title;
    display.showMessage = run.showMessage;
    prepare.graphics = [&] { return Runner_DisplayStart(game, display); };
    const bool prepared = Runner_Prepare(game, prepare);
    if (run.loadFinish) run.loadFinish();
    if (!prepared) {
        Runner_DisplayEnd();
        Trigger_Clear();
        World_Shutdown();
        return 1;
    }

    RRunHooks& hooks = RunHooks();
    hooks = RRunHooks{};
    Runner_DisplayHooks(hooks);
    Run_Reset();
    Run_Start();
    const int status = Aborting() ? 3 : 0;

    DataFiles_RemoveAll(game.includedFiles, prepare.files);
    hooks = RRunHooks{};
    Runner_DisplayEnd();
    options = RRunOptions{};
    Run_Reset();
    Trigger_Clear();
    World_Shutdown();
    return status;
}

} // namespace quarrow
