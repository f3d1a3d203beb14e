/*
 * Implements the misc family of built-in script functions and hands them to the registry through
 * MiscFunctions, a table of name and handler pairs. Debug messages go to the current state's debug
 * hook or to standard output, and errors go to the runtime error report. execute_string and
 * execute_file compile text at run time and run it with the call's later arguments as its argument
 * slots, swapping the caller's slots out and back. The variable_* functions turn a name into a
 * variable id and zero to two indices into one combined index, then read or write a global or a
 * variable of the calling instance.
 */
#include "script/Function_Misc.h"

#include "data/Game_Path.h"
#include "data/Support_Real.h"
#include "data/Support_Stream.h"
#include "data/Text_Encoding.h"
#include "platform/Platform_Native.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Host.h"
#include "script/Code_Main.h"
#include "script/Function_Args.h"
#include "script/Function_Math.h"
#include "script/Script_State.h"
#include "script/Variable_Main.h"

#include <iostream>

namespace quarrow {

namespace {

void F_show_debug_message(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Strings pass through unchanged and reals are written as text, so the hook and standard
    // output get the same text.
    std::string text = DebugMessageText(a[0]);
    const std::function<void(const std::string&)>& hook = ScriptState().debugHook;
    // A set hook takes over completely, and nothing then reaches standard output.
    if (hook) {
        hook(text);
        return;
    }
    // Flushed line by line, so a run that is stopped loses nothing it printed.
    std::cout << Windows1252ToUtf8(NormalizeLineEnds(text)) << '\n' << std::flush;
}

// The error report beside the debug message: both are the error display's script side.
void F_show_error(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // The second argument is a real read as a truth value and passed on as the report's flag.
    ReportRuntimeError(a[0].Str(), RealIsTrue(a[1].Real()));
}

// ---- code from strings and files ----

// Runs `text` as a program whose arguments are the call's arguments after the first; the
// caller's argument slots are back afterwards.
void ExecuteText(std::string_view text, const char* what, CInstance* self, CInstance* other,
                 int argc, RValue& result, const RValue* a) {
    // Slots the call did not fill keep their default value; the call's later arguments are shifted
    // down by one, so a[1] becomes the program's first argument, and at most kMaxArguments are
    // copied.
    RValue slots[kMaxArguments];
    for (int i = 1; i < argc && i <= kMaxArguments; ++i) slots[i - 1] = a[i];
    std::string error;
    // On failure the compiler's message is in `error` and the result is left as the caller had it.
    std::unique_ptr<CCode> code = CompileCode(text, false, &error);
    if (!code) {
        ShowError(std::string("COMPILATION ERROR in ") + what + "\r" + error, false);
        return;
    }
    // The swap comes only after a successful compile, so a compilation error never touches the
    // caller's slots; the returned array is put back once execution returns.
    RValue* saved = SwapArgumentSlots(slots);
    RValue out;
    ExecuteAndReport(*code, self, other, out);
    SwapArgumentSlots(saved);
    // The output reaches result only after the caller's slots are back.
    result = std::move(out);
}

void F_execute_string(CInstance* self, CInstance* other, int argc, RValue& result, RValue* a) {
    const std::string text(a[0].Str());
    ExecuteText(text, "string to be executed", self, other, argc, result, a);
}

// The file's lines, each followed by a carriage return (lines end at LF, CR LF or CR).
std::optional<std::string> ReadLines(std::string_view name) {
    // A name with no host path, or a file that fails to load, answers nullopt; an empty file
    // answers an empty string.
    std::optional<std::string> path = GameHostPath(name, platform::EPathUse::Reading);
    CStream file;
    if (!path || !file.LoadFromFile(*path)) return std::nullopt;
    const std::vector<uint8_t>& bytes = file.Bytes();
    std::string out;
    out.reserve(bytes.size() + 1);
    // Example: bytes "a\r\nb\nc" give "a\rb\rc\r", because the CR LF pair and the lone LF each
    // become one CR and the final line end is added below.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = char(bytes[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            out += '\r';
        } else {
            out += c;
        }
    }
    // A file that already ends in a line end gets no second CR, so "a\n" gives "a\r".
    if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') out += '\r';
    return out;
}

