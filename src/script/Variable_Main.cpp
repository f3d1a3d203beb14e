#include "script/Variable_Main.h"

#include "data/Support_Stream.h"

#include <iostream>
#include <map>
#include <vector>

namespace quarrow {

namespace {

constexpr int32_t kGlobalsVersion = 700;
constexpr size_t kInitialMarks = 10000;

std::map<std::string, int, std::less<>> g_builtInIndex;

std::vector<std::string> g_names;
std::map<std::string, int32_t, std::less<>> g_nameIndex;

CVariableList g_globals;

} // namespace

namespace detail {
std::vector<RBuiltInVariable> g_builtInVariables;
std::vector<uint8_t> g_globalVarMarks(kInitialMarks, 0);
} // namespace detail
using detail::g_globalVarMarks;
std::vector<RBuiltInVariable>& g_builtIns = detail::g_builtInVariables;

int RegisterVariable(std::string_view name, BuiltInGetter getter, BuiltInSetter setter,
                     bool writable) {
    if (g_builtIns.size() >= size_t(kMaxBuiltInVariables)) {
        std::cerr << "INTERNAL ERROR: Adding too many variables\n\n";
        return -1;
    }
    RBuiltInVariable v;
    v.name = std::string(name.substr(0, 64));
    v.getter = getter;
    v.setter = setter;
    v.writable = writable;
    int id = int(g_builtIns.size());
    g_builtInIndex.emplace(v.name, id); // the first registration of a name is the one found
    g_builtIns.push_back(std::move(v));
    return id;
}

int FindVariable(std::string_view name) {
    auto it = g_builtInIndex.find(name);
    return it == g_builtInIndex.end() ? -1 : it->second;
}

bool SetBuiltInAccess(std::string_view name, BuiltInGetter getter, BuiltInSetter setter) {
    int id = FindVariable(name);
    if (id < 0) return false;
    g_builtIns[size_t(id)].getter = getter;
    g_builtIns[size_t(id)].setter = setter;
    return true;
}

int BuiltInVariableCount() {
    return int(g_builtIns.size());
}

std::string VariableName(int32_t id) {
    const RBuiltInVariable* v = BuiltInVariable(id);
    return v ? v->name : "<unknown built-in variable>";
}

RValue GetBuiltIn(CInstance* inst, int32_t id, int32_t index) {
    RValue out;
    const RBuiltInVariable* v = BuiltInVariable(id);
    if (v && v->getter) v->getter(inst, index, out);
    return out;
}

bool SetBuiltIn(CInstance* inst, int32_t id, int32_t index, const RValue& value) {
    const RBuiltInVariable* v = BuiltInVariable(id);
    if (!v || !v->writable || !v->setter) return false;
    return v->setter(inst, index, value);
}

int32_t IdOfName(std::string_view name) {
    int b = FindVariable(name);
    if (b >= 0) return b;
    auto it = g_nameIndex.find(name);
    if (it != g_nameIndex.end()) return it->second;
    int32_t id = kFirstUserVariable + int32_t(g_names.size());
    g_names.emplace_back(name);
    g_nameIndex.emplace(std::string(name), id);
    return id;
}

std::string NameOfId(int32_t id) {
    if (id >= kFirstUserVariable) {
        size_t i = size_t(id - kFirstUserVariable);
        return i < g_names.size() ? g_names[i] : "<unknown variable>";
    }
    return VariableName(id);
}

void InitGlobals() {
    g_globals.Clear();
    g_globalVarMarks.assign(kInitialMarks, 0);
}

CVariableList& GlobalVariables() {
    return g_globals;
}

void DeclareGlobalVar(int32_t id) {
    if (id < kFirstUserVariable) return;
    size_t i = size_t(id - kFirstUserVariable);
    if (i >= g_globalVarMarks.size()) g_globalVarMarks.resize(i + 1000, 0);
    g_globalVarMarks[i] = 1;
    g_globals.Declare(id);
}

bool GetGlobal(int32_t id, int32_t index, RValue& out) {
    return g_globals.GetValue(id, index, out);
}

void SetGlobal(int32_t id, int32_t index, const RValue& value) {
    g_globals.SetValue(id, index, value);
}

void WriteGlobals(CStream& s) {
    s.WriteInteger(kGlobalsVersion);
    g_globals.WriteToStream(s);
    s.WriteInteger(int32_t(g_globalVarMarks.size()));
    for (uint8_t m : g_globalVarMarks) s.WriteBoolean(m != 0);
}

bool ReadGlobals(CStream& s) {
    if (s.ReadInteger() != kGlobalsVersion) return false;
    CVariableList list;
    if (!list.ReadFromStream(s)) return false;
    int32_t n = s.ReadInteger();
    s.CheckCount(n, 4);
    std::vector<uint8_t> marks(n > 0 ? size_t(n) : 0);
    for (auto& m : marks) m = s.ReadBoolean() ? 1 : 0;
    g_globals = std::move(list);
    g_globalVarMarks = std::move(marks);
    return true;
}

} // namespace quarrow
