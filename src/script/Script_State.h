// CScriptState: everything the script engine keeps while a game (or a test) runs, in one
// owner. Its creator makes one per run; destroying it is the reset. While it lives it is the
// current state, which the built-in functions (whose signature carries no state) and the
// engine's free functions reach; the interpreter holds it by reference.
#pragma once

#include "data/Script_Class.h"
#include "data/Support_Assert.h"
#include "script/Code_Error.h"
#include "script/Code_Function.h"
#include "script/Code_Phase2.h"
#include "script/Code_Stack.h"
#include "script/Extension_Main.h"
#include "script/Function_Table.h"
#include "script/Support_DLL.h"
#include "script/Variable_Class.h"
#include "script/Variable_Main.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace quarrow {

class IInstanceHost;

class CScriptState {
  public:
    // Registers the built-in variables and constants, then fills the function registry from
    // the handler tables of `families`, offered in their order (see FillFunctionRegistry,
    // which throws when one is refused), and becomes the current state.
    explicit CScriptState(std::span<const RFunctionUnit> families = {});
    // The state current before this one is current again.
    ~CScriptState();
    CScriptState(const CScriptState&) = delete;
    CScriptState& operator=(const CScriptState&) = delete;

    // ---- the interpreter ----
    RegisterStack registers;
    std::vector<AuxSlot> aux;
    IInstanceHost* host = nullptr;
    // Nesting of running executions, and the stack address where the outermost one began.
    int depth = 0;
    uintptr_t stackBase = 0;
    // Loop iterations left to all executions; negative: no bound.
    int64_t loopBudget = -1;
    // The value a local's register holds until the local is first written: told apart by its
    // text's address.
    const RValue undefinedLocal{"<undefined local>"};

    // ---- built-in functions and arguments ----
    std::vector<RFunction> functions;
    std::map<std::string, int32_t, std::less<>> functionIndex;
    RExtensionHooks extensions;
    // The base argument slots and the slots in use (a running script's own array, or these).
    RValue arguments[kMaxArguments];
    RValue* currentArguments = arguments;
    bool argumentRelative = false;

    // ---- functions of native libraries and of extension packages ----
    RExternalTable externals;
    RExtensionTable extensionTable;

    // ---- scripts ----
    std::vector<std::unique_ptr<CScript>> scripts;
    // Scripts replaced or deleted while a call of them was running; each is freed when its
    // last running call returns.
    std::vector<std::unique_ptr<CScript>> retired;

    // ---- variables ----
    std::vector<RBuiltInVariable> builtIns;
    std::map<std::string, int, std::less<>> builtInIndex;
    // User variable names; the id of names[i] is kFirstUserVariable + i.
    std::vector<std::string> names;
    std::map<std::string, int32_t, std::less<>> nameIndex;
    CVariableList globals;
    std::vector<uint8_t> globalVarMarks;
    bool uninitializedAsZero = false;
    // Ids of `argument0` and `argument`, which the compiler asks about often.
    int argument0Id = -1;
    int argumentArrayId = -1;

    // ---- constants ----
    struct RConstant {
        std::string name;
        RValue value;
    };
    std::vector<RConstant> constants;
    std::map<std::string, size_t, std::less<>> latestConstant; // name -> its latest entry

    // ---- errors ----
    RErrorSettings errorSettings;
    RErrorContext errorContext;
    RErrorHooks errorHooks;
    bool recorded = false;
    std::string lastCodeError;
    // The recorded error's line in its code (1 for an expression) and the bare message,
    // for tools that name the line in their own terms.
    int recordedLine = 0;
    std::string recordedMessage;
    // Frames put in front of the recorded error: the innermost ones go straight into the
    // text, the outermost wait here, and those between are only counted.
    int framesPrefixed = 0;
    std::vector<std::string> outerFrames; // outermost last
    int64_t framesLeftOut = 0;
    bool errorOccurred = false;
    std::string errorLast;
    bool aborting = false;
    bool logStarted = false;

    // ---- the compiler and the language's functions ----
    NameLookup resourceLookup;
    uint32_t seed = 0;
    std::function<void(const std::string&)> debugHook;

    // Asked on every script call, read and write of a plain variable, so kept inline.
    CScript* Script(int index) const {
        if (index < 0 || size_t(index) >= scripts.size()) return nullptr;
        return scripts[size_t(index)].get();
    }
    bool IsGlobalVar(int32_t id) const {
        if (id < kFirstUserVariable) return false;
        const size_t i = size_t(id - kFirstUserVariable);
        return i < globalVarMarks.size() && globalVarMarks[i] == 1;
    }
    const RBuiltInVariable* BuiltInVariable(int32_t id) const {
        if (id < 0 || size_t(id) >= builtIns.size()) return nullptr;
        return &builtIns[size_t(id)];
    }
    bool IsUndefinedLocal(const RValue& v) const {
        return v.IsString() && v.Str().data() == undefinedLocal.Str().data();
    }

  private:
    CScriptState* previous_;
};

namespace detail {
extern CScriptState* g_scriptState;
}

// The current state; there must be one.
inline CScriptState& ScriptState() {
    QUARROW_CHECK(detail::g_scriptState != nullptr);
    return *detail::g_scriptState;
}
inline bool HasScriptState() {
    return detail::g_scriptState != nullptr;
}

} // namespace quarrow