void F_execute_file(CInstance* self, CInstance* other, int argc, RValue& result, RValue* a) {
    // An unreadable file reports an error and leaves the result untouched; otherwise it runs as
    // execute_string does, with a file label in compilation errors.
    std::optional<std::string> text = ReadLines(a[0].Str());
    if (!text) {
        ReportRuntimeError("Trying to execute non-existing file.", false);
        return;
    }
    ExecuteText(*text, "file to be executed", self, other, argc, result, a);
}

// ---- variables by name ----

// The combined index of one or two array indices; false, after the error, when one cannot be.
bool VariableIndex(const RValue* a, int first, int count, int32_t& index) {
    // With no indices the combined index is 0, the plain variable.
    index = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t k = RoundToInt64(a[first + i].Real());
        if (k < 0 || k >= CVariableList::kRowLength) {
            ReportRuntimeError(k < 0 ? "Negative array index" : "Array index >= 32000", false);
            return false;
        }
        // Row-major: indices 2 and 5 give 2 * kRowLength + 5, and a single index 7 gives 7.
        index = index * CVariableList::kRowLength + int32_t(k);
    }
    return true;
}

CVariableList* SelfVariables(CInstance* self) {
    IInstanceHost* host = InstanceHost();
    // Null when there is no self or no instance host, which the callers treat as the variable not
    // being found.
    return self && host ? &host->Variables(self) : nullptr;
}

// A global by name: the global list also holds names of built-in variables as plain ones.
void GlobalGet(const RValue* a, int indices, RValue& result) {
    int32_t index;
    // The indices follow the name from argument 1; a bad index or an unknown global leaves the
    // result untouched.
    if (!VariableIndex(a, 1, indices, index)) return;
    RValue v;
    if (GetGlobal(IdOfName(a[0].Str()), index, v)) result = std::move(v);
}

void GlobalSet(const RValue* a, int indices) {
    int32_t index;
    if (!VariableIndex(a, 1, indices, index)) return;
    // The value is the argument right after the indices: a[1] for a plain variable, a[3] with two
    // indices.
    SetGlobal(IdOfName(a[0].Str()), index, a[1 + indices]);
}

// Self's variable by name: a built-in one through its routines.
void LocalGet(CInstance* self, const RValue* a, int indices, RValue& result) {
    int32_t index;
    if (!VariableIndex(a, 1, indices, index)) return;
    const int32_t id = IdOfName(a[0].Str());
    // Ids below kBuiltInVariableLimit are built-in variables, read through GetBuiltIn rather than
    // the instance's list; without self nothing is read.
    if (id < kBuiltInVariableLimit) {
        if (self) result = GetBuiltIn(self, id, index);
        return;
    }
    RValue v;
    if (CVariableList* list = SelfVariables(self); list && list->GetValue(id, index, v))
        result = std::move(v);
}

void LocalSet(CInstance* self, const RValue* a, int indices) {
    int32_t index;
    if (!VariableIndex(a, 1, indices, index)) return;
    const int32_t id = IdOfName(a[0].Str());
    const RValue& value = a[1 + indices];
    if (id < kBuiltInVariableLimit) {
        if (self) SetBuiltIn(self, id, index, value); // a read-only one stays as it is
        return;
    }
    // Without self or an instance host the write is dropped.
    if (CVariableList* list = SelfVariables(self)) list->SetValue(id, index, value);
}

void F_variable_global_exists(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    RValue v;
    // Only index 0 is tried, so the answer is 1 exactly when that read succeeds.
    result.SetReal(GetGlobal(IdOfName(a[0].Str()), 0, v) ? 1 : 0);
}

