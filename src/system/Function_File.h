// The file, INI, settings-store, program and environment functions of the scripts.
#pragma once

#include "script/Function_Table.h"

#include <span>
#include <string>
#include <vector>

namespace quarrow {

namespace platform {
class CRegistryStore;
}

std::span<const RFunctionImpl> FileFunctions();
std::span<const RFunctionImpl> SettingsFunctions();
std::span<const RFunctionImpl> ProgramFunctions();

// The game key's store root of the registry functions for scripts ("Software\Quarrow\" + id).
std::string GameRegistryKey();

// The settings store of the current system state, opened on first use; null when it cannot
// be opened (which is said once).
platform::CRegistryStore* System_RegistryStore();

// Secure mode as the settings store says at start: on when
// "Software\Quarrow\Version 8\Preferences" holds "Warning" not 0 and "QuarrowRunning", when
// present, not 0. QUARROW_SECURE=1 in the environment turns it on as well. A store that cannot
// be opened leaves it off.
bool System_ReadSecureMode();

// The game's command line as host text: [0] the game file (seen as a game path), then the
// game's own arguments.
void System_SetParameters(std::vector<std::string> parameters);

} // namespace quarrow
