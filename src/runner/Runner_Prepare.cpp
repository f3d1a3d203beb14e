#include "runner/Runner_Prepare.h"

#include "runner/Runner_Scripts.h"
#include "script/Constant_Main.h"
#include "script/Extension_Main.h"
#include "world/Event_Action.h"
#include "world/Instance_Class.h"
#include "world/Trigger_Main.h"

#include <algorithm>
#include <memory>

namespace quarrow {

namespace {

// Process and thread priority: the setting asks for more time slices on a busy desktop. Raising
// a priority needs privileges a game does not have on Linux, so every setting runs as normal.
void Runner_SetPriority(int32_t) {}

void InstallScripts(const CGameData& game) {
    std::vector<RScriptSource> sources;
    for (int i = 0; i < game.scripts.Count(); ++i)
        if (game.scripts.Exists(i))
            sources.push_back(RScriptSource{i, game.scripts.Name(i), game.scripts.Get(i)->text});
    Runner_InstallScripts(sources);
}

// Time lines run their moments by position in time, so their moments are put in that order
// once here (equal times keep their stored order).
void SortMoments(CGameData& game) {
    for (int i = 0; i < game.timelines.Count(); ++i) {
        if (CTimeLine* t = game.timelines.Get(i))
            std::stable_sort(t->moments.begin(), t->moments.end(),
                             [](const RMoment& a, const RMoment& b) { return a.step < b.step; });
    }
}

} // namespace

bool Runner_Prepare(CGameData& game, const RPrepareHooks& hooks) {
    auto progress = [&](int percent, const char* text) {
        if (hooks.progress) hooks.progress(percent, text);
    };
    auto fail = [&](const std::string& message) {
        if (hooks.showMessage) hooks.showMessage(message);
        return false;
    };
    CInstance temporary;
    temporary.ZeroFields();
    std::string message;

    Runner_SetPriority(game.settings.Priority);
    InstallScripts(game);

    progress(50, "Extracting included files");
    DataFiles_ExportAll(game.includedFiles, hooks.files);

    progress(55, "Preparing extension pacakges");
    if (!Extensions_Prepare(game.extensions, hooks.files.tempFolder, &temporary, message)) {
        if (!message.empty()) fail(message);
        return fail("Failed to prepare extension packages.");
    }

    progress(60, "Preparing constants");
    for (const CConstant& c : game.constants)
        if (!DefineConstant(c.name, c.value, &temporary, message)) {
            fail(message);
            return fail("Failed to define the constants.");
        }

    progress(61, "Preparing triggers");
    if (!Trigger_CompileAll()) return fail("Failed to prepare triggers.");

    progress(62, "Compiling scripts");
    if (!Runner_CompileScripts()) return fail("Failed to compile the scripts.");

    progress(70, "Compiling time line actions");
    SortMoments(game);
    if (!TimeLines_PrepareActions())
        return fail("Failed to compile the actions in the time lines.");

    progress(72, "Compiling object actions");
    if (!Objects_PrepareActions()) return fail("Failed to compile the actions in the objects.");

    progress(80, "Preparing sounds");
    if (hooks.sounds) hooks.sounds();

    progress(90, "Preparing graphics");
    if (hooks.graphics && !hooks.graphics()) return false;
    progress(100, "Ready");
    return true;
}

} // namespace quarrow
