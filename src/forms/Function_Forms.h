// The dialog functions of the scripts: messages, questions, input, menus, the message box's
// settings, the highscore table, the clipboard, and the actions that show them.
#pragma once

#include "script/Function_Table.h"

#include <span>

namespace quarrow {

std::span<const RFunctionImpl> FormFunctions();       // Function_Interaction
std::span<const RFunctionImpl> FormMiscFunctions();   // Function_Misc
std::span<const RFunctionImpl> FormActionFunctions(); // Function_Action

} // namespace quarrow
