// The program entry: command line, temporary folder, loading, and what the run does.
#include "data/Game_Writer.h"
#include "data/Runner_Load.h"
#include "data/Text_Encoding.h"
#include "platform/Platform_File.h"
#include "platform/Platform_Message.h"
#include "platform/Platform_Picture.h"
#include "platform/Platform_Window.h"
#include "platform/Support_File.h"
#include "project/Project_Build.h"
#include "runner/Load_Form.h"
#include "runner/Runner_CommandLine.h"
#include "runner/Runner_Functions.h"
#include "runner/Runner_Game.h"
#include "runner/Runner_Info.h"
#include "runner/Runner_Input.h"
#include "runner/Runner_Script.h"
#include "script/Code_Function.h"
#include "script/Script_State.h"
#include "world/Run_Main.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quarrow;

namespace {

struct RunnerState {
    bool headless = false;
    std::string title = "quarrow";
};
RunnerState g_runner;

// Every message that would be shown in a box: standard error (then an empty line), and in
// windowed mode a message box as well.
void Runner_ShowMessage(const std::string& text) {
    std::string utf8 = Windows1252ToUtf8(NormalizeLineEnds(text));
    std::cerr << utf8 << "\n\n" << std::flush;
    if (!g_runner.headless) platform::ShowMessageBox(g_runner.title, utf8);
}

int UsageError(const std::string& error) {
    std::cerr << "quarrow: " << error << "\nTry 'quarrow --help' for more information.\n";
    return 2;
}

std::string StemOf(const std::string& path) {
    return fs::path(path).stem().string();
}

// Reads the game from a file, or builds it in memory when GAME is a project folder.
bool ReadGameBytes(const std::string& game, CStream& file) {
    std::error_code ec;
    if (fs::is_directory(game, ec)) {
        CGameData built;
        std::string error;
        if (!BuildProject(game, built, error)) {
            Runner_ShowMessage(error);
            return false;
        }
        std::vector<uint8_t> bytes;
        if (!WriteGameFile(built, {}, bytes, error)) {
            Runner_ShowMessage(error);
            return false;
        }
        file = CStream(std::move(bytes));
        return true;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!platform::ReadWholeFile(game, bytes, &reason)) {
        Runner_ShowMessage(kMsgCannotRead);
        std::cerr << "quarrow: " << game << ": " << reason << "\n";
        return false;
    }
    file = CStream(std::move(bytes));
    return true;
}

// The input script is read, and the record opened, before anything of the game: a script that
// does not parse is a usage error.
std::unique_ptr<CInputSession> OpenInput(const CommandLine& cl, std::string& error) {
    RInputRun input;
    input.headless = cl.headless;
    input.scripted = !cl.inputFile.empty();
    if (input.scripted && !InputScript_Load(cl.inputFile, input.script, error)) return nullptr;
    std::error_code ec;
    if (!cl.recordFile.empty()) input.recordFile = fs::absolute(cl.recordFile, ec).string();
    auto session = std::make_unique<CInputSession>(std::move(input));
    if (!session->Open(error)) return nullptr;
    return session;
}

int RunGame(const CommandLine& cl) {
    // A window with no display would run unseen until killed.
    if (std::string why; !cl.headless && !cl.info && !platform::DisplayNamed(why)) {
        std::cerr << "quarrow: no display to show the game on (" << why
                  << "); use --headless to run without a window\n";
        return 1;
    }
    std::string inputError;
    std::unique_ptr<CInputSession> input = OpenInput(cl, inputError);
    if (!input) {
        std::cerr << inputError << "\n";
        return 2;
    }
    // The script engine's state of this game: the loader resolves function names in its
    // registry, the run fills the rest.
    CScriptState script(Runner_FunctionFamilies());
    std::string game = cl.game.empty() ? platform::SelfExecutablePath() : cl.game;
    std::error_code ec;
    fs::path absolute = fs::absolute(game, ec);
    if (!ec) game = absolute.lexically_normal().string();
    if (!game.empty() && game.back() == '/') game.pop_back();
    g_runner.title = StemOf(game);
    // Capture files are named from where the runner was started, before it changes folder.
    std::vector<std::pair<int64_t, std::string>> captures = cl.captures;
    for (auto& [step, file] : captures) {
        fs::path p = fs::absolute(file, ec);
        if (!ec) file = p.string();
    }

    // So is the answers file.
    std::string answersFile;
    if (!cl.answersFile.empty()) {
        fs::path p = fs::absolute(cl.answersFile, ec);
        answersFile = ec ? cl.answersFile : p.string();
    }

    // The mix file is named from where the runner was started too.
    std::string audioOut;
    if (!cl.audioOut.empty()) {
        fs::path p = fs::absolute(cl.audioOut, ec);
        audioOut = ec ? cl.audioOut : p.string();
    }

    // A project folder is its own game folder.
    std::string folder = fs::is_directory(game, ec) ? game : fs::path(game).parent_path().string();
    platform::TempDir_Create(folder, Runner_ShowMessage);
    // A double-clicked game runs in its own folder.
    if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
        // Nothing depends on it yet beyond relative names, which then resolve where we are.
    }

