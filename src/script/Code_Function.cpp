#include "script/Code_Function.h"

#include "script/Script_Main.h"

#include <map>
#include <vector>

namespace quarrow {

namespace detail {
// The slots in use: a running script's own argument array, or the base slots.
RValue* g_currentArguments = nullptr;
} // namespace detail
using detail::g_currentArguments;

namespace {

std::vector<RFunction> g_functions;
std::map<std::string, int32_t, std::less<>> g_functionIndex;
RExtensionHooks g_extensions;
RValue g_arguments[kMaxArguments];
bool g_argumentRelative = false;

} // namespace

int32_t RegisterFunction(std::string_view name, FunctionHandler handler, int32_t argc,
                         bool implemented) {
    RFunction f;
    f.name = std::string(name.substr(0, 64));
    f.handler = handler;
    f.argc = argc;
    f.implemented = implemented;
    int32_t id = int32_t(g_functions.size());
    g_functionIndex.emplace(f.name, id); // the first of equal names is the one found
    g_functions.push_back(std::move(f));
    return id;
}

int FunctionCount() {
    return int(g_functions.size());
}

const RFunction* Function(int32_t id) {
    if (id < 0 || size_t(id) >= g_functions.size()) return nullptr;
    return &g_functions[size_t(id)];
}

int32_t FindFunction(std::string_view name) {
    int s = ScriptIndex(name);
    if (s >= 0) return kFirstScriptFunction + s;
    if (g_extensions.find) {
        int e = g_extensions.find(name);
        if (e >= 0) return kFirstExtensionFunction + e;
    }
    return FindBuiltInFunction(name);
}

int32_t FindBuiltInFunction(std::string_view name) {
    auto it = g_functionIndex.find(name);
    return it == g_functionIndex.end() ? -1 : it->second;
}

int32_t DeclaredArgCount(int32_t id) {
    if (id >= kFirstExtensionFunction)
        return g_extensions.argCount ? g_extensions.argCount(id - kFirstExtensionFunction)
                                     : kNoSuchFunction;
    if (id >= kFirstScriptFunction) return -1;
    const RFunction* f = Function(id);
    return f ? f->argc : kNoSuchFunction;
}

RExtensionHooks& ExtensionHooks() {
    return g_extensions;
}

RValue* BaseArgumentSlots() {
    return g_arguments;
}

RValue* SwapArgumentSlots(RValue* slots) {
    RValue* old = ArgumentSlots();
    g_currentArguments = slots;
    return old;
}
bool& ArgumentRelative() {
    return g_argumentRelative;
}

} // namespace quarrow
