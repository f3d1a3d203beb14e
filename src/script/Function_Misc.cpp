#include "script/Function_Misc.h"

#include "data/Support_Real.h"
#include "data/Text_Encoding.h"
#include "script/Code_Error.h"
#include "script/Function_Math.h"
#include "script/Script_State.h"

#include <iostream>

namespace quarrow {

namespace {

void F_show_debug_message(CInstance*, CInstance*, int, RValue&, RValue* a) {
    std::string text = DebugMessageText(a[0]);
    const std::function<void(const std::string&)>& hook = ScriptState().debugHook;
    if (hook) {
        hook(text);
        return;
    }
    // Flushed line by line, so a run that is stopped loses nothing it printed.
    std::cout << Windows1252ToUtf8(NormalizeLineEnds(text)) << '\n' << std::flush;
}

// The error report beside the debug message: both are the error display's script side.
void F_show_error(CInstance*, CInstance*, int, RValue&, RValue* a) {
    ReportRuntimeError(a[0].Str(), RealIsTrue(a[1].Real()));
}

constexpr RFunctionImpl kFunctions[] = {
    {"show_debug_message", F_show_debug_message},
    {"show_error", F_show_error},
};

} // namespace

std::string DebugMessageText(const RValue& value) {
    return value.IsString() ? std::string(value.Str()) : RealToText(value.Real());
}

std::function<void(const std::string&)>& DebugMessageHook() {
    return ScriptState().debugHook;
}

std::span<const RFunctionImpl> MiscFunctions() {
    return kFunctions;
}

} // namespace quarrow