    CStream file;
    if (!ReadGameBytes(game, file)) return 1;
    CGameData data;
    LoadHooks hooks;
    // The loading form, shown only in a window and only when the game will run.
    TLoadForm form;
    std::unique_ptr<platform::PictureWindow> formWindow;
    auto progress = [&](int percent, const std::string& text) {
        form.Progress(percent, text);
        if (formWindow) {
            const TBitmap32 picture = form.Compose();
            formWindow->Show(picture.pixels.data(), picture.width, picture.height);
        }
    };
    if (!cl.info) {
        hooks.setup = [&](bool debug) {
            int32_t sw = 1024, sh = 768;
            const bool desktop = !cl.headless && platform::DesktopSize(sw, sh);
            form.Setup(data.settings, debug, sw, sh);
            if (desktop) {
                const RFormRect f = form.Form();
                platform::RPictureWindowOptions o{
                    f.left, f.top, f.width, f.height, form.TransparentColour(), form.Alpha()};
                std::string ignored;
                formWindow = platform::CreatePictureWindow(o, ignored);
            }
            progress(0, "Loading");
        };
        hooks.progress = progress;
    }
    hooks.showMessage = Runner_ShowMessage;
    hooks.tempDir = platform::TempDir_Path();
    hooks.builtinFunction = [](const std::string& name) { return FindBuiltInFunction(name); };
    std::string message;
    if (!Runner_LoadGameData(file, data, hooks, message)) {
        Runner_ShowMessage(message);
        return 1;
    }
    if (cl.info) {
        Runner_PrintInfo(data, game, std::cout);
        Runner_PrintCompatibility(data, std::cout);
        return 0;
    }
    RGameRun run;
    run.headless = cl.headless;
    run.steps = cl.steps;
    run.seed = cl.seed;
    run.captures = captures;
    run.title = g_runner.title;
    run.showMessage = Runner_ShowMessage;
    run.progress = progress;
    run.loadFinish = [&] { formWindow.reset(); };
    run.input = input.get();
    if (!cl.answersFile.empty()) {
        std::string error;
        if (!run.answers.Load(answersFile, cl.answersFile, error)) {
            std::cerr << error << "\n";
            return 2;
        }
    }
    run.parameters.push_back(game);
    run.parameters.insert(run.parameters.end(), cl.gameArgs.begin(), cl.gameArgs.end());
    run.audioOut = audioOut;
    return Runner_RunGame(data, run);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    CommandLine cl;

    // A runner that carries a game gives every argument to its game.
    std::string self = platform::SelfExecutablePath();
    CStream own;
    bool bundled = !self.empty() && own.LoadFromFile(self) && Runner_LocateGameData(own) >= 0;
    if (bundled) {
        cl.game = self;
        cl.gameArgs = args;
        std::string error;
        if (const char* options = std::getenv("QUARROW_OPTIONS");
            options && !ParseBundleOptions(options, cl, error))
            return UsageError(error);
    } else {
        if (args.empty()) {
            std::cerr << kUsageText;
            return 2;
        }
        std::string error;
        if (!ParseCommandLine(args, cl, error)) return UsageError(error);
        if (cl.game.empty() && !cl.help && !cl.version && !cl.listFunctions && !cl.runScript)
            return UsageError("no GAME given");
    }
    if (cl.help) {
        std::cout << kUsageText;
        return 0;
    }
    if (cl.version) {
        std::cout << "quarrow " QUARROW_VERSION "\n";
        return 0;
    }
    g_runner.headless = cl.headless;
    if (cl.listFunctions) {
        Runner_ListFunctions(std::cout);
        return 0;
    }
    if (cl.runScript) return Runner_RunScript(*cl.runScript, cl.gameArgs, cl.seed);
    int status = RunGame(cl);
    platform::TempDir_Remove();
    return status;
}
