// Checking a built project's code as the runner will compile it, so a mistake stops the build
// with the project file and line instead of showing when the game runs.
#pragma once

#include "data/Game_Data.h"
#include "project/Project_Build.h"

#include <string>
#include <vector>

namespace quarrow {

// Compiles every site with the game's scripts, constants and resource names known (constants
// first, as the runner defines them before anything else compiles), running nothing. Each
// failure is a line "FILE:LINE: message" in the order of the sites.
std::vector<std::string> CheckProjectCode(CGameData& game, const std::vector<RCodeSite>& sites);

} // namespace quarrow
