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

namespace detail {
std::vector<std::unique_ptr<CScript>> g_scripts;
} // namespace detail
using detail::g_scripts;

namespace {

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

namespace detail {

void PrefixScriptError(const CScript& script) {
    PrefixLastCodeError("In script " + script.Name() + ":\r");
}

void EndRetiredCall(CScript* script) {
    for (auto it = g_retired.begin(); it != g_retired.end(); ++it) {
        if (it->get() == script) {
            g_retired.erase(it);
            break;
        }
    }
}

} // namespace detail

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
