// A modal message box on the desktop, for windowed runs before the game's own forms exist.
#pragma once

#include <string>

namespace quarrow::platform {

// Shows `text` (UTF-8) with the given title; returns false when no desktop can show it.
bool ShowMessageBox(const std::string& title, const std::string& text);

} // namespace quarrow::platform
