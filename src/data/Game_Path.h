// File names as games give and see them: Windows-form paths in the game's code page
// (Windows-1252) on one side, host paths in UTF-8 on the other. The path mapper of the
// platform does the mapping; this is where the code pages meet it.
#pragma once

#include "platform/Platform_Path.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarrow {

// The host path of a file name from a game; nothing when it names no place here.
std::optional<std::string> GameHostPath(std::string_view name,
                                        platform::EPathUse use = platform::EPathUse::Any);

// A host path as the game sees it ("Z:\..."), in the game's code page. Characters the code
// page lacks become "?", as the original platform's narrow names show them.
std::string GameFormPath(std::string_view hostPath);

// A host file name (one part, no folder) in the game's code page, "?" likewise.
std::string GameFileName(std::string_view hostName);

} // namespace quarrow
