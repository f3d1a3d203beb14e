// `quarrow --info`: what a game holds, one line per setting and per resource slot.
#pragma once

#include "data/Game_Data.h"

#include <ostream>
#include <string>

namespace quarrow {

void Runner_PrintInfo(const CGameData& game, const std::string& path, std::ostream& out);

// The built-in functions that the game's code calls (in scripts, actions, creation codes,
// trigger conditions, constants, extension code and library code) and that are not
// implemented yet, by name with the number of places that call each:
// "function_not_implemented NAME COUNT". Asks the function registry, which must be filled.
void Runner_PrintCompatibility(const CGameData& game, std::ostream& out);

// A game text (Windows-1252) as a double-quoted UTF-8 string with \ " and control characters
// escaped, so a listing line always stays one line.
std::string QuoteGameText(const std::string& text);

} // namespace quarrow
