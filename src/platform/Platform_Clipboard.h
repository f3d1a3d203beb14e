// The desktop's clipboard text (UTF-8), through SDL; it needs the video subsystem a window
// has started, and without one holds nothing and takes nothing.
#pragma once

#include <string>

namespace quarrow::platform {

bool Clipboard_SetText(const std::string& utf8);
std::string Clipboard_GetText();
bool Clipboard_HasText();

} // namespace quarrow::platform
