// The graphics functions of the scripts, offered to the registry by area; each list lives
// in the unit named beside it.
#pragma once

#include "script/Function_Table.h"

#include <cstdint>
#include <span>
#include <string>

namespace quarrow {

std::span<const RFunctionImpl> DrawFunctions();       // Function_Graphics.cpp
std::span<const RFunctionImpl> ImageFunctions();      // Function_Image.cpp
std::span<const RFunctionImpl> TextFunctions();       // Function_Text.cpp
std::span<const RFunctionImpl> WindowFunctions();     // Function_Window.cpp
std::span<const RFunctionImpl> WindowMiscFunctions(); // Function_Window.cpp
std::span<const RFunctionImpl> TileFunctions();       // Function_Tile.cpp
std::span<const RFunctionImpl> ActionDrawFunctions(); // Function_Action_Draw.cpp
std::span<const RFunctionImpl> GridDrawFunctions();   // Motion_Grid_Draw.cpp
std::span<const RFunctionImpl> D3DFunctions();        // Function_3D.cpp
std::span<const RFunctionImpl> SurfaceFunctions();    // Function_Surface.cpp
std::span<const RFunctionImpl> TransitionFunctions(); // Function_Surface.cpp

// Function_Particles.cpp: the particle functions and the particle and effect actions.
std::span<const RFunctionImpl> ParticleFunctions();
std::span<const RFunctionImpl> ParticleActionFunctions();

// Saves the part (x, y, w, h) of the drawing region under a script file name; an empty name
// is reported. False when nothing was saved.
bool SaveScreen(const RValue& name, int32_t x, int32_t y, int32_t w, int32_t h);

} // namespace quarrow
