/*
 * Keeps the current state's script table: slots are set, added, cleared, looked up by index or by
 * name, and compiled in index order. A script taken out of its slot while a call of it runs goes
 * to the state's retired list instead of being freed. CallScript releases it through
 * EndRetiredCall when its last running call ends; a script with no running call is freed at once.
 */
#include "script/Script_Main.h"

#include "script/Code_Compile.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"

#include <utility>
#include <vector>

namespace quarrow {

CScript::CScript(std::string_view name, std::string_view text)
    : text(text), name_(name), code_(std::make_shared<CCode>(text, false)) {}

namespace {

// A script leaving the table while a call of it runs lives until that call returns.
void Retire(CScriptState& state, std::unique_ptr<CScript> script) {
    // A null script, or one with no running call, is destroyed when `script` goes out of scope.
    if (script && script->runningCalls > 0) {
        script->retired = true;
        state.retired.push_back(std::move(script));
    }
}

} // namespace

int ScriptCount() {
    return int(ScriptState().scripts.size());
}

void SetScript(int index, std::unique_ptr<CScript> script) {
    if (index < 0) return;
    CScriptState& state = ScriptState();
    // Growing fills the new slots with null, which are empty slots.
    if (size_t(index) >= state.scripts.size()) state.scripts.resize(size_t(index) + 1);
    Retire(state, std::move(state.scripts[size_t(index)]));
    state.scripts[size_t(index)] = std::move(script);
}

int AddScript(std::unique_ptr<CScript> script) {
    CScriptState& state = ScriptState();
    state.scripts.push_back(std::move(script));
    // The new script's index is the table's old size.
    return int(state.scripts.size() - 1);
}

void ClearScripts() {
    CScriptState& state = ScriptState();
    for (auto& s : state.scripts) Retire(state, std::move(s));
    state.scripts.clear();
}

bool ScriptExists(int index) {
    return Script(index) != nullptr;
}

std::string ScriptName(int index) {
    const CScript* s = Script(index);
    // An empty or out-of-range slot gives the placeholder name.
    return s ? s->Name() : "<undefined>";
}

int ScriptIndex(std::string_view name) {
    const std::vector<std::unique_ptr<CScript>>& scripts = ScriptState().scripts;
    for (size_t i = 0; i < scripts.size(); ++i)
        if (scripts[i] && scripts[i]->Name() == name) return int(i);
    return -1;
}

namespace detail {

void PrefixScriptError(const CScript& script) {
    PrefixLastCodeError("In script " + script.Name() + ":\r");
}

void EndRetiredCall(CScriptState& state, CScript* script) {
    for (auto it = state.retired.begin(); it != state.retired.end(); ++it) {
        if (it->get() == script) {
            // Erasing the owning pointer frees the script; only the first match is removed.
            state.retired.erase(it);
            break;
        }
    }
}

} // namespace detail

bool CompileScripts() {
    const std::vector<std::unique_ptr<CScript>>& scripts = ScriptState().scripts;
    for (size_t i = 0; i < scripts.size(); ++i) {
        CScript* s = scripts[i].get();
        // Empty slots and compiled scripts are skipped, so a later call compiles only the rest;
        // after the first failure the remaining scripts stay uncompiled.
        if (!s || s->Code().Compiled()) continue;
        if (!s->Code().Compile()) {
            ShowError("COMPILATION ERROR in Script: " + s->Name() + "\r" + LastCodeError(), true);
            return false;
        }
    }
    return true;
}

} // namespace quarrow
