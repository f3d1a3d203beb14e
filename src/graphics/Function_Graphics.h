// The graphics functions of the scripts, offered to the registry by area; each list lives
// in the unit named beside it.
#pragma once

#include "script/Function_Table.h"

#include <span>
#include <string>

namespace quarrow {

std::span<const RFunctionImpl> DrawFunctions();   // Function_Graphics.cpp
std::span<const RFunctionImpl> ImageFunctions();  // Function_Image.cpp
std::span<const RFunctionImpl> TextFunctions();   // Function_Text.cpp
std::span<const RFunctionImpl> WindowFunctions(); // Function_Window.cpp
std::span<const RFunctionImpl> TileFunctions();   // Function_Tile.cpp

} // namespace quarrow
