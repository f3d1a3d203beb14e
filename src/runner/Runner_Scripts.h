// The game's scripts entering the script engine's table. Kept apart from the game data, whose
// script record shares its class name with the engine's prepared script.
#pragma once

#include <string>
#include <vector>

namespace quarrow {

struct RScriptSource {
    int index = 0;
    std::string name;
    std::string text;
};

// Empties the table, then puts each script into its slot (the others stay empty).
void Runner_InstallScripts(const std::vector<RScriptSource>& scripts);
// Compiles them in index order; the first failure is shown as a fatal error and answers false.
bool Runner_CompileScripts();

} // namespace quarrow
