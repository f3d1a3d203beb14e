// Functions that reach into the language and the host: the debug message and the error report
// of scripts, code run from strings and files, variables by name and the process priority.
#pragma once

#include "script/Function_Table.h"
#include "script/Variable_Class.h"

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace quarrow {

// The text `show_debug_message` shows for a value: a string unchanged, a real as `string`
// writes it.
std::string DebugMessageText(const RValue& value);

// Where debug messages go: one call per message. Unset, each message is one line of standard
// output (line ends as LF, Windows-1252 as UTF-8); the debug window takes them over later.
std::function<void(const std::string&)>& DebugMessageHook();

// The handlers of this unit.
std::span<const RFunctionImpl> MiscFunctions();

} // namespace quarrow
