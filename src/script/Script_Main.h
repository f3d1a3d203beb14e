// The game's scripts and how they are called.
#pragma once

#include "data/Script_Class.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"
#include "script/Code_Main.h"
#include "script/Code_Op.h"
#include "script/Script_State.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CInstance;

// The script table: slots may be empty (deleted scripts).
int ScriptCount();
// Puts a script into slot `index` (growing the table), replacing what was there; a null
// script empties the slot.
void SetScript(int index, std::unique_ptr<CScript> script);
int AddScript(std::unique_ptr<CScript> script);
void ClearScripts();
inline CScript* Script(int index) {
    return ScriptState().Script(index);
}
bool ScriptExists(int index);
std::string ScriptName(int index);
// Index of the first existing script with exactly this name, or -1.
int ScriptIndex(std::string_view name);

// Runs script `index` with `args` (an array of 16, the first `argc` set) as its argument
// slots; the caller's slots are back when it returns. False when the script does not exist or
// stopped with an error; the recorded error then carries the "In script" prefix and result is the
// string "ERROR".
// Kept inline so that the interpreter's script calls run it without further calls.
inline bool CallScript(CScriptState& state, int index, CInstance* self, CInstance* other,
                       RValue (&args)[kMaxArguments], int argc, RValue& result);
inline bool CallScript(int index, CInstance* self, CInstance* other, RValue (&args)[kMaxArguments],
                       int argc, RValue& result) {
    return CallScript(ScriptState(), index, self, other, args, argc, result);
}

// Compiles every existing script in index order; the first failure is reported as a fatal
// error and answers false.
bool CompileScripts();

namespace detail {
void PrefixScriptError(const CScript& script);
void EndRetiredCall(CScriptState& state, CScript* script);
} // namespace detail

inline bool CallScript(CScriptState& state, int index, CInstance* self, CInstance* other,
                       RValue (&args)[kMaxArguments], int argc, RValue& result) {
    CScript* script = state.Script(index);
    if (!script) return false;
    ++script->runningCalls;
    // The script runs on its own argument array (args, whose slots from argc on read 0), so
    // the caller's arguments come back after the call whatever the script did to them. Only
    // the slots its code can read are cleared.
    const int read =
        script->Code().Compiled() ? int(script->Code().Program().argumentsRead) : kMaxArguments;
    for (int i = argc; i < read; ++i) args[i].SetReal(0);
    RValue* saved = state.currentArguments;
    state.currentArguments = args;
    result.SetReal(0);
    const bool ok = ExecuteInScript(state, script->Code(), self, other, result);
    if (!ok) detail::PrefixScriptError(*script);
    state.currentArguments = saved;
    if (--script->runningCalls == 0 && script->retired) detail::EndRetiredCall(state, script);
    return ok;
}

} // namespace quarrow
