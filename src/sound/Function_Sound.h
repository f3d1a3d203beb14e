// The script functions of sounds, music, effects, 3D sound, CD audio and media commands, the
// sound resource functions and the sound and CD actions.
#pragma once

#include "script/Function_Table.h"

#include <span>

namespace quarrow {

std::span<const RFunctionImpl> SoundFunctions();         // family Function_Sound
std::span<const RFunctionImpl> SoundResourceFunctions(); // family Function_Resource
std::span<const RFunctionImpl> SoundActionFunctions();   // family Function_Action

} // namespace quarrow
