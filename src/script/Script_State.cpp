#include "script/Script_State.h"

#include "script/Constant_Main.h"
#include "script/Variable_BuiltIn.h"

namespace quarrow {

namespace detail {
CScriptState* g_scriptState = nullptr;
} // namespace detail

CScriptState::CScriptState(std::span<const RFunctionUnit> families) {
    RegisterBuiltInVariables(*this);
    if (auto it = builtInIndex.find("argument0"); it != builtInIndex.end())
        argument0Id = it->second;
    if (auto it = builtInIndex.find("argument"); it != builtInIndex.end())
        argumentArrayId = it->second;
    InitGlobals(*this);
    InitConstants(*this);
    // May refuse a family: the state is then never current.
    FillFunctionRegistry(*this, families);
    previous_ = detail::g_scriptState;
    detail::g_scriptState = this;
}

CScriptState::~CScriptState() {
    // States end in the reverse order of their making, and never while code runs.
    QUARROW_CHECK(detail::g_scriptState == this);
    QUARROW_CHECK(depth == 0 && aux.empty());
    detail::g_scriptState = previous_;
}

} // namespace quarrow
