// What record readers need from the loader beyond their own bytes.
#pragma once

#include <functional>
#include <string>

namespace quarrow {

struct LoadContext {
    // Function id for an action's function name (scripts, extension functions, built-ins);
    // -1 when none matches.
    std::function<int(const std::string&)> resolveFunction;
    // Shows a message to the player and lets loading continue.
    std::function<void(const std::string&)> showMessage;
    // Image size of background `index`; false when that background does not exist.
    std::function<bool(int index, int& width, int& height)> backgroundSize;
    // The temporary folder (host path) where extension files are written.
    std::string tempDir;
};

} // namespace quarrow
