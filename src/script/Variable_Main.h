// The variable name table (names to ids), the table of built-in variables and the global
// scope with its `globalvar` marks.
#pragma once

#include "script/Variable_Class.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarrow {

class CInstance;
class CStream;

// Ids below this are built-in variables; user variables start at kFirstUserVariable.
constexpr int32_t kBuiltInVariableLimit = 10000;
constexpr int32_t kFirstUserVariable = 100000;
constexpr int kMaxBuiltInVariables = 500;

// ---- built-in variables ----

// The getter answers the value for the instance and combined array index; game-wide
// variables ignore the instance, scalars the index.
using BuiltInGetter = bool (*)(CInstance* inst, int32_t index, RValue& out);
using BuiltInSetter = bool (*)(CInstance* inst, int32_t index, const RValue& value);

struct RBuiltInVariable {
    std::string name;
    BuiltInGetter getter = nullptr;
    BuiltInSetter setter = nullptr;
    bool writable = false;
};

// Appends an entry; its id is its position. Answers the id, or -1 past the limit.
int RegisterVariable(std::string_view name, BuiltInGetter getter, BuiltInSetter setter,
                     bool writable);
int FindVariable(std::string_view name);
// Gives a registered variable its routines (the world provides most of them); false when the
// name is not registered.
bool SetBuiltInAccess(std::string_view name, BuiltInGetter getter, BuiltInSetter setter);
int BuiltInVariableCount();
namespace detail {
extern std::vector<RBuiltInVariable> g_builtInVariables;
}
// Null for an id outside the table; kept inline, as every read of a built-in asks it.
inline const RBuiltInVariable* BuiltInVariable(int32_t id) {
    if (id < 0 || size_t(id) >= detail::g_builtInVariables.size()) return nullptr;
    return &detail::g_builtInVariables[size_t(id)];
}
std::string VariableName(int32_t id);
// The getter; a missing getter or id reads the real 0.
RValue GetBuiltIn(CInstance* inst, int32_t id, int32_t index);
// False when the variable is read-only or unknown.
bool SetBuiltIn(CInstance* inst, int32_t id, int32_t index, const RValue& value);

// ---- names ----

int32_t IdOfName(std::string_view name);
std::string NameOfId(int32_t id);

// ---- global scope ----

void InitGlobals();
CVariableList& GlobalVariables();
void DeclareGlobalVar(int32_t id);
namespace detail {
extern std::vector<uint8_t> g_globalVarMarks;
}
// Asked on every read and write of a plain variable, so kept inline.
inline bool IsGlobalVar(int32_t id) {
    if (id < kFirstUserVariable) return false;
    size_t i = size_t(id - kFirstUserVariable);
    return i < detail::g_globalVarMarks.size() && detail::g_globalVarMarks[i] == 1;
}
bool GetGlobal(int32_t id, int32_t index, RValue& out);
void SetGlobal(int32_t id, int32_t index, const RValue& value);
void WriteGlobals(CStream& s);
// False on a version mismatch (the globals are then left as they were).
bool ReadGlobals(CStream& s);

} // namespace quarrow