void F_variable_local_exists(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    const int32_t id = IdOfName(a[0].Str());
    const CVariableList* list = SelfVariables(self);
    // Every built-in id counts as existing, even without self; a user name needs an entry in
    // self's list.
    result.SetReal(id < kBuiltInVariableLimit || (list && list->Find(id) >= 0) ? 1 : 0);
}

void F_variable_global_get(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GlobalGet(a, 0, result);
}

void F_variable_global_array_get(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GlobalGet(a, 1, result);
}

void F_variable_global_array2_get(CInstance*, CInstance*, int, RValue& result, RValue* a) {
    GlobalGet(a, 2, result);
}

void F_variable_global_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    GlobalSet(a, 0);
}

void F_variable_global_array_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    GlobalSet(a, 1);
}

void F_variable_global_array2_set(CInstance*, CInstance*, int, RValue&, RValue* a) {
    GlobalSet(a, 2);
}

void F_variable_local_get(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    LocalGet(self, a, 0, result);
}

void F_variable_local_array_get(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    LocalGet(self, a, 1, result);
}

void F_variable_local_array2_get(CInstance* self, CInstance*, int, RValue& result, RValue* a) {
    LocalGet(self, a, 2, result);
}

void F_variable_local_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    LocalSet(self, a, 0);
}

void F_variable_local_array_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    LocalSet(self, a, 1);
}

void F_variable_local_array2_set(CInstance* self, CInstance*, int, RValue&, RValue* a) {
    LocalSet(self, a, 2);
}

// ---- the process ----

// Priority classes and thread priorities become niceness steps: idle, lowest, below normal,
// normal, above normal, highest, time-critical.
void F_set_program_priority(CInstance*, CInstance*, int, RValue&, RValue* a) {
    // Index p + 3 maps -3 to 19 and 3 to -20, and 0 to 0.
    static constexpr int kNiceness[] = {19, 10, 5, 0, -5, -10, -20};
    const int32_t p = ArgInt(a, 0);
    // Any value outside -3 to 3 gives niceness 0.
    platform::SetThreadNiceness(p >= -3 && p <= 3 ? kNiceness[p + 3] : 0);
}

// Each name must be in the built-in table, once, under the family this table is offered with, or
// FillFunctionRegistry refuses the whole table.
constexpr RFunctionImpl kFunctions[] = {
    {"show_debug_message", F_show_debug_message},
    {"show_error", F_show_error},
    {"execute_string", F_execute_string},
    {"execute_file", F_execute_file},
    {"variable_global_exists", F_variable_global_exists},
    {"variable_local_exists", F_variable_local_exists},
    {"variable_global_get", F_variable_global_get},
    {"variable_global_array_get", F_variable_global_array_get},
    {"variable_global_array2_get", F_variable_global_array2_get},
    {"variable_global_set", F_variable_global_set},
    {"variable_global_array_set", F_variable_global_array_set},
    {"variable_global_array2_set", F_variable_global_array2_set},
    {"variable_local_get", F_variable_local_get},
    {"variable_local_array_get", F_variable_local_array_get},
    {"variable_local_array2_get", F_variable_local_array2_get},
    {"variable_local_set", F_variable_local_set},
    {"variable_local_array_set", F_variable_local_array_set},
    {"variable_local_array2_set", F_variable_local_array2_set},
    {"set_program_priority", F_set_program_priority},
};

} // namespace

std::string DebugMessageText(const RValue& value) {
    return value.IsString() ? std::string(value.Str()) : RealToText(value.Real());
}

// Returned by reference so a caller can set or clear the hook; it belongs to the current state and
// ends with it.
std::function<void(const std::string&)>& DebugMessageHook() {
    return ScriptState().debugHook;
}

std::span<const RFunctionImpl> MiscFunctions() {
    return kFunctions;
}

} // namespace quarrow
