/*
 * Loads the game's script sources into the script engine's table by index, then compiles them
 * there.
 */
#include "runner/Runner_Scripts.h"

#include "script/Script_Main.h"

#include <memory>

namespace quarrow {

void Runner_InstallScripts(const std::vector<RScriptSource>& scripts) {
    ClearScripts();
    for (const RScriptSource& s : scripts)
        SetScript(s.index, std::make_unique<CScript>(s.name, s.text));
}

bool Runner_CompileScripts() {
    return CompileScripts();
}

} // namespace quarrow
