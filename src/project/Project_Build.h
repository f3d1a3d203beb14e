// A game from a project folder: the manifest "project.yaml" with its code, image, sound and
// other files becomes the game data table that the writer stores and the loader reads.
#pragma once

#include "data/Game_Data.h"

#include <string>

namespace quarrow {

inline constexpr const char* kProjectManifest = "project.yaml";

// Fills `out` from the project in `folder`. False with `error` set to one complaint of the form
// "FILE:LINE: message" (FILE being folder + "/" + the project-relative name) otherwise.
bool BuildProject(const std::string& folder, CGameData& out, std::string& error);

} // namespace quarrow
