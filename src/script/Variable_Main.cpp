/*
 * Keeps the current script state's name-to-id tables and its global variables. Built-in variables
 * take ids from 0 in registration order. Other names take ids from kFirstUserVariable in the order
 * they are first seen, so IdOfName prefers a built-in id and NameOfId maps either range back to a
 * name. Globals are a CVariableList plus one byte per user id, set by DeclareGlobalVar. Both are
 * saved and read together, and the single-argument reader replaces the state's copies only after a
 * successful read.
 */
#include "script/Variable_Main.h"

#include "data/Support_Stream.h"
#include "script/Script_State.h"

#include <iostream>
#include <vector>

namespace quarrow {

namespace {

constexpr int32_t kGlobalsVersion = 700;
constexpr size_t kInitialMarks = 10000;

} // namespace

int RegisterVariable(std::string_view name, BuiltInGetter getter, BuiltInSetter setter,
                     bool writable) {
    return RegisterVariable(ScriptState(), name, getter, setter, writable);
}

int RegisterVariable(CScriptState& state, std::string_view name, BuiltInGetter getter,
                     BuiltInSetter setter, bool writable) {
    std::vector<RBuiltInVariable>& builtIns = state.builtIns;
    // Past kMaxBuiltInVariables, a message goes to standard error, nothing is added, and -1 is
    // answered.
    if (builtIns.size() >= size_t(kMaxBuiltInVariables)) {
        std::cerr << "INTERNAL ERROR: Adding too many variables\n\n";
        return -1;
    }
    RBuiltInVariable v;
    // Names longer than 64 bytes are cut to 64, both in the table and in the index.
    v.name = std::string(name.substr(0, 64));
    v.getter = getter;
    v.setter = setter;
    v.writable = writable;
    int id = int(builtIns.size());
    // A repeated name still takes its own id and table entry, but emplace leaves the index
    // pointing at the first one.
    state.builtInIndex.emplace(v.name, id); // the first registration of a name is the one found
    builtIns.push_back(std::move(v));
    return id;
}

int FindVariable(std::string_view name) {
    const auto& index = ScriptState().builtInIndex;
    auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

// Only the access routines change. `writable` stays as registered, so SetBuiltIn never calls a
// setter installed on a read-only name.
bool SetBuiltInAccess(std::string_view name, BuiltInGetter getter, BuiltInSetter setter) {
    int id = FindVariable(name);
    if (id < 0) return false;
    RBuiltInVariable& v = ScriptState().builtIns[size_t(id)];
    v.getter = getter;
    v.setter = setter;
    return true;
}

int BuiltInVariableCount() {
    return int(ScriptState().builtIns.size());
}

const RBuiltInVariable* BuiltInVariable(int32_t id) {
    return ScriptState().BuiltInVariable(id);
}

std::string VariableName(int32_t id) {
    const RBuiltInVariable* v = BuiltInVariable(id);
    return v ? v->name : "<unknown built-in variable>";
}

// An unknown id, or a name without a getter, yields the real 0. The getter's bool answer is
// ignored.
RValue GetBuiltIn(CInstance* inst, int32_t id, int32_t index) {
    RValue out;
    const RBuiltInVariable* v = BuiltInVariable(id);
    if (v && v->getter) v->getter(inst, index, out);
    return out;
}

bool SetBuiltIn(CInstance* inst, int32_t id, int32_t index, const RValue& value) {
    const RBuiltInVariable* v = BuiltInVariable(id);
    // Unknown ids, read-only names and names without a setter all answer false without calling
    // anything.
    if (!v || !v->writable || !v->setter) return false;
    return v->setter(inst, index, value);
}

int32_t IdOfName(std::string_view name) {
    int b = FindVariable(name);
    if (b >= 0) return b;
    CScriptState& state = ScriptState();
    auto it = state.nameIndex.find(name);
    if (it != state.nameIndex.end()) return it->second;
    // New names are numbered after the last one: the first unseen name gets kFirstUserVariable and
    // the next gets kFirstUserVariable + 1.
    int32_t id = kFirstUserVariable + int32_t(state.names.size());
    state.names.emplace_back(name);
    state.nameIndex.emplace(std::string(name), id);
    return id;
}

std::string NameOfId(int32_t id) {
    if (id >= kFirstUserVariable) {
        const std::vector<std::string>& names = ScriptState().names;
        size_t i = size_t(id - kFirstUserVariable);
        return i < names.size() ? names[i] : "<unknown variable>";
    }
    return VariableName(id);
}

void InitGlobals() {
    InitGlobals(ScriptState());
}

void InitGlobals(CScriptState& state) {
    state.globals.Clear();
    // The marks are reset to kInitialMarks zero bytes.
    state.globalVarMarks.assign(kInitialMarks, 0);
}

CVariableList& GlobalVariables() {
    return ScriptState().globals;
}

void DeclareGlobalVar(int32_t id) {
    // Built-in ids are never marked as global.
    if (id < kFirstUserVariable) return;
    CScriptState& state = ScriptState();
    size_t i = size_t(id - kFirstUserVariable);
    // Grows 1000 past the needed index, so a run of new ids does not resize each time; index 10000
    // grows the table to 11000.
    if (i >= state.globalVarMarks.size()) state.globalVarMarks.resize(i + 1000, 0);
    state.globalVarMarks[i] = 1;
    state.globals.Declare(id);
}

bool IsGlobalVar(int32_t id) {
    return ScriptState().IsGlobalVar(id);
}

bool GetGlobal(int32_t id, int32_t index, RValue& out) {
    return ScriptState().globals.GetValue(id, index, out);
}

void SetGlobal(int32_t id, int32_t index, const RValue& value) {
    ScriptState().globals.SetValue(id, index, value);
}

void WriteGlobals(CStream& s) {
    const CScriptState& state = ScriptState();
    s.WriteInteger(kGlobalsVersion);
    state.globals.WriteToStream(s);
    s.WriteInteger(int32_t(state.globalVarMarks.size()));
    // The marks are written as booleans after the list, in the order ReadGlobals expects.
    for (uint8_t m : state.globalVarMarks) s.WriteBoolean(m != 0);
}

// Reads into the caller's objects, which may already have changed when the answer is false.
bool ReadGlobals(CStream& s, CVariableList& globals, std::vector<uint8_t>& marks) {
    if (s.ReadInteger() != kGlobalsVersion) return false;
    if (!globals.ReadFromStream(s)) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, 4);
    marks.assign(n > 0 ? size_t(n) : 0, 0);
    for (auto& m : marks) m = s.ReadBoolean() ? 1 : 0;
    return true;
}

bool ReadGlobals(CStream& s) {
    CVariableList list;
    std::vector<uint8_t> marks;
    // Reading into locals first means a failed read leaves the state's globals and marks as they
    // were.
    if (!ReadGlobals(s, list, marks)) return false;
    CScriptState& state = ScriptState();
    state.globals = std::move(list);
    state.globalVarMarks = std::move(marks);
    return true;
}

} // namespace quarrow
