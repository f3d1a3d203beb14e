/*
 * Keeps the function registry inside a script state, turns names into function ids and swaps the
 * current argument slots. Ids fall into three ranges: registry positions from 0, scripts from
 * kFirstScriptFunction and extension functions from kFirstExtensionFunction. FindFunction tries
 * scripts first, then the extension `find` hook, then the registry. DeclaredArgCount picks its
 * source by the same ranges. The argument slots are a pointer in the state that script calls swap
 * and later restore.
 */
#include "script/Code_Function.h"

#include "script/Script_Main.h"
#include "script/Script_State.h"

#include <vector>

namespace quarrow {

int32_t RegisterFunction(std::string_view name, FunctionHandler handler, int32_t argc,
                         bool implemented) {
    return RegisterFunction(ScriptState(), name, handler, argc, implemented);
}

int32_t RegisterFunction(CScriptState& state, std::string_view name, FunctionHandler handler,
                         int32_t argc, bool implemented) {
    RFunction f;
    // Names longer than 64 characters are cut, so two long names that share their first 64
    // characters collide.
    f.name = std::string(name.substr(0, 64));
    f.handler = handler;
    f.argc = argc;
    f.implemented = implemented;
    int32_t id = int32_t(state.functions.size());
    state.functionIndex.emplace(f.name, id); // the first of equal names is the one found
    state.functions.push_back(std::move(f));
    return id;
}

int FunctionCount() {
    return int(ScriptState().functions.size());
}

const RFunction* Function(int32_t id) {
    const std::vector<RFunction>& functions = ScriptState().functions;
    if (id < 0 || size_t(id) >= functions.size()) return nullptr;
    return &functions[size_t(id)];
}

int32_t FindFunction(std::string_view name) {
    int s = ScriptIndex(name);
    // Script 3 gets the id 100003.
    if (s >= 0) return kFirstScriptFunction + s;
    const RExtensionHooks& extensions = ScriptState().extensions;
    if (extensions.find) {
        int e = extensions.find(name);
        if (e >= 0) return kFirstExtensionFunction + e;
    }
    return FindBuiltInFunction(name);
}

int32_t FindBuiltInFunction(std::string_view name) {
    const auto& index = ScriptState().functionIndex;
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

int32_t DeclaredArgCount(int32_t id) {
    // The extension range is tested first because it lies above the script range and would
    // otherwise be taken for a script.
    if (id >= kFirstExtensionFunction) {
        const RExtensionHooks& extensions = ScriptState().extensions;
        return extensions.argCount ? extensions.argCount(id - kFirstExtensionFunction)
                                   : kNoSuchFunction;
    }
    // Script ids answer -1, the same value a built-in uses for "any number of arguments".
    if (id >= kFirstScriptFunction) return -1;
    const RFunction* f = Function(id);
    // A negative id, or one between the registry size and kFirstScriptFunction, finds no entry and
    // yields kNoSuchFunction.
    return f ? f->argc : kNoSuchFunction;
}

RExtensionHooks& ExtensionHooks() {
    return ScriptState().extensions;
}

RValue* BaseArgumentSlots() {
    return ScriptState().arguments;
}

RValue* ArgumentSlots() {
    return ScriptState().currentArguments;
}

// The caller keeps the returned pointer and passes it back after the call.
RValue* SwapArgumentSlots(RValue* slots) {
    CScriptState& state = ScriptState();
    RValue* old = state.currentArguments;
    state.currentArguments = slots;
    return old;
}
bool& ArgumentRelative() {
    return ScriptState().argumentRelative;
}

} // namespace quarrow
