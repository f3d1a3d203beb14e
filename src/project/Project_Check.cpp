/*
 * Compiles a built game's code sites without running them and returns one "FILE:LINE: message"
 * complaint per failing site. It sets up a script state and a world over the game, registers the
 * built-in names and every existing script, then checks the constants. Each good constant is
 * registered with a placeholder value before programs and expressions are compiled, so those can
 * refer to it.
 */
#include "project/Project_Check.h"

#include "script/Code_Error.h"
#include "script/Code_Main.h"
#include "script/Constant_Main.h"
#include "script/Script_Main.h"
#include "script/Script_State.h"
#include "world/Run_Global.h"
#include "world/Run_Main.h"

#include <memory>

namespace quarrow {

namespace {

std::string Complaint(const RCodeSite& site) {
    const int line = site.line + std::max(LastCodeErrorLine(), 1) - 1;
    return site.file + ":" + std::to_string(line) + ": " + LastCodeErrorMessage();
}

} // namespace

std::vector<std::string> CheckProjectCode(CGameData& game, const std::vector<RCodeSite>& sites) {
    // Every built-in function is known by name without its implementation.
    CScriptState state;
    RWorld world(game);
    Run_InstallNames();
    for (int i = 0; i < game.scripts.Count(); ++i)
        if (game.scripts.Exists(i))
            SetScript(i,
                      std::make_unique<CScript>(game.scripts.Name(i), game.scripts.Get(i)->text));

    std::vector<std::string> out;
    for (const RCodeSite& site : sites) {
        if (site.kind != RCodeSite::kConstant) continue;
        std::string_view name = site.name;
        std::string message;
        ClearRecorded();
        if (!CheckConstant(name, site.text, message)) {
            out.push_back(ErrorRecorded()
                              ? Complaint(site)
                              : site.file + ":" + std::to_string(site.line) + ": " + message);
            continue;
        }
        // Its value is never run here: the build must not run the project's code.
        AddConstant(name, RValue(0.0));
    }
    for (const RCodeSite& site : sites) {
        if (site.kind == RCodeSite::kConstant) continue;
        ClearRecorded();
        if (!CompileCode(site.text, site.kind == RCodeSite::kExpression))
            out.push_back(Complaint(site));
    }
    return out;
}

} // namespace quarrow
