/*
 * Runs one loaded game and turns the way it ended into an exit status. Runner_RunGame builds the
 * run's subsystems and its world on its own stack and points error reporting and the dialogs at
 * the caller's RGameRun. It then prepares files, sounds and the display through Runner_Prepare,
 * installs the display, save-game and input hooks, and hands control to Run_Start. When the loop
 * returns, it works out the status and tears down sound, the extracted data files, the world's
 * hooks, the display and the global error hook, in that order.
 */
#include "runner/Runner_Game.h"

#include "data/Game_Path.h"
#include "forms/Error_Form.h"
#include "forms/Forms_State.h"
#include "forms/Splash_Main.h"
#include "graphics/Graphics_State.h"
#include "platform/Platform_Clipboard.h"
#include "graphics/Particle_Main.h"
#include "platform/Platform_File.h"
#include "platform/Support_File.h"
#include "runner/Runner_Display.h"
#include "runner/Runner_Input.h"
#include "runner/Runner_Prepare.h"
#include "runner/Runner_SaveGame.h"
#include "script/Code_Error.h"
#include "script/Constant_Main.h"
#include "script/Script_State.h"
#include "script/Variable_Class.h"
#include "sound/Sound_DirectX.h"
#include "sound/Sound_Main.h"
#include "system/Function_File.h"
#include "system/System_State.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <array>

#include <iostream>

