/*
 * Runs one script file as a program outside any game, and lists the built-in functions.
 * Runner_RunScript first validates the arguments, then reads and converts the file. It then builds
 * on its stack the graphics, system, audio, forms and script states, plus a world with no game and
 * a single-instance host. All of these live until the function returns, covering both the compile
 * and the call. Runner_ListFunctions builds only a script state and then walks the function
 * registry.
 */
#include "runner/Runner_Script.h"

#include "data/Support_Stream.h"
#include "data/Text_Encoding.h"
#include "forms/Forms_State.h"
#include "graphics/Graphics_State.h"
#include "project/Project_Manifest.h"
#include "runner/Runner_Functions.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Host.h"
#include "script/Function_Math.h"
#include "script/Script_Main.h"
#include "script/Script_State.h"
#include "sound/Sound_DirectX.h"
#include "system/Function_File.h"
#include "system/System_State.h"
#include "world/Instance_Class.h"
#include "world/Run_Global.h"

#include <filesystem>
#include <iostream>
#include <memory>

namespace quarrow {

int Runner_RunScript(const std::string& file, const std::vector<std::string>& args,
                     std::optional<int64_t> seed) {
    // Arguments are checked and converted before the file is read, so a bad argument exits with 2
    // even when the file is also unreadable.
    if (args.size() > size_t(kMaxArguments)) {
        std::cerr << "quarrow: --run-script takes at most " << kMaxArguments << " arguments\n";
        return 2;
    }
    RValue slots[kMaxArguments];
    for (size_t i = 0; i < args.size(); ++i) {
        std::string bytes;
        if (!Utf8ToWindows1252(args[i], bytes)) {
            std::cerr << "quarrow: script argument " << i
                      << " is not text the game's code page can hold\n";
            return 2;
        }
        slots[i].SetString(bytes);
    }

    CStream bytes;
    if (!bytes.LoadFromFile(file)) {
        std::cerr << "quarrow: cannot read " << file << "\n";
        return 1;
    }
    std::string text;
    try {
        const std::vector<uint8_t>& b = bytes.Bytes();
        // A conversion problem arrives as ProjectError, and its message is printed before exiting
        // with 1.
        text = project::ConvertText(
            std::string_view(reinterpret_cast<const char*>(b.data()), b.size()), file, 1, true);
    } catch (const project::ProjectError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }

    // No window and no device: the drawing functions keep their state and draw nothing.
    CGraphics graphics;
    CSystem system;
    // The mix follows nothing here: sounds can be made and asked about, not heard.
    CAudio audio;
    // Without a desktop every dialog takes its default.
    CForms forms;
    std::string ignored;
    // The result of starting sound is ignored; the run goes on whatever it reports.
    Sound_Start(false, {}, ignored);
    CScriptState script(Runner_FunctionFamilies());
    if (seed)
        SetRandomSeed(uint32_t(uint64_t(*seed)));
    else
        Randomize();
    // A file named levels/intro.txt gives the name intro, used both as the script's name and in
    // error descriptions.
    const std::string name = std::filesystem::path(file).stem().string();
    ErrorContext().eventDescription = [name](int, int) { return "script " + name; };

    // The world's rooms do not run here: a world without a game answers the world's built-in
    // variables and functions, and one instance outside any list is self and other.
    RWorld world;
    world.secureMode = System_ReadSecureMode();
    ScriptState().externals.secure = world.secureMode;
    {
        std::error_code ec;
        // The first parameter is the file's absolute path, followed by the arguments in order; if
        // the path cannot be made absolute, the error code leaves that first parameter empty.
        std::vector<std::string> parameters{std::filesystem::absolute(file, ec).string()};
        parameters.insert(parameters.end(), args.begin(), args.end());
        System_SetParameters(std::move(parameters));
    }
    CSingleInstanceHost host;
    host.Instance().ZeroFields();
    SetInstanceHost(&host);
    CInstance* self = &host.Instance();

    int status = 0;
    const int index = AddScript(std::make_unique<CScript>(name, text));
    if (!CompileScripts()) {
        status = 1;
    } else {
        RValue result;
        // The one temporary instance is both self and other. A failed call reports its error and
        // exits with 3, and an abort raised inside the script also ends with 3.
        if (!CallScript(index, self, self, slots, int(args.size()), result)) {
            ReportRuntimeError(LastCodeError(), false);
            status = 3;
        } else if (Aborting()) {
            status = 3;
        }
    }
    return status;
}

void Runner_ListFunctions(std::ostream& out) {
    CScriptState script(Runner_FunctionFamilies());
    for (int i = 0; i < FunctionCount(); ++i) {
        const RFunction* f = Function(i);
        out << f->name << ' ';
        // A function taking any number of arguments prints as, for example, "name any
        // implemented".
        if (f->argc < 0)
            out << "any";
        else
            out << f->argc;
        out << (f->implemented ? " implemented\n" : " not implemented\n");
    }
}

} // namespace quarrow
