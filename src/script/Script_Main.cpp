#include "script/Script_Main.h"

#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"

#include <utility>
#include <vector>

namespace quarrow {

namespace {

// Shared so that a script replaced or deleted by the code running inside it lives until
// that call returns.
std::vector<std::shared_ptr<CScript>> g_scripts;

} // namespace

int ScriptCount() {
    return int(g_scripts.size());
}

void SetScript(int index, std::unique_ptr<CScript> script) {
    if (index < 0) return;
    if (size_t(index) >= g_scripts.size()) g_scripts.resize(size_t(index) + 1);
    g_scripts[size_t(index)] = std::move(script);
}

int AddScript(std::unique_ptr<CScript> script) {
    g_scripts.push_back(std::move(script));
    return int(g_scripts.size() - 1);
}

void ClearScripts() {
    g_scripts.clear();
}

CScript* Script(int index) {
    if (index < 0 || size_t(index) >= g_scripts.size()) return nullptr;
    return g_scripts[size_t(index)].get();
}

bool ScriptExists(int index) {
    return Script(index) != nullptr;
}

std::string ScriptName(int index) {
    const CScript* s = Script(index);
    return s ? s->Name() : "<undefined>";
}

int ScriptIndex(std::string_view name) {
    for (size_t i = 0; i < g_scripts.size(); ++i)
        if (g_scripts[i] && g_scripts[i]->Name() == name) return int(i);
    return -1;
}

bool CallScript(int index, CInstance* self, CInstance* other, RValue (&args)[kMaxArguments],
                int argc, RValue& result) {
    if (index < 0 || size_t(index) >= g_scripts.size() || !g_scripts[size_t(index)]) return false;
    std::shared_ptr<CScript> script = g_scripts[size_t(index)];
    // The script runs on its own argument array (args, whose slots from argc on are 0), so
    // the caller's arguments come back after the call whatever the script did to them.
    for (int i = argc; i < kMaxArguments; ++i) args[i].SetReal(0);
    RValue* saved = SwapArgumentSlots(args);
    result.SetReal(0);
    bool ok = ExecuteInScript(script->Code(), self, other, result);
    if (!ok) PrefixLastCodeError("In script " + script->Name() + ":\r");
    SwapArgumentSlots(saved);
    return ok;
}

bool CompileScripts() {
    for (size_t i = 0; i < g_scripts.size(); ++i) {
        std::shared_ptr<CScript> s = g_scripts[i];
        if (!s || s->Code().Compiled()) continue;
        if (!s->Code().Compile()) {
            ShowError("COMPILATION ERROR in Script: " + s->Name() + "\r" + LastCodeError(), true);
            return false;
        }
    }
    return true;
}

} // namespace quarrow
