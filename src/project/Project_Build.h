// A game from a project folder: the manifest "project.yaml" with its code, image, sound and
// other files becomes the game data table that the writer stores and the loader reads.
#pragma once

#include "data/Game_Data.h"

#include <string>
#include <vector>

namespace quarrow {

inline constexpr const char* kProjectManifest = "project.yaml";

// A piece of code of the project as the game stores it, and where it was written: the first
// line of its text in a project file.
struct RCodeSite {
    enum Kind { kProgram, kExpression, kConstant };
    Kind kind = kProgram;
    std::string text;
    std::string name; // a constant's
    std::string file;
    int line = 1;
};

// Fills `out` from the project in `folder`. False with `error` set to one complaint of the form
// "FILE:LINE: message" (FILE being folder + "/" + the project-relative name) otherwise. With
// `sites`, every piece of code the game compiles is listed there.
bool BuildProject(const std::string& folder, CGameData& out, std::string& error,
                  std::vector<RCodeSite>* sites = nullptr);

} // namespace quarrow
