#include "script/Script_Main.h"

#include "script/Code_Compile.h"
#include "script/Code_Error.h"
#include "script/Code_Exec.h"
#include "script/Code_Function.h"

#include <utility>
#include <vector>

namespace quarrow {

namespace {

std::vector<std::unique_ptr<CScript>> g_scripts;
// Scripts replaced or deleted while a call of them was running; each is freed when its last
// running call returns.
std::vector<std::unique_ptr<CScript>> g_retired;

void Retire(std::unique_ptr<CScript> script) {
    if (script && script->runningCalls > 0) {
        script->retired = true;
        g_retired.push_back(std::move(script));
    }
}

} // namespace

int ScriptCount() {
    return int(g_scripts.size());
}

void SetScript(int index, std::unique_ptr<CScript> script) {
    if (index < 0) return;
    if (size_t(index) >= g_scripts.size()) g_scripts.resize(size_t(index) + 1);
    Retire(std::move(g_scripts[size_t(index)]));
    g_scripts[size_t(index)] = std::move(script);
}

int AddScript(std::unique_ptr<CScript> script) {
    g_scripts.push_back(std::move(script));
    return int(g_scripts.size() - 1);
}

void ClearScripts() {
    for (auto& s : g_scripts) Retire(std::move(s));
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
    CScript* script = Script(index);
    if (!script) return false;
    ++script->runningCalls;
    // The script runs on its own argument array (args, whose slots from argc on read 0), so
    // the caller's arguments come back after the call whatever the script did to them. Only
    // the slots its code can read are cleared.
    const int read =
        script->Code().Compiled() ? int(script->Code().Program().argumentsRead) : kMaxArguments;
    for (int i = argc; i < read; ++i) args[i].SetReal(0);
    RValue* saved = detail::g_currentArguments;
    detail::g_currentArguments = args;
    result.SetReal(0);
    bool ok = ExecuteInScript(script->Code(), self, other, result);
    if (!ok) PrefixLastCodeError("In script " + script->Name() + ":\r");
    detail::g_currentArguments = saved;
    if (--script->runningCalls == 0 && script->retired) {
        for (auto it = g_retired.begin(); it != g_retired.end(); ++it) {
            if (it->get() == script) {
                g_retired.erase(it);
                break;
            }
        }
    }
    return ok;
}

bool CompileScripts() {
    for (size_t i = 0; i < g_scripts.size(); ++i) {
        CScript* s = g_scripts[i].get();
        if (!s || s->Code().Compiled()) continue;
        if (!s->Code().Compile()) {
            ShowError("COMPILATION ERROR in Script: " + s->Name() + "\r" + LastCodeError(), true);
            return false;
        }
    }
    return true;
}

} // namespace quarrow
