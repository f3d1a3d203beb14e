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
class CScriptState;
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

// Appends an entry to the table of the current state (or of `state`); its id is its position.
// Answers the id, or -1 past the limit.
int RegisterVariable(std::string_view name, BuiltInGetter getter, BuiltInSetter setter,
                     bool writable);
int RegisterVariable(CScriptState& state, std::string_view name, BuiltInGetter getter,
                     BuiltInSetter setter, bool writable);
int FindVariable(std::string_view name);
// Gives a registered variable its routines (the world provides most of them); false when the
// name is not registered.
bool SetBuiltInAccess(std::string_view name, BuiltInGetter getter, BuiltInSetter setter);
int BuiltInVariableCount();
// Null for an id outside the table.
const RBuiltInVariable* BuiltInVariable(int32_t id);
std::string VariableName(int32_t id);
// The getter; a missing getter or id reads the real 0.
RValue GetBuiltIn(CInstance* inst, int32_t id, int32_t index);
// False when the variable is read-only or unknown.
bool SetBuiltIn(CInstance* inst, int32_t id, int32_t index, const RValue& value);

// ---- names ----

int32_t IdOfName(std::string_view name);
std::string NameOfId(int32_t id);

// ---- global scope ----

// Empties the global scope and forgets the `globalvar` marks (a game's start).
void InitGlobals();
void InitGlobals(CScriptState& state);
CVariableList& GlobalVariables();
void DeclareGlobalVar(int32_t id);
bool IsGlobalVar(int32_t id);
bool GetGlobal(int32_t id, int32_t index, RValue& out);
void SetGlobal(int32_t id, int32_t index, const RValue& value);
void WriteGlobals(CStream& s);
// False on a version mismatch (the globals are then left as they were).
bool ReadGlobals(CStream& s);
// The same stream form read into `globals` and `marks` only, so that a caller can check a
// whole file before anything of the running game changes.
bool ReadGlobals(CStream& s, CVariableList& globals, std::vector<uint8_t>& marks);

} // namespace quarrow