namespace quarrow {

namespace {

// Copies the game's error settings into the global error settings and replaces the global error
// hook. The hook outlives this call, so every exit path of Runner_RunGame clears it again.
void ApplyErrorSettings(const CSettings& s, const RGameRun& run) {
    RErrorSettings& e = ErrorSettings();
    e.displayErrors = s.DisplayErrors;
    e.writeToLog = s.WriteErrors;
    e.abortOnAllErrors = s.AbortOnError;
    SetTreatUninitializedAsZero(s.UninitializedAsZero);
    // Every error goes to standard error as well as to the form.
    ErrorHooks().show = [show = run.showMessage](const std::string& text, bool allowIgnore) {
        // The caller's showMessage is optional. The error form's answer, such as whether the
        // player ignored the error, is what the hook returns.
        if (show) show(text);
        return ErrorForm_Show(text, allowIgnore);
    };
}

// What the dialogs borrow from the run: the window's events, the frame's present and the
// desktop's clipboard.
void LendToForms(CForms& forms, const RGameRun& run) {
    RFormsHost& host = forms.host;
    // Headless runs get only the flag, the message callback and present; the pump and clipboard
    // callbacks stay unset.
    host.headless = run.headless;
    host.showMessage = run.showMessage;
    // Looks up the current world on each call instead of capturing one. It does nothing when there
    // is no world or no presentFrame hook.
    host.present = [] {
        if (RWorld* w = CurrentWorld(); w && w->hooks.presentFrame) w->hooks.presentFrame();
    };
    if (run.headless) return;
    // Forwards events only while the display has a window.
    host.pump = [](const platform::RWindowEvents& events) {
        if (platform::Window* window = Runner_DisplayWindow()) window->PumpEvents(events);
    };
    host.setClipboard = platform::Clipboard_SetText;
    host.getClipboard = platform::Clipboard_GetText;
    host.hasClipboard = platform::Clipboard_HasText;
}

} // namespace

int Runner_RunGame(CGameData& game, const RGameRun& run) {
    // The display's state for this run; it goes, textures and all, when the run ends.
    CGraphics graphics;
    CSystem system;
    CAudio audio;
    audio.showMessage = run.showMessage;
    CForms forms;
    forms.answers = run.answers;
    LendToForms(forms, run);
    // Declared before w so it is destroyed after the world, whose clock option and milliseconds
    // lambda refer to it.
    CVirtualClock virtualClock;
    // The run's whole world: leaving this function in any way resets it.
    RWorld w(game);
    Run_InstallNames();
    ApplyErrorSettings(game.settings, run);
    // Read once and shared by the world, the script externals and the data-file preparation.
    w.secureMode = System_ReadSecureMode();
    ScriptState().externals.secure = w.secureMode;
    System_SetParameters(run.parameters);
    w.programDirectory = GameFormPath(platform::CurrentDirectory());
    w.tempDirectory = GameFormPath(platform::TempDir_Path());

    RRunOptions& options = w.options;
    options.steps = run.steps;
    // Keeps the low 32 bits of the seed; for example, a seed of -1 becomes 4294967295.
    if (run.seed) options.seed = uint32_t(uint64_t(*run.seed));
    if (run.headless) {
        options.clock = &virtualClock;
        // The world's millisecond source is the virtual clock's reading divided by 1000; a reading
        // of 2500 gives 2.
        w.milliseconds = [&virtualClock] { return virtualClock.Now() / 1000; };
    }

    RPrepareHooks prepare;
    prepare.showMessage = run.showMessage;
    prepare.progress = run.progress;
    prepare.files.tempFolder = platform::TempDir_Path();
    prepare.files.secureMode = w.secureMode;
    prepare.files.report = [](const std::string& m) { ShowError(m, false); };
    RDisplayRun display;
    display.headless = run.headless;
    display.captures = run.captures;
    display.title = run.title;
    display.showMessage = run.showMessage;
    // A sound failure is only reported. The lambda returns nothing, so it cannot fail the
    // preparation.
    prepare.sounds = [&] {
        std::string error;
        if (!Sound_Prepare(!run.headless, run.audioOut, error) && run.showMessage)
            run.showMessage(error);
    };
    prepare.graphics = [&] { return Runner_DisplayStart(game, display); };
    const bool prepared = Runner_Prepare(game, prepare);
    // Called whether or not the preparation succeeded, so the loading form is hidden in both
    // cases.
    if (run.loadFinish) run.loadFinish();
    // Failure path: ends sound and the display, clears the error hook and answers 1 without
    // entering the loop.
    if (!prepared) {
        Sound_End();
        Runner_DisplayEnd();
        ErrorHooks().show = nullptr;
        return 1;
    }

    Runner_DisplayHooks(w.hooks);
    w.hooks.showGameInfo = Info_Show;
    w.hooks.soundStep = [](int32_t speed) { Sound_Step(speed); };
    w.hooks.particleStep = Particles_UpdateAll;
    SaveGame_InstallHooks(w.hooks);
    // Without a session of the caller's, the window's events alone feed the game.
    CInputSession ownInput(RInputRun{run.headless, false, {}, {}});
    CInputSession* input = run.input;
    if (!input) {
        std::string ignored;
        ownInput.Open(ignored);
        input = &ownInput;
    }
    // Install wraps hooks.processMessages as it finds it, so it must come after the display and
    // save-game hooks set above.
    input->Install(*Runner_DisplayWindow(), Runner_DisplayEvents(), w.hooks);
    Run_Start();
    // Detaches the session from the world straight after the loop, while both still exist.
    input->Uninstall();
    // A stop message from the dialogs turns any status into 2. A capture failure sets 1 only when
    // nothing else went wrong; for example, an abort followed by a failed capture stays 3.
    int status = Aborting() ? 3 : 0;
    if (!forms.stopMessage.empty()) {
        if (run.showMessage) run.showMessage(forms.stopMessage);
        status = 2;
    }
    // A capture asked for and not made fails a run that otherwise ended well.
    for (const std::string& failure : Runner_DisplayCaptureFailures()) {
        std::cerr << "quarrow: " << failure << "\n";
        if (status == 0) status = 1;
    }

    Sound_End();
    DataFiles_RemoveAll(game.includedFiles, prepare.files);
    // Drops the hook lambdas, including the processMessages wrapper that Install built around the
    // session's address; ownInput is destroyed before w.
    w.hooks = RRunHooks{};
    Runner_DisplayEnd();
    // The hook is global, and the run's message callback must not stay reachable after this
    // returns.
    ErrorHooks().show = nullptr;
    return status;
}

} // namespace quarrow
