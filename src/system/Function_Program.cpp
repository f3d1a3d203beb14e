// Starting programs, the game's command line and the environment.
#include "data/Game_Path.h"
#include "data/Text_Encoding.h"
#include "platform/Platform_Process.h"
#include "script/Code_Error.h"
#include "script/Function_Args.h"
#include "system/Function_File.h"
#include "system/System_State.h"
#include "world/Run_Global.h"
#include "world/Run_Hooks.h"

#include <cstdlib>

namespace quarrow {

namespace {

RFileState& Files() {
    return System().files;
}

bool Refused(const std::string& program) {
    if (!World().secureMode) return false;
    ReportRuntimeError("In Secure mode you cannot execute program " + program, false);
    return true;
}

// A program named with a folder part, or one found in this folder, runs from there; a bare
// name that is not here is looked up in PATH, as the original platform looks in its folders.
std::optional<std::string> ProgramPath(const std::string& program) {
    if (!platform::HasFolderPart(program)) {
        std::optional<std::string> here = GameHostPath(program, platform::EPathUse::Reading);
        if (here && platform::IsProgramFile(*here)) return here;
        return Windows1252ToUtf8(program);
    }
    return GameHostPath(program, platform::EPathUse::Reading);
}

std::vector<std::string> Arguments(const std::string& text) {
    std::vector<std::string> args = platform::SplitParameters(text);
    for (std::string& a : args) a = Windows1252ToUtf8(a);
    return args;
}

void Started(int pid) {
    RFileState& f = Files();
    f.started = platform::ReapEnded(f.started);
    if (pid > 0) f.started.push_back(pid);
}

void F_execute_program(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string program(a[0].Str());
    if (Refused(program)) return;
    const std::optional<std::string> path = ProgramPath(program);
    const bool wait = ArgFlag(a, 2);
    // While it runs the window keeps answering, but no step of the game runs.
    const auto tick = [] {
        if (RWorld* w = CurrentWorld(); w && w->hooks.processMessages) w->hooks.processMessages();
    };
    const pid_t pid =
        path ? platform::StartProgram(*path, Arguments(std::string(a[1].Str())), wait, tick) : -1;
    if (pid < 0) {
        ReportRuntimeError("Cannot execute " + program, false);
        return;
    }
    if (!wait) Started(pid);
}

// A program file runs itself with the parameters; anything else (a document, folder or web
// address) goes to the desktop's handler, which takes no parameters.
void F_execute_shell(CInstance*, CInstance*, int, RValue&, RValue* a) {
    const std::string target(a[0].Str());
    if (Refused(target)) return;
    pid_t pid = -1;
    const bool address = target.find("://") != std::string::npos;
    const std::optional<std::string> path =
        address ? std::nullopt : GameHostPath(target, platform::EPathUse::Reading);
    if (path && platform::IsProgramFile(*path))
        pid = platform::StartProgram(*path, Arguments(std::string(a[1].Str())), false);
    else if (address || path)
        pid = platform::OpenWithDesktop(address ? Windows1252ToUtf8(target) : *path);
    if (pid < 0) {
        ReportRuntimeError("Cannot execute " + target, false);
        return;
    }
    Started(pid);
}

void F_parameter_count(CInstance*, CInstance*, int, RValue& r, RValue*) {
    const size_t n = Files().parameters.size();
    r.SetReal(n > 0 ? double(n - 1) : 0);
}

void F_parameter_string(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const int32_t i = ArgInt(a, 0);
    const std::vector<std::string>& p = Files().parameters;
    r.SetString(i >= 0 && size_t(i) < p.size() ? p[size_t(i)] : std::string());
}

void F_environment_get_variable(CInstance*, CInstance*, int, RValue& r, RValue* a) {
    const std::string name = Windows1252ToUtf8(a[0].Str());
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    r.SetString(value ? GameFileName(value) : std::string());
}

constexpr RFunctionImpl kFunctions[] = {
    {"environment_get_variable", F_environment_get_variable},
    {"execute_program", F_execute_program},
    {"execute_shell", F_execute_shell},
    {"parameter_count", F_parameter_count},
    {"parameter_string", F_parameter_string},
};

} // namespace

void System_SetParameters(std::vector<std::string> parameters) {
    RFileState& f = Files();
    f.parameters.clear();
    for (const std::string& p : parameters)
        f.parameters.push_back(f.parameters.empty() ? GameFormPath(p) : GameFileName(p));
}

std::span<const RFunctionImpl> ProgramFunctions() {
    return kFunctions;
}

} // namespace quarrow
